#pragma once

#include <cstdint>

namespace quarnet {

// A span of CSS text counted in UTF-16 code units from the start of the text.
struct TextRange {
    std::int64_t location = 0;
    std::int64_t length = 0;

    [[nodiscard]] std::int64_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

} // namespace quarnet
