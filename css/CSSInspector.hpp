#pragma once

#include "css/CSSDocument.hpp"
#include "css/CSSRule.hpp"
#include "css/TextRange.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// Reads and rewrites one rule for the native inspector. A change touches the characters of
// one value only (or inserts or removes one declaration); when that cannot be done safely
// the change is refused. Built afresh from the editor text for every query.
class CSSInspector {
public:
    explicit CSSInspector(std::u16string text);

    [[nodiscard]] const std::u16string& text() const;
    [[nodiscard]] CSSDocument document() const;

    // Every comment, string and bracket of the text is closed and properly nested.
    [[nodiscard]] bool isComplete() const;
    // The innermost rule whose whole range contains the range; none in an incomplete text.
    [[nodiscard]] std::optional<CSSRule> rule(TextRange at) const;
    // The rule still matches the text and its body holds plain declarations only.
    [[nodiscard]] bool editable(const CSSRule& rule) const;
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
    CSSDocument source;
};

} // namespace quarnet
