#pragma once

// Character tests shared by the scanners of the CSS model (internal to css/).

#include <string_view>

namespace quarnet::detail {

// Unicode White_Space: the set trimmed as "white space and line breaks" and matched by \s.
[[nodiscard]] constexpr bool isWhiteSpace(char16_t unit) {
    if (unit <= u' ') {
        return unit == u' ' || (unit >= u'\t' && unit <= u'\r');
    }
    if (unit < 0x85) {
        return false;
    }
    return unit == 0x85 || unit == 0xA0 || unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) ||
           unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

// Units that end a line when the model chooses a line break for text it writes.
[[nodiscard]] constexpr bool isLineBreak(char16_t unit) {
    return (unit >= u'\n' && unit <= u'\r') || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

[[nodiscard]] constexpr bool isSpaceOrTab(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

[[nodiscard]] constexpr std::u16string_view trimmed(std::u16string_view text) {
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && isWhiteSpace(text[start])) {
        ++start;
    }
    while (end > start && isWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.substr(start, end - start);
}

// The first line break of the text (CR LF as one), or an empty view when there is none.
[[nodiscard]] constexpr std::u16string_view firstLineBreak(std::u16string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isLineBreak(text[index])) {
            const bool crLf =
                text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n';
            return text.substr(index, crLf ? 2 : 1);
        }
    }
    return {};
}

// The units of CSS names (identifiers, custom properties, keywords): ASCII letters and
// digits, "-", "_" and everything beyond ASCII.
[[nodiscard]] constexpr bool isNameUnit(char16_t unit) {
    return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') ||
           (unit >= u'0' && unit <= u'9') || unit == u'-' || unit == u'_' || unit >= 0x80;
}

[[nodiscard]] constexpr char16_t asciiLower(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
}

[[nodiscard]] constexpr bool equalsIgnoringAsciiCase(std::u16string_view text,
                                                     std::u16string_view other) {
    if (text.size() != other.size()) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (asciiLower(text[index]) != asciiLower(other[index])) {
            return false;
        }
    }
    return true;
}

} // namespace quarnet::detail
