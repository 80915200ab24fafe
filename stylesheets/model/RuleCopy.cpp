/*
 * Appends a CSS rule to a stylesheet text in that text's own line-break style, then finds the copy
 * among the rules of the new text by the start offset that the first step returned.
 */
#include "stylesheets/model/RuleCopy.hpp"

#include <algorithm>

namespace quarnet {

namespace {

bool isLineBreak(char16_t unit) {
    return (unit >= u'\n' && unit <= u'\r') || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

std::u16string_view lineBreakOf(std::u16string_view text) {
    const auto found = std::find_if(text.begin(), text.end(), isLineBreak);
    if (found == text.end()) {
        return u"\n";
    }
    const auto at = static_cast<std::size_t>(found - text.begin());
    // CR LF is one break of two units, so both are taken; the bound check covers a CR that ends
    // the text.
    const bool crLf = text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n';
    return text.substr(at, crLf ? 2 : 1);
}

} // namespace

AppendedRule appendingRuleCopy(std::u16string_view text, std::u16string_view rule) {
    const std::u16string_view lineBreak = lineBreakOf(text);
    AppendedRule appended{std::u16string(text), 0};
    if (!text.empty() && !isLineBreak(text.back())) {
        appended.text.append(lineBreak);
    }
    // Measured after the closing break: "a{}\r\nb{}" has 8 units, the added CR LF makes 10, so the
    // copy starts at 10.
    appended.start = static_cast<std::int64_t>(appended.text.size());
    for (const char16_t unit : rule) {
        if (unit == u'\n') {
            appended.text.append(lineBreak);
        } else {
            appended.text.push_back(unit);
        }
    }
    appended.text.append(lineBreak);
    return appended;
}

std::optional<CSSRule> copiedRule(const std::vector<CSSRule>& rules, std::int64_t start) {
    // Bodies of rules before the copy lie before its start, so the first body past it belongs to
    // the copy.
    const auto found = std::find_if(rules.begin(), rules.end(), [&](const CSSRule& rule) {
        return rule.body.location > start;
    });
    return found == rules.end() ? std::nullopt : std::optional<CSSRule>(*found);
}

} // namespace quarnet
