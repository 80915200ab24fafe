#pragma once

#include "css/CSSDocument.hpp"
#include "css/CSSRule.hpp"
#include "css/CSSRuleTable.hpp"
#include "css/TextRange.hpp"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// What a caller has already read off one exact text: whether it is complete, its rules
// (CSSDocument::allRules) and, when read, its nested rules. An inspector given it answers
// without scanning the text again, which on a large stylesheet is most of what a query costs.
struct CSSTextReading {
    bool complete = false;
    const CSSRuleTable* rules = nullptr;
    // CSSDocument::nestedRules; null when not read, and then read from the rules as needed.
    const std::vector<CSSRule>* nested = nullptr;
};

// Reads and rewrites one rule for the native inspector. A change touches the characters of
// one value only (or inserts or removes one declaration); when that cannot be done safely
// the change is refused. Built afresh from the editor text for every query.
class CSSInspector {
public:
    explicit CSSInspector(std::u16string text);
    // An inspector on a text it does not own, with the text's own reading: every answer is
    // then the same as without it. The text and the reading's rules must outlive the inspector.
    CSSInspector(std::u16string_view text, CSSTextReading reading);

    [[nodiscard]] std::u16string_view text() const { return view; }
    [[nodiscard]] CSSDocument document() const;

    // Every comment, string and bracket of the text is closed and properly nested.
    [[nodiscard]] bool isComplete() const;
    // The innermost rule whose whole range contains the range; none in an incomplete text.
    [[nodiscard]] std::optional<CSSRule> rule(TextRange at) const;
    // Whether a rule of the text (CSSDocument::allRules) has exactly this selector.
    [[nodiscard]] bool hasSelector(std::u16string_view selector) const;
    // The same choice among rules already read: the shortest whose whole range contains the
    // range, the earliest among equals.
    [[nodiscard]] static std::optional<CSSRule> innermost(const std::vector<CSSRule>& rules,
                                                          TextRange at);
    // The rule (one of allRules or a nested rule) still matches the text and the part of its
    // body the inspector works on (declarationArea) holds plain declarations only.
    [[nodiscard]] bool editable(const CSSRule& rule) const;
    // The part of the rule's body that holds the declarations the inspector reads and writes:
    // all of it, or for a nested rule that holds nested rules of its own, its declarations
    // before the first of them. None when the rule holds nested blocks otherwise (a rule of
    // allRules, or a declaration after a block), which only the code can edit safely.
    [[nodiscard]] std::optional<TextRange> declarationArea(const CSSRule& rule) const;
    // The value ends in an !important flag (any case, comments ignored).
    [[nodiscard]] static bool important(std::u16string_view value);
    // The effective value of each property within the rule: later declarations win, an
    // important one wins over later normal ones.
    [[nodiscard]] std::map<std::u16string, std::u16string> values(const CSSRule& rule) const;
    // The complete new text for setting (or, with an empty value, removing) the property in
    // the rule, or none when the change is refused.
    [[nodiscard]] std::optional<std::u16string>
    changing(std::u16string_view property, std::u16string_view value, const CSSRule& rule) const;

private:
    // The rule record still matches the text: same whole range, selector and context.
    [[nodiscard]] bool stillPresent(const CSSRule& rule) const;

    std::u16string owned;
    std::u16string_view view;
    std::optional<CSSTextReading> reading;
};

} // namespace quarnet
