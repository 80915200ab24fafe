// The text forms of selectors and preludes: without comments, and canonical for comparison.

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"

namespace quarnet {

namespace {

constexpr bool isCanonicalPunctuation(char16_t unit) {
    switch (unit) {
    case u',':
    case u':':
    case u'(':
    case u')':
    case u'>':
    case u'<':
    case u'=':
        return true;
    default:
        return false;
    }
}

} // namespace

std::u16string CSSDocument::stripComments(std::u16string_view text) {
    std::size_t open = text.find(u"/*");
    if (open == std::u16string_view::npos) {
        return std::u16string(detail::trimmed(text));
    }
    // Each comment ends at the first "*/" after its opening; an unterminated "/*" and all
    // that follows it stay (no later comment could close either).
    std::u16string result;
    result.reserve(text.size());
    std::size_t copied = 0;
    while (open != std::u16string_view::npos) {
        const std::size_t close = text.find(u"*/", open + 2);
        if (close == std::u16string_view::npos) {
            break;
        }
        result.append(text.substr(copied, open - copied));
        copied = close + 2;
        open = text.find(u"/*", copied);
    }
    result.append(text.substr(copied));
    const std::u16string_view kept = detail::trimmed(result);
    return std::u16string(kept);
}

std::u16string CSSDocument::canonical(std::u16string_view selector) {
    // Runs of white space become one space, except next to punctuation, where they vanish,
    // and at the ends, which are trimmed.
    const std::u16string_view text = detail::trimmed(selector);
    std::u16string result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (const char16_t unit : text) {
        if (detail::isWhiteSpace(unit)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && !isCanonicalPunctuation(unit) &&
            !isCanonicalPunctuation(result.back())) {
            result.push_back(u' ');
        }
        pendingSpace = false;
        result.push_back(unit);
    }
    return result;
}

} // namespace quarnet
