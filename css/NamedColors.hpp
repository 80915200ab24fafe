#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarnet {

// A CSS named colour: its name in lower case and its sRGB value.
struct NamedColor {
    std::u16string_view name;
    // Red in bits 16-23, green in bits 8-15, blue in bits 0-7.
    std::uint32_t rgb;
};

// The 148 named colours of CSS, in alphabetical order ("transparent" and "currentColor" are
// not among them: neither is one colour).
[[nodiscard]] const std::vector<NamedColor>& namedColors();

// The named colour, compared without regard to ASCII case.
[[nodiscard]] std::optional<NamedColor> namedColor(std::u16string_view name);

// The name of a colour with exactly this value (the first in alphabetical order: "aqua"
// rather than "cyan"), if there is one.
[[nodiscard]] std::optional<std::u16string_view> colorName(std::uint32_t rgb);

} // namespace quarnet
