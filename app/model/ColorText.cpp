/*
 * Turns colour components into CSS hex text, reducing each to a byte first.
 */
#include "app/model/ColorText.hpp"

#include <array>
#include <cmath>
#include <cstdio>

namespace quarnet {

namespace {

int channel(double component) {
    // Negated because comparisons with NaN are false: `component <= 0` would let it through.
    if (!(component > 0)) {
        return 0; // also NaN
    }
    return component >= 1 ? 255 : static_cast<int>(std::trunc(component * 255));
}

} // namespace

std::string hexColorText(double red, double green, double blue) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "#%02x%02x%02x", channel(red), channel(green),
                  channel(blue));
    return std::string(text.data());
}

} // namespace quarnet
