#pragma once

// The records the page bridge posts, parsed into plain values. A field of the wrong JSON
// type counts as absent and takes its default, so a malformed message never fails. A list or
// map holding one entry of the wrong type is of the wrong type as a whole.

#include <cstddef>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// Where a matching rule is written.
enum class MatchOrigin {
    // One of the page's stylesheets.
    page,
    // The user's override CSS.
    override,
    // A virtual copy the user edits in place of one of the page's stylesheets.
    virtualCopy,
    // The element's style attribute.
    styleAttribute,
};

// One rule that matches the selected element, the user's own and the element's style
// attribute included. Reports list them in cascade order, the rule that wins first.
struct MatchRecord {
    // For the style attribute, its text.
    std::optional<std::string> selector;
    // Stylesheet address or label; readers show "CSS" when it is absent.
    std::optional<std::string> source;
    // Enclosing at-rule preludes, outermost first.
    std::vector<std::string> context;
    // 0-based among the rules of the same stylesheet with equal selector and context.
    std::optional<std::int64_t> occurrence;
    // Source key of the rule's stylesheet.
    std::optional<std::string> key;
    // From a stylesheet loaded through @import: reference only.
    bool imported = false;
    // Concerns a state or pseudo-element of the element rather than the element as shown.
    bool related = false;
    // False when the rule's enclosing conditions do not hold now.
    std::optional<bool> conditionsActive;
    MatchOrigin origin = MatchOrigin::page;
    // 1-based line of the selector in its stylesheet's text; absent where the page cannot
    // read the text.
    std::optional<std::int64_t> line;
    // False when none of its declarations is in force for the element as shown: all are
    // overridden, or the rule does not apply now.
    bool inForce = true;
    // It declares at least one property the inspector shows.
    bool inspectable = true;
    // The rule lives only in the page's CSSOM, made by a script: no text of the page has it.
    bool scripted = false;
    // Its CSSOM text, inside its grouping rules, for copying.
    std::optional<std::string> cssText;
    // The rule belongs to the shadow root of the host with this exact path.
    std::optional<std::string> host;
    // It is in an adopted stylesheet, which has no text: reference only.
    bool adopted = false;

    bool operator==(const MatchRecord&) const = default;
};

// One stylesheet of the page.
struct SourceRecord {
    // Identity of the stylesheet inside the page; a page's keys begin with its URL (without
    // fragment) + "|sheet:".
    std::optional<std::string> key;
    // Full URL of a linked stylesheet, or a label for an inline one.
    std::optional<std::string> name;
    // Second display name.
    std::optional<std::string> source;
    // The page can fetch the stylesheet's text.
    bool readable = false;
    // An @import child: reference only.
    bool imported = false;
    // The stylesheet of the shadow root of the host with this exact path.
    std::optional<std::string> host;
    // An adopted stylesheet, which has no text: reference only.
    bool adopted = false;

    bool operator==(const SourceRecord&) const = default;
};

// One enclosing element of the selection, for the ancestor popup.
struct AncestorRecord {
    std::optional<std::string> label;
    std::optional<std::string> selector;

    bool operator==(const AncestorRecord&) const = default;
};

// Where the selected element sits when it is inside a component's (open) shadow root.
struct ShadowPlacement {
    // Exact path of the host of the element's shadow root.
    std::string host;
    // The ::part() selector of the host's tree that reaches the element; none without a part
    // (or when the host is itself inside a shadow root).
    std::optional<std::string> partSelector;

    bool operator==(const ShadowPlacement&) const = default;
};

// One message of the page bridge about the selection (or its readiness in a new document).
struct SelectionReport {
    std::string page;
    std::string documentID;
    std::optional<std::int64_t> serial;
    bool ready = false;
    std::optional<std::string> selector;
    std::string variant = "normal";
    std::optional<std::string> copySelector;
    std::map<std::string, std::string> values;
    std::vector<MatchRecord> matches;
    // For an inspected property, the index in `matches` of the rule whose declaration gives
    // the value the page computes; absent where the page cannot tell.
    std::map<std::string, std::size_t> winners;
    // Readers show the selector when it is absent.
    std::optional<std::string> breadcrumbs;
    std::int64_t blocked = 0;
    std::vector<SourceRecord> sources;
    std::vector<AncestorRecord> ancestors;
    std::string inlineStyle;
    bool revealVariant = false;
    bool revealSelection = false;
    bool contextMenu = false;
    double x = 0;
    double y = 0;
    // The element is inside a shadow root; none in the document.
    std::optional<ShadowPlacement> shadow;
    // The click landed inside a closed shadow root, and its host was selected instead.
    bool closedShadow = false;

    bool operator==(const SelectionReport&) const = default;
};

// None when the body is no object or lacks the "page" or "documentID" string.
[[nodiscard]] std::optional<SelectionReport> parseSelectionReport(const nlohmann::json& body);

[[nodiscard]] MatchRecord parseMatchRecord(const nlohmann::json& object);
[[nodiscard]] SourceRecord parseSourceRecord(const nlohmann::json& object);
[[nodiscard]] AncestorRecord parseAncestorRecord(const nlohmann::json& object);
// None without a "host" string.
[[nodiscard]] std::optional<ShadowPlacement> parseShadowPlacement(const nlohmann::json& object);

// Whether a stylesheet key was made by the document at pageURL. A fragment names a place in
// the document, not another document: following an anchor keeps the document's keys, and a
// key from a page that was at a fragment still belongs to it.
[[nodiscard]] bool sheetKeyBelongsTo(std::string_view key, std::string_view pageURL);

// The answer of the bridge's sources() call; none unless it is an array of objects.
[[nodiscard]] std::optional<std::vector<SourceRecord>>
parseSourceRecords(const nlohmann::json& answer);

} // namespace quarnet
