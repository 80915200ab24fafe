/*
 * Decodes and classifies UTF-8 text one scalar at a time. The scanning functions advance through
 * nextScalar, so malformed bytes are stepped over as replacement characters, which count as
 * neither white space nor an end of text.
 */
#include "preview/model/UnicodeText.hpp"

#include <array>
#include <glib.h>

namespace quarnet {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

} // namespace

// `index` must be below text.size(), since the lead byte is read unchecked; callers test it before
// each call.
char32_t nextScalar(std::string_view text, std::size_t& index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    const gunichar scalar =
        g_utf8_get_char_validated(text.data() + index, static_cast<gssize>(text.size() - index));
    // GLib returns -1 for an invalid sequence and -2 for a truncated one. Text ending in the two
    // bytes E3 81 therefore decodes as two replacement characters.
    if (scalar == static_cast<gunichar>(-1) || scalar == static_cast<gunichar>(-2)) {
        ++index;
        return replacementCharacter;
    }
    index += static_cast<std::size_t>(g_unichar_to_utf8(scalar, nullptr));
    return scalar;
}

void appendScalar(std::string& out, char32_t scalar) {
    // Six bytes is the most g_unichar_to_utf8 writes.
    std::array<gchar, 6> bytes{};
    const gint length = g_unichar_to_utf8(static_cast<gunichar>(scalar), bytes.data());
    out.append(bytes.data(), static_cast<std::size_t>(length));
}

bool isWhiteSpaceOrNewline(char32_t scalar) {
    // g_unichar_isspace covers the separators (Zs, Zl, Zp) and \t \n \f \r, not \v or NEL.
    return scalar == 0x0B || scalar == 0x85 || g_unichar_isspace(static_cast<gunichar>(scalar));
}

bool isSeparatorOrControl(char32_t scalar) {
    return isWhiteSpaceOrNewline(scalar) || g_unichar_iscntrl(static_cast<gunichar>(scalar));
}

// The result is a view into `text` and lives no longer than its storage. For " a b " start is 1
// and end is 4, giving "a b"; for blank text both meet at the end and the view is empty.
std::string_view trimWhiteSpace(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t next = start;
        if (!isWhiteSpaceOrNewline(nextScalar(text, next))) {
            break;
        }
        start = next;
    }
    // Scan forward once more to find the end of the last non-space scalar.
    std::size_t end = start;
    for (std::size_t index = start; index < text.size();) {
        const char32_t scalar = nextScalar(text, index);
        if (!isWhiteSpaceOrNewline(scalar)) {
            end = index;
        }
    }
    return text.substr(start, end - start);
}

bool containsWhiteSpace(std::string_view text) {
    for (std::size_t index = 0; index < text.size();) {
        if (isWhiteSpaceOrNewline(nextScalar(text, index))) {
            return true;
        }
    }
    return false;
}

} // namespace quarnet
