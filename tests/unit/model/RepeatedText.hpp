#pragma once

#include <string>

namespace quarnet {

// `unit` written `count` times: long titles and texts for the shortening tests.
[[nodiscard]] inline std::string repeated(const std::string& unit, int count) {
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += unit;
    }
    return text;
}

} // namespace quarnet
