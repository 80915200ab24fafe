/*
 * Makes random UUIDs and checks given ones, both answered in upper case so that ids can be
 * compared as plain strings.
 */
#include "tabs/model/UUIDText.hpp"

#include "platform/GUniquePtr.hpp"

#include <glib.h>

namespace quarnet {

std::string freshUUID() {
    const GUniquePtr<char> uuid(g_uuid_string_random());
    const GUniquePtr<char> upper(g_ascii_strup(uuid.get(), -1));
    return std::string(upper.get());
}

std::optional<std::string> normalizedUUID(std::string_view text) {
    constexpr std::size_t length = 36;
    if (text.size() != length) {
        return std::nullopt;
    }
    std::string upper;
    upper.reserve(length);
    for (std::size_t index = 0; index < length; ++index) {
        const char character = text[index];
        // These four places separate the groups of 8, 4, 4, 4 and 12 digits; version and variant
        // digits are not checked.
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        if (hyphenPlace ? character != '-' : !g_ascii_isxdigit(character)) {
            return std::nullopt;
        }
        upper += g_ascii_toupper(character);
    }
    return upper;
}

} // namespace quarnet
