// Reading and writing the colour notations of CSS. Numbers are read and written with
// from_chars/to_chars, which know no locale: a German decimal comma never reaches the text.

#include "css/ColorNotation.hpp"

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"
#include "css/NamedColors.hpp"
#include "css/Utf16.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace quarnet::ColorNotation {

namespace {

[[nodiscard]] constexpr bool isHexDigit(char16_t unit) {
    return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
           (unit >= u'A' && unit <= u'F');
}

// Expects a unit that isHexDigit accepts; readHex checks all digits before it calls this. "F"
// becomes "f", which is 5 past "a", so 15.
[[nodiscard]] constexpr int hexValue(char16_t unit) {
    if (unit >= u'0' && unit <= u'9') {
        return unit - u'0';
    }
    return detail::asciiLower(unit) - u'a' + 10;
}

// Changes A to Z and leaves units beyond ASCII as they are, so the result has the length of the
// input.
[[nodiscard]] std::u16string lowerAscii(std::u16string_view text) {
    std::u16string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), detail::asciiLower);
    return lower;
}

// NaN becomes 0 because std::clamp would hand it back unchanged, and it would then reach the
// rounding in channel8.
[[nodiscard]] double clamp01(double value) {
    return std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

// Brings a component to 0…255, with halves rounded away from zero: 0.5 gives 127.5 and so 128.
// Values outside 0…1 are clamped first.
[[nodiscard]] int channel8(double component) {
    return static_cast<int>(std::lround(clamp01(component) * 255));
}

// One number of a colour function: its value and what follows it ("%", "deg" or nothing).
struct Number {
    double value = 0;
    // Whatever followed the number, in lower case and unchecked; each caller decides which units
    // it accepts.
    std::u16string unit;
};

// Reads a number at the very start of the text and keeps the rest as its unit: "120DEG" gives 120
// and "deg". Leading white space makes it fail, so the splitting functions hand over trimmed
// pieces.
std::optional<Number> readNumber(std::u16string_view text) {
    const std::string ascii = toUtf8(text);
    const char* begin = ascii.data();
    const char* end = ascii.data() + ascii.size();
    // from_chars takes a minus sign but no plus sign, so a leading "+" is stepped over here.
    if (begin != end && *begin == '+') {
        ++begin;
    }
    Number number;
    const auto [stop, error] = std::from_chars(begin, end, number.value);
    // An empty piece and a number too large for a double both end here.
    if (error != std::errc() || stop == begin) {
        return std::nullopt;
    }
    // `stop` points into the local UTF-8 string, so the unit is copied out rather than kept as a
    // view.
    number.unit = lowerAscii(toUtf16(std::string_view(stop, static_cast<std::size_t>(end - stop))));
    return number;
}

// How the arguments of a colour function are written.
struct Arguments {
    // Views into the text given to readArguments, which must outlive them. Once readArguments has
    // succeeded there are exactly three.
    std::vector<std::u16string_view> channels;
    // Empty when the function has no alpha, which readAlpha takes as opaque and writtenAlpha as a
    // reason to leave an opaque alpha out.
    std::optional<std::u16string_view> alpha;
    // False for the form with spaces, where "/" comes before the alpha.
    bool commas = false;
    // A comma is followed by a space, as in "rgb(0, 0, 0)".
    bool spaceAfterComma = true;
};

// Keeps empty pieces, so "1,,2" gives three with an empty one in the middle. It still counts as a
// channel and then fails in readNumber, which rejects the colour.
std::vector<std::u16string_view> splitOn(std::u16string_view text, char16_t separator) {
    std::vector<std::u16string_view> parts;
    std::size_t start = 0;
    // Runs one step past the last unit, so that the piece after the last separator is added too.
    for (std::size_t index = 0; index <= text.size(); ++index) {
        if (index == text.size() || text[index] == separator) {
            parts.push_back(detail::trimmed(text.substr(start, index - start)));
            start = index + 1;
        }
    }
    return parts;
}

// Unlike splitOn it yields no empty pieces: a run of white space counts as one separator, and
// white space at the ends adds nothing.
std::vector<std::u16string_view> splitOnWhiteSpace(std::u16string_view text) {
    std::vector<std::u16string_view> parts;
    std::size_t index = 0;
    while (index < text.size()) {
        while (index < text.size() && detail::isWhiteSpace(text[index])) {
            ++index;
        }
        const std::size_t start = index;
        while (index < text.size() && !detail::isWhiteSpace(text[index])) {
            ++index;
        }
        // White space at the end of the text leads here with nothing read, which is not a piece.
        if (index > start) {
            parts.push_back(text.substr(start, index - start));
        }
    }
    return parts;
}

// On success there are three channels and, if an alpha is present, it is not empty. Whether the
// pieces are numbers is left to readRGB, readHSL and readAlpha.
std::optional<Arguments> readArguments(std::u16string_view inside) {
    if (inside.find_first_of(u"()*\"'") != std::u16string_view::npos) {
        return std::nullopt; // var(), calc(), comments and strings are not read
    }
    Arguments arguments;
    // One comma selects the comma form for the whole text. A "/" is then no separator: in
    // "1,2,3/4" the last piece reads as 3 with the unit "/4" and is refused.
    if (inside.find(u',') != std::u16string_view::npos) {
        arguments.commas = true;
        const std::size_t comma = inside.find(u',');
        // The first comma decides the spacing that joinArguments uses for all of them.
        arguments.spaceAfterComma = comma + 1 < inside.size() && inside[comma + 1] == u' ';
        std::vector<std::u16string_view> parts = splitOn(inside, u',');
        // Five or more pieces are left alone here and fail the count of three below.
        if (parts.size() == 4) {
            arguments.alpha = parts.back();
            parts.pop_back();
        }
        arguments.channels = std::move(parts);
    } else {
        // Without a slash this is npos, and substr then takes the whole text as channels.
        const std::size_t slash = inside.find(u'/');
        arguments.channels = splitOnWhiteSpace(inside.substr(0, slash));
        if (slash != std::u16string_view::npos) {
            arguments.alpha = detail::trimmed(inside.substr(slash + 1));
        }
    }
    // Rejects a missing or surplus channel as well as a slash or last comma with nothing after it,
    // as in "1 2 3 /".
    if (arguments.channels.size() != 3 || (arguments.alpha && arguments.alpha->empty())) {
        return std::nullopt;
    }
    return arguments;
}

// An absent alpha is opaque, while one that can't be read gives nullopt and so rejects the whole
// colour. "50%" and "0.5" both give 0.5, and 1.5 is clamped to 1.
std::optional<double> readAlpha(const std::optional<std::u16string_view>& text) {
    if (!text) {
        return 1.0;
    }
    const std::optional<Number> number = readNumber(*text);
    if (!number || (!number->unit.empty() && number->unit != u"%")) {
        return std::nullopt;
    }
    return clamp01(number->unit == u"%" ? number->value / 100 : number->value);
}

// Each channel is scaled by its own unit, so percentages and plain numbers may be mixed: "50%"
// gives 0.5, "51" gives 51 / 255 = 0.2, and "300" is clamped to 1.
std::optional<Color> readRGB(const Arguments& arguments) {
    std::array<double, 3> components{};
    for (std::size_t index = 0; index < 3; ++index) {
        const std::optional<Number> number = readNumber(arguments.channels[index]);
        if (!number || (!number->unit.empty() && number->unit != u"%")) {
            return std::nullopt;
        }
        components[index] =
            clamp01(number->unit == u"%" ? number->value / 100 : number->value / 255);
    }
    const std::optional<double> alpha = readAlpha(arguments.alpha);
    if (!alpha) {
        return std::nullopt;
    }
    return Color{components[0], components[1], components[2], *alpha};
}

// The result may be negative or beyond 360; fromHSL wraps it. Examples: 0.5turn is 180 and 100grad
// is 90. An unknown unit gives nullopt.
std::optional<double> hueDegrees(const Number& hue) {
    if (hue.unit.empty() || hue.unit == u"deg") {
        return hue.value;
    }
    if (hue.unit == u"turn") {
        return hue.value * 360;
    }
    if (hue.unit == u"rad") {
        return hue.value * 180 / 3.14159265358979323846;
    }
    if (hue.unit == u"grad") {
        return hue.value * 0.9;
    }
    return std::nullopt;
}

// Takes the hue in degrees, of any size and sign, and expects saturation and lightness within 0…1,
// as readHSL clamps them.
Color fromHSL(double hue, double saturation, double lightness, double alpha) {
    // fmod keeps the sign of its first argument, so 360 is added and the remainder taken again:
    // -30 becomes 330, and 390 becomes 30 + 360 and then 30.
    hue = std::fmod(std::fmod(hue, 360) + 360, 360);
    // Each channel follows the same curve around the hue circle, shifted by `n` twelfths. For hue
    // 120, saturation 1 and lightness 0.5, `a` is 0.5: red has k = 4 and gives 0, green has k = 0
    // and gives 1, blue has k = 8 and gives 0.
    const auto component = [&](double n) {
        const double k = std::fmod(n + hue / 30, 12);
        const double a = saturation * std::min(lightness, 1 - lightness);
        return lightness - a * std::max(-1.0, std::min({k - 3, 9 - k, 1.0}));
    };
    return Color{component(0), component(8), component(4), alpha};
}

// Only the hue may have an angle unit. Saturation and lightness are divided by 100 with or without
// the percent sign, so "50" and "50%" are both 0.5.
std::optional<Color> readHSL(const Arguments& arguments) {
    const std::optional<Number> hue = readNumber(arguments.channels[0]);
    const std::optional<double> degrees = hue ? hueDegrees(*hue) : std::nullopt;
    if (!degrees) {
        return std::nullopt;
    }
    std::array<double, 2> percentages{};
    for (std::size_t index = 0; index < 2; ++index) {
        const std::optional<Number> number = readNumber(arguments.channels[index + 1]);
        if (!number || (!number->unit.empty() && number->unit != u"%")) {
            return std::nullopt;
        }
        percentages[index] = clamp01(number->value / 100);
    }
    const std::optional<double> alpha = readAlpha(arguments.alpha);
    if (!alpha) {
        return std::nullopt;
    }
    return fromHSL(*degrees, percentages[0], percentages[1], *alpha);
}

// Takes the digits without the "#". Any other count, or one unit that is no hex digit, gives
// nullopt.
std::optional<Color> readHex(std::u16string_view digits) {
    if ((digits.size() != 3 && digits.size() != 4 && digits.size() != 6 && digits.size() != 8) ||
        !std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        return std::nullopt;
    }
    // A single digit stands for itself twice, and d * 16 + d is d * 17: "8" gives 136, the same as
    // "88".
    const bool isShort = digits.size() <= 4;
    const auto component = [&](std::size_t index) {
        const int value = isShort
                              ? hexValue(digits[index]) * 17
                              : hexValue(digits[2 * index]) * 16 + hexValue(digits[2 * index + 1]);
        return value / 255.0;
    };
    const bool hasAlpha = digits.size() == 4 || digits.size() == 8;
    return Color{component(0), component(1), component(2), hasAlpha ? component(3) : 1.0};
}

// "transparent" is answered first, as the colours from namedColor hold no alpha and are returned
// opaque.
std::optional<Color> readName(std::u16string_view name) {
    if (detail::equalsIgnoringAsciiCase(name, u"transparent")) {
        return Color{0, 0, 0, 0};
    }
    const std::optional<NamedColor> named = namedColor(name);
    if (!named) {
        return std::nullopt;
    }
    // Red is in the high byte and blue in the low one: 0xFF8000 gives 1, 128 / 255 and 0. The
    // packing in write() must match this.
    return Color{((named->rgb >> 16) & 0xFF) / 255.0, ((named->rgb >> 8) & 0xFF) / 255.0,
                 (named->rgb & 0xFF) / 255.0, 1.0};
}

// The function's name and the text between its parentheses, for "name(…)".
struct FunctionParts {
    std::u16string_view name;
    std::u16string_view inside;
};

// Splits at the first "(" and drops the final ")", so further parentheses stay in `inside`, where
// readArguments refuses them. A "(" before a final ")" means at least open + 2 units, so the
// length below can't wrap around.
std::optional<FunctionParts> functionParts(std::u16string_view token) {
    const std::size_t open = token.find(u'(');
    if (open == std::u16string_view::npos || open == 0 || !token.ends_with(u')')) {
        return std::nullopt;
    }
    return FunctionParts{token.substr(0, open), token.substr(open + 1, token.size() - open - 2)};
}

// Properties whose values name things (fonts, animations, grid areas): a word there that
// spells a colour is a name.
[[nodiscard]] bool takesNames(std::u16string_view property) {
    // The comparison is exact, so the property must arrive in lower case, as inBody passes it.
    static constexpr std::array<std::u16string_view, 12> properties = {
        u"font-family",   u"font",
        u"animation",     u"animation-name",
        u"grid-area",     u"grid-template-areas",
        u"counter-reset", u"counter-increment",
        u"counter-set",   u"transition-property",
        u"will-change",   u"container-name",
    };
    return std::find(properties.begin(), properties.end(), property) != properties.end() ||
           property.starts_with(u"grid-row") || property.starts_with(u"grid-column");
}

// Rounds to `decimals` places and drops the zeros that say nothing: with two decimals, 0.5 is
// first "0.50" and then "0.5", and 3 ends as "3".
std::u16string formatNumber(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    // If the number does not fit the buffer the text stays empty; with no point in it, the calls
    // to back() below are not reached.
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // Zeros are removed only behind a decimal point, so "100" keeps its own.
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    // A small negative number can round to zero and keep its sign: -0.04 with one decimal is
    // "-0.0", which the trimming turns into "-0".
    if (text == "-0") {
        text = "0";
    }
    return toUtf16(text);
}

// The value must lie in 0…255, as channel8 delivers it, for both halves to index the 16 digits.
// 171 gives "ab".
std::u16string hexDigits(int value, bool upper) {
    constexpr std::u16string_view lowerDigits = u"0123456789abcdef";
    constexpr std::u16string_view upperDigits = u"0123456789ABCDEF";
    const std::u16string_view digits = upper ? upperDigits : lowerDigits;
    return {digits[static_cast<std::size_t>(value >> 4)],
            digits[static_cast<std::size_t>(value & 15)]};
}

// Keeps the short form if the original had three or four digits and the new colour allows it: for
// "#fff", the channels 255, 204, 0 become "#fc0", while 255, 200, 0 need "#ffc800".
std::u16string writeHex(const Color& chosen, std::size_t originalDigits, bool upper) {
    const std::array<int, 4> channels = {channel8(chosen.red), channel8(chosen.green),
                                         channel8(chosen.blue), channel8(chosen.alpha)};
    // An original with alpha digits keeps them even for an opaque colour; one without gets them
    // once the alpha is below 255. "#fff" at half alpha becomes "#ffffff80", since 128 is no
    // multiple of 17.
    const bool withAlpha = originalDigits == 4 || originalDigits == 8 || channels[3] < 255;
    const std::size_t count = withAlpha ? 4 : 3;
    // Multiples of 17 are the bytes whose two hex digits are equal, which is why the first digit
    // of a pair is enough below. The alpha counts only if it is written.
    const bool fitsShort = std::all_of(channels.begin(), channels.begin() + count,
                                       [](int value) { return value % 17 == 0; });
    std::u16string text = u"#";
    for (std::size_t index = 0; index < count; ++index) {
        const std::u16string pair = hexDigits(channels[index], upper);
        if (originalDigits <= 4 && fitsShort) {
            text += pair[0];
        } else {
            text += pair;
        }
    }
    return text;
}

// The hue is in degrees from 0 up to 360, the other two within 0…1.
struct HSL {
    double hue;
    double saturation;
    double lightness;
};

// The way back from fromHSL; the alpha is left out, as writtenAlpha takes care of it.
HSL toHSL(const Color& color) {
    const double red = clamp01(color.red);
    const double green = clamp01(color.green);
    const double blue = clamp01(color.blue);
    const double maximum = std::max({red, green, blue});
    const double minimum = std::min({red, green, blue});
    const double lightness = (maximum + minimum) / 2;
    const double delta = maximum - minimum;
    // A grey has no hue. Leaving here also avoids dividing by zero: `delta` is 0, and for black
    // and white the divisor of the saturation is 0 as well.
    if (delta <= 0) {
        return {0, 0, lightness};
    }
    const double saturation = delta / (1 - std::fabs(2 * lightness - 1));
    double hue = 0;
    // The hue is counted in sixths of the circle from the strongest channel. Red 1, green 0, blue
    // 0.5 gives -0.5 + 6 = 5.5, which is 330 degrees; without the 6 it would be negative.
    if (maximum == red) {
        hue = std::fmod((green - blue) / delta + 6, 6);
    } else if (maximum == green) {
        hue = (blue - red) / delta + 2;
    } else {
        hue = (red - green) / delta + 4;
    }
    return {hue * 60, saturation, lightness};
}

// The alpha of a function, written as the original wrote its alpha (a percentage or a
// number), or none when the original has none and the colour is opaque.
std::optional<std::u16string> writtenAlpha(const Color& chosen,
                                           const std::optional<std::u16string_view>& original) {
    const double alpha = clamp01(chosen.alpha);
    if (!original && alpha >= 1) {
        return std::nullopt;
    }
    // Percentages are whole numbers, plain alphas have up to two decimals: 0.456 becomes "46%" or
    // "0.46".
    if (original && original->ends_with(u'%')) {
        return formatNumber(alpha * 100, 0) + u"%";
    }
    return formatNumber(alpha, 2);
}

// Puts the channels together with the original's separators. The alpha follows another comma in
// the comma form and " / " in the other: "1, 2, 3, 0.5" or "1 2 3 / 0.5".
std::u16string joinArguments(const std::vector<std::u16string>& channels,
                             const std::optional<std::u16string>& alpha,
                             const Arguments& original) {
    std::u16string text;
    const std::u16string_view comma = original.spaceAfterComma ? u", " : u",";
    for (std::size_t index = 0; index < channels.size(); ++index) {
        if (index > 0) {
            text += original.commas ? comma : u" ";
        }
        text += channels[index];
    }
    if (alpha) {
        text += original.commas ? std::u16string(comma) : std::u16string(u" / ");
        text += *alpha;
    }
    return text;
}

// Expects `arguments` as readArguments read them from `parts`, and one of the four names parse()
// accepts, as every name not starting with "rgb" is written as HSL. The name keeps its spelling,
// even when an alpha is added to "rgb".
std::u16string writeFunction(const FunctionParts& parts, const Arguments& arguments,
                             const Color& chosen) {
    const std::u16string name = lowerAscii(parts.name);
    std::vector<std::u16string> channels;
    if (name.starts_with(u"rgb")) {
        // The first channel decides for all three, so a mixed original comes out uniform. Channel
        // 128 is written as "50.2%" or "128".
        const bool percentages = arguments.channels[0].ends_with(u'%');
        for (const double component : {chosen.red, chosen.green, chosen.blue}) {
            channels.push_back(percentages ? formatNumber(channel8(component) / 2.55, 1) + u"%"
                                           : formatNumber(channel8(component), 0));
        }
    } else {
        // Rounded to the 8-bit channels first, so the hue and percentages say what is shown.
        const HSL hsl = toHSL(Color{channel8(chosen.red) / 255.0, channel8(chosen.green) / 255.0,
                                    channel8(chosen.blue) / 255.0, 1});
        // A hue in turn, rad or grad is written as a plain number, which hueDegrees reads as
        // degrees.
        const bool degrees = lowerAscii(arguments.channels[0]).ends_with(u"deg");
        channels.push_back(formatNumber(hsl.hue, 1) + (degrees ? u"deg" : u""));
        channels.push_back(formatNumber(hsl.saturation * 100, 1) + u"%");
        channels.push_back(formatNumber(hsl.lightness * 100, 1) + u"%");
    }
    return std::u16string(parts.name) + u"(" +
           joinArguments(channels, writtenAlpha(chosen, arguments.alpha), arguments) + u")";
}

} // namespace

// The whole token must be one colour, without white space around it. The first unit and the
// parentheses choose the notation, and a token that fails in its notation is not tried in another.
// The range starts at 0; inBody replaces it with the place in its text.
std::optional<ColorValue> parse(std::u16string_view token) {
    ColorValue value;
    value.range = {0, std::ssize(token)};
    if (token.starts_with(u'#')) {
        const std::optional<Color> color = readHex(token.substr(1));
        if (!color) {
            return std::nullopt;
        }
        value.notation = Notation::hex;
        value.color = *color;
        return value;
    }
    if (const std::optional<FunctionParts> parts = functionParts(token)) {
        const std::u16string name = lowerAscii(parts->name);
        const bool rgb = name == u"rgb" || name == u"rgba";
        const bool hsl = name == u"hsl" || name == u"hsla";
        const std::optional<Arguments> arguments =
            rgb || hsl ? readArguments(parts->inside) : std::nullopt;
        // Without arguments, the function is either none of the four or written in a way that
        // isn't read; both give nullopt.
        const std::optional<Color> color =
            !arguments ? std::nullopt : (rgb ? readRGB(*arguments) : readHSL(*arguments));
        if (!color) {
            return std::nullopt;
        }
        value.notation = rgb ? Notation::rgb : Notation::hsl;
        value.color = *color;
        return value;
    }
    if (!std::all_of(token.begin(), token.end(), detail::isNameUnit)) {
        return std::nullopt;
    }
    const std::optional<Color> color = readName(token);
    if (!color) {
        return std::nullopt;
    }
    value.notation = Notation::named;
    value.color = *color;
    return value;
}

// Walks through the body once, jumping over comments, strings and escapes, and tracks whether it
// stands in a property or a value. Words count only in values, and each candidate goes to parse().
// The results are in text order and don't overlap.
std::vector<ColorValue> inBody(std::u16string_view text, TextRange body) {
    std::vector<ColorValue> found;
    // A body reaching beyond the text is cut to it, since `size` bounds the indexing below.
    const auto size = static_cast<std::size_t>(
        std::clamp<std::int64_t>(body.end(), 0, static_cast<std::int64_t>(text.size())));
    std::size_t index = static_cast<std::size_t>(std::max<std::int64_t>(body.location, 0));
    // Where the current declaration starts; its property name is taken from here up to the colon.
    std::size_t segmentStart = index;
    bool inValue = false;
    bool namesOnly = false;
    // Counts the parentheses of functions whose arguments are read in place. Within them ";",
    // braces and ":" neither end a value nor start one.
    std::int64_t parentheses = 0;
    const auto add = [&](std::size_t start, std::size_t end) {
        if (std::optional<ColorValue> value = parse(text.substr(start, end - start))) {
            value->range = {static_cast<std::int64_t>(start),
                            static_cast<std::int64_t>(end - start)};
            found.push_back(*value);
        }
    };
    while (index < size) {
        const char16_t unit = text[index];
        if (unit == u'/' && index + 1 < size && text[index + 1] == u'*') {
            const std::size_t close = text.find(u"*/", index + 2);
            // An unclosed comment takes the rest of the body.
            index = close == std::u16string_view::npos ? size : close + 2;
            continue;
        }
        if (unit == u'"' || unit == u'\'') {
            std::size_t inside = index + 1;
            while (inside < size && text[inside] != unit) {
                // A backslash takes the next unit with it, so an escaped quote does not end the
                // string. This can step past `size`, which simply ends both loops.
                inside += text[inside] == u'\\' ? 2 : 1;
            }
            index = inside + 1;
            continue;
        }
        if (unit == u'\\') {
            // The escaped unit is skipped too. In "\red" the "e" then follows a name unit and
            // starts no word, so no colour is found.
            index += 2;
            continue;
        }
        if (parentheses == 0 && (unit == u';' || unit == u'{' || unit == u'}')) {
            // `namesOnly` can keep its old value, as it is used only within a value and the next
            // colon sets it anew.
            segmentStart = index + 1;
            inValue = false;
            ++index;
            continue;
        }
        // Only the first colon of a declaration ends the property; later ones belong to the value.
        if (unit == u':' && parentheses == 0 && !inValue) {
            inValue = true;
            const std::u16string property = lowerAscii(
                CSSDocument::stripComments(text.substr(segmentStart, index - segmentStart)));
            namesOnly = takesNames(property);
            ++index;
            continue;
        }
        if (unit == u'(') {
            ++parentheses;
        } else if (unit == u')') {
            // Held at zero, so that a stray ")" does not keep the next ";" from ending the
            // declaration.
            parentheses = std::max<std::int64_t>(parentheses - 1, 0);
        }
        // A word begins where no name unit stands before it. Names are read whole, so "x-red" is
        // one word and its "red" is not found.
        const bool wordStart = index == 0 || !detail::isNameUnit(text[index - 1]);
        if (!inValue || !wordStart || (unit != u'#' && !detail::isNameUnit(unit))) {
            ++index;
            continue;
        }
        // Starts one unit further on because "#" is no name unit itself but belongs to the token.
        std::size_t end = index + 1;
        while (end < size && detail::isNameUnit(text[end])) {
            ++end;
        }
        const std::u16string name = lowerAscii(text.substr(index, end - index));
        if (end < size && text[end] == u'(') {
            std::size_t close = end + 1;
            std::int64_t depth = 1;
            // Finds the matching ")", nested ones included, and leaves `close` just behind it. For
            // "rgb(var(--x), 0, 0)" that is the end of the outer function, which parse() then
            // refuses as a whole.
            while (close < size && depth > 0) {
                depth += text[close] == u'(' ? 1 : (text[close] == u')' ? -1 : 0);
                ++close;
            }
            if (name == u"url") {
                index = close; // an address, however it is spelt
                continue;
            }
            if (name == u"rgb" || name == u"rgba" || name == u"hsl" || name == u"hsla") {
                // A function still open at the end of the body is not reported.
                if (depth == 0) {
                    add(index, close);
                }
                index = close;
                continue;
            }
            // Goes on at the "(", which raises `parentheses` in the next round. In
            // "linear-gradient(red, blue)" both words are found this way.
            index = end; // another function: its arguments are read as they come
            continue;
        }
        // In properties that take names, plain words are left out, while "#" tokens are still
        // tried, as are the colour functions above.
        if (unit == u'#' || !namesOnly) {
            add(index, end);
        }
        index = end;
    }
    return found;
}

// Writes the chosen colour in the notation of the original. Text that is no colour parse() knows
// is replaced by hex with six digits, or eight if the colour isn't opaque.
std::u16string write(std::u16string_view original, const Color& chosen) {
    const std::optional<ColorValue> parsed = parse(original);
    const Notation notation = parsed ? parsed->notation : Notation::hex;
    switch (notation) {
    case Notation::hex: {
        const std::u16string_view digits = parsed ? original.substr(1) : u"";
        // One capital among the digits makes the whole result upper case: "#Fa0" counts as upper.
        const bool upper = std::any_of(digits.begin(), digits.end(),
                                       [](char16_t unit) { return unit >= u'A' && unit <= u'F'; });
        return writeHex(chosen, parsed ? digits.size() : 6, upper);
    }
    case Notation::rgb:
    case Notation::hsl: {
        // Neither optional is empty here: parse() reports these notations only after both calls
        // succeeded on the same text.
        const FunctionParts parts = *functionParts(original);
        return writeFunction(parts, *readArguments(parts.inside), chosen);
    }
    case Notation::named:
        break;
    }
    const int alpha = channel8(chosen.alpha);
    // An alpha that rounds to 0, such as 0.001, loses its red, green and blue.
    if (alpha == 0) {
        return u"transparent";
    }
    // Names say nothing about alpha, so one is looked up only for a fully opaque colour. The key
    // is packed as readName unpacks it.
    if (alpha == 255) {
        const auto rgb = static_cast<std::uint32_t>(
            (channel8(chosen.red) << 16) | (channel8(chosen.green) << 8) | channel8(chosen.blue));
        if (const std::optional<std::u16string_view> name = colorName(rgb)) {
            return std::u16string(*name);
        }
    }
    return writeHex(chosen, 6, false);
}

} // namespace quarnet::ColorNotation
