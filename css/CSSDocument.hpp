#pragma once

#include "css/CSSRule.hpp"
#include "css/TextRange.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

struct CSSDeclaration {
    // Lower case, except a custom property ("--name"), which keeps its case.
    std::u16string property;
    // Trimmed; comments and a priority flag stay in it.
    std::u16string value;
    // Relative to the scanned body: from the start of the declaration's segment to its ";"
    // inclusive (or to the end of the body for a last declaration without one).
    TextRange range;
};

// The only model of CSS text. It never builds a tree and never normalises the text: every
// operation scans `text` as written and answers with UTF-16 positions into it. Nothing is
// cached; callers build a fresh document from the current text for every query.
class CSSDocument {
public:
    std::u16string text;

    CSSDocument() = default;
    explicit CSSDocument(std::u16string text);

    // Positions of the units of `targets` found outside comments, quoted strings, escapes,
    // parentheses and brackets, ascending.
    [[nodiscard]] static std::vector<std::int64_t> delimiters(std::u16string_view text,
                                                              std::u16string_view targets);
    // The text without its comments, trimmed of white space and line breaks.
    [[nodiscard]] static std::u16string stripComments(std::u16string_view text);

    // Style rules at the top level only.
    [[nodiscard]] std::vector<CSSRule> rules() const;
    // Top-level rules and rules inside grouping at-rules, in document order, with context.
    [[nodiscard]] std::vector<CSSRule> allRules() const;
    // Style rules written inside the rules of allRules, and grouping blocks with declarations
    // of their own inside them, with their resolved selector and their nesting chain as
    // context, in document order (css/CSSNestedRules.hpp).
    [[nodiscard]] std::vector<CSSRule> nestedRules() const;
    // From the first character of the selector to the closing brace inclusive.
    [[nodiscard]] TextRange editingRange(const CSSRule& rule) const;
    // The same for a rule of a text the caller holds.
    [[nodiscard]] static TextRange editingRange(std::u16string_view text, const CSSRule& rule);
    // 1-based line of the selector's first character.
    [[nodiscard]] std::int64_t selectorLine(const CSSRule& rule) const;
    [[nodiscard]] static std::int64_t selectorLine(std::u16string_view text, const CSSRule& rule);
    // The form in which selectors and preludes from the text and from the page are compared.
    [[nodiscard]] static std::u16string canonical(std::u16string_view selector);
    // True when the braces of the text do not balance.
    [[nodiscard]] bool braceError() const;

    [[nodiscard]] static std::vector<CSSDeclaration> declarations(std::u16string_view body);
    // Property -> value of the target, or (target null) of the last top-level rule with
    // exactly this selector; a later declaration of a property replaces an earlier one.
    // The target has no default: a one-argument call would be ambiguous with the static
    // overload above.
    [[nodiscard]] std::map<std::u16string, std::u16string>
    declarations(std::u16string_view selector, const CSSRule* target) const;

    // Sets (or, with an empty value, removes) one property of the target or of the last
    // top-level rule with exactly this selector, appending a new rule when there is none.
    void set(std::u16string_view property, std::u16string_view value, std::u16string_view selector,
             const CSSRule* target = nullptr);
};

} // namespace quarnet
