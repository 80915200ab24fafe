/*
 * Works out indentation by looking only at leading and trailing blanks and an ending brace,
 * without parsing any CSS. One function reads the step from existing lines; the other copies a
 * line's leading blanks and adds the step its caller passes in.
 */
#include "css/CSSIndentation.hpp"

namespace quarnet::CSSIndentation {

namespace {

constexpr bool isBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

constexpr bool isLineBreak(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == u'\f' || unit == 0x85 || unit == 0x2028 ||
           unit == 0x2029;
}

} // namespace

std::u16string unit(std::u16string_view text) {
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t end = lineStart;
        while (end < text.size() && isBlank(text[end])) {
            ++end;
        }
        const bool hasContent = end < text.size() && !isLineBreak(text[end]);
        if (end > lineStart && hasContent) {
            // One tab is the answer however many the line starts with. Spaces count in full up to
            // the first tab, so four spaces give a unit of four.
            if (text[lineStart] == u'\t') {
                return u"\t";
            }
            std::size_t spaces = lineStart;
            while (spaces < end && text[spaces] == u' ') {
                ++spaces;
            }
            return std::u16string(spaces - lineStart, u' ');
        }
        while (end < text.size() && !isLineBreak(text[end])) {
            ++end;
        }
        lineStart = end + 1;
    }
    return u"  ";
}

std::u16string afterBreak(std::u16string_view lineBeforeBreak, std::u16string_view unit) {
    std::size_t indentEnd = 0;
    while (indentEnd < lineBeforeBreak.size() && isBlank(lineBeforeBreak[indentEnd])) {
        ++indentEnd;
    }
    std::u16string indentation(lineBeforeBreak.substr(0, indentEnd));
    std::size_t last = lineBeforeBreak.size();
    // Blanks after the brace are skipped: "  a {  " with a two-space unit gives four spaces.
    while (last > indentEnd && isBlank(lineBeforeBreak[last - 1])) {
        --last;
    }
    if (last > indentEnd && lineBeforeBreak[last - 1] == u'{') {
        indentation.append(unit);
    }
    return indentation;
}

} // namespace quarnet::CSSIndentation
