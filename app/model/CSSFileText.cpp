/*
 * Tests a file's bytes and hands back the same string or nothing, never a repaired copy.
 */
#include "app/model/CSSFileText.hpp"

#include "css/Utf16.hpp"

namespace quarnet {

std::optional<std::string> cssFileText(std::string bytes) {
    if (invalidUtf8Offset(bytes) || bytes.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace quarnet
