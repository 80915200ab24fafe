#pragma once

// The states in which the preview can pin the selected element, and the rules of the added
// CSS that style the element in such a state.

#include "css/CSSRule.hpp"
#include "preview/model/PageRecords.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

inline constexpr std::string_view normalVariant = "normal";
inline constexpr std::string_view hoverVariant = "hover";
// Hover rules of the added CSS sit in this block, so that they apply only where a pointer
// can hover, as the page's own hover rules usually do.
inline constexpr std::u16string_view hoverMediaCondition = u"@media (hover: hover)";

// The selector of the element in the state: "#a" for "normal", "#a::before" for the
// pseudo-elements "before" and "after", "#a:focus-visible" for a state.
[[nodiscard]] std::string variantSelector(std::string_view element, std::string_view variant);

// The last rule whose selector is exactly `selector`, at the top level or, for "hover",
// also directly inside the hover media block.
[[nodiscard]] std::optional<CSSRule> variantRule(const std::vector<CSSRule>& rules,
                                                 std::u16string_view selector,
                                                 std::string_view variant);

// The rule an edit of the element as pinned should change: of the matches in cascade order,
// the first that wins for the element and can be edited there. That is a rule of the override
// CSS, or one that opens in a virtual copy (it has a source key and comes from neither an
// @import child, an adopted sheet nor a script), whose conditions hold now, that is the
// element's own in its state rather than only related through another one, and that declares
// a property the inspector shows.
[[nodiscard]] std::optional<std::size_t> cascadeTarget(const std::vector<MatchRecord>& matched);

// The text with a one-declaration rule for the selector appended inside the hover media
// block, indented one level and written with the text's own line break (LF without one).
[[nodiscard]] std::u16string appendingHoverRule(std::u16string_view text,
                                                std::u16string_view selector,
                                                std::u16string_view property,
                                                std::u16string_view value);

} // namespace quarnet
