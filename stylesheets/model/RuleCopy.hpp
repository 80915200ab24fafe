#pragma once

// Taking a rule that exists only in the page's CSSOM (a script made it) into the user's
// override CSS, where it can be edited like any rule of the text.

#include "css/CSSRule.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

struct AppendedRule {
    std::u16string text;
    // Where the copy begins in the new text (UTF-16).
    std::int64_t start = 0;
};

// The text with the rule appended at its end on lines of its own, each line break of the
// rule written as the text's own (LF without one), and the text's last line ended first.
[[nodiscard]] AppendedRule appendingRuleCopy(std::u16string_view text, std::u16string_view rule);

// The first of `rules` (in document order) that the copy beginning at `start` holds.
[[nodiscard]] std::optional<CSSRule> copiedRule(const std::vector<CSSRule>& rules,
                                                std::int64_t start);

} // namespace quarnet
