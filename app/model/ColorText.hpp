#pragma once

#include <string>

namespace quarnet {

// "#rrggbb" in lower-case hexadecimal for sRGB components in 0 … 1: each multiplied by 255
// and truncated toward zero; values outside the range (and NaN) are held to it. Alpha is not
// written: a colour well's choice replaces the colour, not its opacity.
[[nodiscard]] std::string hexColorText(double red, double green, double blue);

} // namespace quarnet
