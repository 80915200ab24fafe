#pragma once

#include "css/TextRange.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Colours as CSS text writes them: finding them in declaration values, reading them, and
// writing a new colour in the notation the text already uses.
namespace quarnet::ColorNotation {

// sRGB components and alpha, each 0 … 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    bool operator==(const Color&) const = default;
};

enum class Notation {
    hex,   // #rgb, #rgba, #rrggbb, #rrggbbaa
    rgb,   // rgb() and rgba(), with commas or spaces
    hsl,   // hsl() and hsla()
    named, // a named colour or "transparent"
};

struct ColorValue {
    // Where the colour is written, in the text that was searched.
    TextRange range;
    Notation notation = Notation::hex;
    Color color;
    bool operator==(const ColorValue&) const = default;
};

// The colour that `token` is, as a whole ("#0af", "rgb(0 10 20 / 50%)", "Teal"); none for
// anything else: "currentColor", a function with var() or calc() in it, a malformed colour.
[[nodiscard]] std::optional<ColorValue> parse(std::u16string_view token);

// The colours written in the declaration values of one rule body (`body` is the range of the
// body in `text`), in text order with ranges in `text`. Property names, selectors of nested
// rules, comments, strings and url() hold none, and neither do the values of properties that
// take names (a font named "Tomato" is no colour).
[[nodiscard]] std::vector<ColorValue> inBody(std::u16string_view text, TextRange body);

// `chosen` written the way `original` (a colour parse() reads) is written: the same notation,
// the same function name and separators, the same case of hexadecimal digits, a short hex form
// when the original is short and the colour fits it, an alpha part when the original has one
// or the chosen colour is not opaque. A named colour becomes the name of the chosen colour when
// it has one, and otherwise the hex form, the one notation that writes every colour.
[[nodiscard]] std::u16string write(std::u16string_view original, const Color& chosen);

} // namespace quarnet::ColorNotation
