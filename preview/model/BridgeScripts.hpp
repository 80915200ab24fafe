#pragma once

// The texts of the calls the application makes into the page bridge. The bridge answers
// them by these exact spellings, so each is built in one place; every argument goes through
// jsString.

#include "css/CSSTextDifference.hpp"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// Whether the pick call also asks for a fresh selection report.
enum class Refresh { no, yes };
// Whether a selection comes from the user (the bridge then reveals the element's rule).
enum class UserAsked { no, yes };

// Applies the override CSS; enabled false shows the page without the changes. The page keeps
// the text under the token, for changes made against it later.
[[nodiscard]] std::string applyScript(std::string_view css, bool enabled, std::int64_t token);
// Whether the page's policy made the last applied override drop its @import rules.
[[nodiscard]] std::string overrideImportsDroppedScript();
// Swaps the text of the virtual copy with this source key in for the page's stylesheet, kept
// under the token.
[[nodiscard]] std::string setVirtualScript(std::string_view key, std::string_view css,
                                           std::int64_t token);

// A change to a text the page holds: made against the text with token `from`, it leaves the
// page holding the text with token `to`.
struct TextChange {
    std::int64_t from = 0;
    std::int64_t to = 0;
    const CSSTextDifference& difference;
    // How many rules (CSSDocument::allRules) the later text has; the page checks its own
    // reading of the text against it before it changes declaration blocks in place.
    std::size_t ruleCount = 0;
    // The compare switch, for the override CSS.
    bool enabled = true;
};
// The change to the override CSS (no key) or to the virtual copy with the key. The page
// answers as apply or setVirtual do, or "stale" when it does not hold the text `from` names.
[[nodiscard]] std::string changeScript(std::optional<std::string_view> key,
                                       const TextChange& change);
// The mode and spacing switches.
[[nodiscard]] std::string pickScript(bool editing, bool spacing, Refresh refresh);
[[nodiscard]] std::string refreshScript();
// Asks whether the value is valid for the property, and the selector for the page.
[[nodiscard]] std::string validateScript(std::string_view selector, std::string_view property,
                                         std::string_view value);
// Pins the selected element's state (or pseudo-element); a report follows.
[[nodiscard]] std::string setVariantScript(std::string_view variant);
// Unpins any state without a report, for a page that is being left.
[[nodiscard]] std::string resetVariantScript();
[[nodiscard]] std::string selectScript(std::string_view selector, UserAsked userAsked);
[[nodiscard]] std::string clearScript();
[[nodiscard]] std::string sourcesScript();
[[nodiscard]] std::string documentIDScript();
// Whether the user typed into a form of the page (true), or not (false).
[[nodiscard]] std::string userInputScript();

// The async function body that fetches a stylesheet's text, and the arguments it takes.
[[nodiscard]] std::string sourceBody();
[[nodiscard]] std::map<std::string, std::string> sourceArguments(const std::string& key);

// The async function body that asks the engine for its properties and the keywords each
// takes, among the keywords worth offering (CSSKeywords), and the arguments it takes.
[[nodiscard]] std::string vocabularyBody();
[[nodiscard]] std::map<std::string, std::string> vocabularyArguments();
// Asks for the custom properties the page's own CSS declares.
[[nodiscard]] std::string customPropertiesScript();

// The [property, value] pairs (a JSON array) the page's CSS.supports rejects, as a list of
// [index, whether the engine knows the property]; a trailing !important does not count
// against a value.
[[nodiscard]] std::string unsupportedDeclarationsScript(std::string_view pairsJSON);

} // namespace quarnet
