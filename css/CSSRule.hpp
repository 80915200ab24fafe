#pragma once

#include "css/TextRange.hpp"

#include <string>
#include <vector>

namespace quarnet {

// Points at one style rule of a CSS text. Duplicate selectors are normal; two rules with
// the same selector and context are told apart by their ranges and their document order.
struct CSSRule {
    // The prelude without comments, trimmed; never empty, never starting with "@".
    std::u16string selector;
    // Strictly between the braces.
    TextRange body;
    // From the start of the rule's segment (leading white space and comments included)
    // to the closing brace inclusive.
    TextRange whole;
    // Preludes of the enclosing grouping at-rules, outermost first.
    std::vector<std::u16string> context;

    // The same rule: same whole range, selector and context (the body follows from them).
    [[nodiscard]] bool sameRule(const CSSRule& other) const;
    bool operator==(const CSSRule& other) const { return sameRule(other); }
};

} // namespace quarnet
