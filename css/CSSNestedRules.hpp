#pragma once

// Style rules written inside style rules (CSS nesting), as rules of their own.
//
// A nested rule is a CSSRule like those of CSSDocument::allRules, read with the same scan
// and the same UTF-16 ranges, with two differences:
//   selector  the selector it stands for, the nesting resolved: ".card .title" for
//             "& .title" or ".title" inside ".card", ".card:hover" for "&:hover". A grouping
//             at-rule with declarations of its own inside a style rule ("@media (x) { color:
//             red }") is a rule too; its selector is that of the style rule around it.
//   context   its nesting chain, outermost first: the preludes of the enclosing grouping
//             at-rules and the enclosing style rules' selectors as written, e.g.
//             ["@media screen", ".card", "& .title", "@media (hover: hover)"].
// A chain always holds the selector of a style rule, an entry that does not begin with "@",
// which the context of no rule of allRules does; that is what tells the two kinds apart.

#include "css/CSSRule.hpp"
#include "css/CSSRuleTable.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// The rule is written inside a style rule: its context names one.
[[nodiscard]] bool isNestedRule(const CSSRule& rule);

// The selector that a nested rule's selector (comments removed) stands for inside a rule
// that stands for `parent`. Each branch of the list is resolved on its own: every "&" is
// replaced by the parent ("&.active" in ".card" is ".card.active"), written out where that
// means the same and as ":is(parent)" where it would not (a list, or a complex parent that
// does not begin the branch); a branch without "&" is relative to the parent (".title" and
// "> .title" become ".card .title" and ".card > .title").
[[nodiscard]] std::u16string resolvedNestedSelector(std::u16string_view selector,
                                                    std::u16string_view parent);

// The nested rules of `text` inside `rules`, which must be the text's allRules, in document
// order (of their opening braces).
[[nodiscard]] std::vector<CSSRule> nestedRules(std::u16string_view text,
                                               const std::vector<CSSRule>& rules);
// The same, with the text's rules as a table.
[[nodiscard]] std::vector<CSSRule> nestedRules(std::u16string_view text, const CSSRuleTable& rules);
// The nested rules of the table's rules [first, end), appended to `found` in document order,
// and how many each of those rules holds, appended to `counts`.
void collectNestedRules(std::u16string_view text, const CSSRuleTable& rules, std::size_t first,
                        std::size_t end, std::vector<CSSRule>& found,
                        std::vector<std::uint32_t>& counts);

// Every rule a locator can name, allRules and nested rules of one text, in document order.
[[nodiscard]] std::vector<CSSRule> locatableRules(const std::vector<CSSRule>& rules,
                                                  const std::vector<CSSRule>& nested);

} // namespace quarnet
