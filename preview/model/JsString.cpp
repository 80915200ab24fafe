#include "preview/model/JsString.hpp"

#include "preview/model/UnicodeText.hpp"

#include <array>

namespace quarnet {

namespace {

void appendUnicodeEscape(std::string& out, char32_t scalar) {
    static constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += digits[(scalar >> shift) & 0xF];
    }
}

// ASCII that stands for itself in the literal.
bool isPlainAscii(char byte) {
    const auto unit = static_cast<unsigned char>(byte);
    return unit >= 0x20 && unit < 0x80 && unit != '"' && unit != '\\' && unit != '/';
}

} // namespace

std::string jsString(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 2);
    out += '"';
    for (std::size_t index = 0; index < utf8.size();) {
        // Most of a stylesheet is plain ASCII: copied a run at a time, without decoding.
        std::size_t run = index;
        while (run < utf8.size() && isPlainAscii(utf8[run])) {
            ++run;
        }
        if (run > index) {
            out.append(utf8.substr(index, run - index));
            index = run;
            continue;
        }
        // Invalid bytes come back as U+FFFD: a script must be valid UTF-8 to run at all.
        const char32_t scalar = nextScalar(utf8, index);
        switch (scalar) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '/':
            out += "\\/";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        // Line terminators in older JavaScript engines, even inside string literals.
        case 0x2028:
        case 0x2029:
            appendUnicodeEscape(out, scalar);
            break;
        default:
            if (scalar < 0x20) {
                appendUnicodeEscape(out, scalar);
            } else {
                appendScalar(out, scalar);
            }
        }
    }
    out += '"';
    return out;
}

} // namespace quarnet
