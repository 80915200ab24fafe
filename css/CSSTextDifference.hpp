#pragma once

#include "css/CSSRuleTable.hpp"
#include "css/TextRange.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// One span of an earlier text and the text that takes its place.
struct TextSplice {
    TextRange replaced;
    std::u16string text;
    bool operator==(const TextSplice&) const = default;
};

// How a later text differs from an earlier one that a page already holds, so that only the
// change has to travel and, where it stays inside declaration blocks, only those blocks have to
// be read again.
struct CSSTextDifference {
    // Ascending and apart, in the earlier text's positions; empty when the texts are equal.
    std::vector<TextSplice> splices;
    // Set when the texts differ only inside the declaration blocks of rules that keep their
    // selectors, contexts and order, and each such block is one the page's parser reads exactly
    // as the scan delimits it: then each splice replaces the whole body of the rule with this
    // index in CSSDocument::allRules (the same in both texts). None for any other change.
    std::optional<std::vector<std::size_t>> rules;
};

// The difference between two texts, given the rules of each.
[[nodiscard]] CSSTextDifference difference(std::u16string_view earlier,
                                           const CSSRuleTable& earlierRules,
                                           std::u16string_view later,
                                           const CSSRuleTable& laterRules);

// The later text: the earlier one with the splices made. None when they do not fit it.
[[nodiscard]] std::optional<std::u16string> spliced(std::u16string_view earlier,
                                                    const std::vector<TextSplice>& splices);

// A rule body that holds declarations only and that a CSS parser tokenises exactly as the
// model's scan does: no block of braces, no backslash outside strings, every comment, string,
// url(), parenthesis and bracket closed and properly nested, no string broken by a line end.
// Where the two disagree (a string the parser ends at a line break, a stray ")"), the page's
// rule structure may differ from the text's, and the block cannot be changed on its own.
[[nodiscard]] bool isPlainDeclarationBlock(std::u16string_view body);

} // namespace quarnet
