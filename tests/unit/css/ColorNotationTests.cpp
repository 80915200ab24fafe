// Colour values in CSS text: which notations are read, where values are found, and writing a
// chosen colour back in the notation the text uses.

#include "CSSTestSupport.hpp"
#include "css/ColorNotation.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

using ColorNotation::Color;
using ColorNotation::Notation;

// Takes channels from 0 to 255 and scales them to 0 to 1, so 170 becomes about 0.667. Alpha is
// already on the 0 to 1 scale and is opaque unless given.
Color rgb(int red, int green, int blue, double alpha = 1) {
    return Color{red / 255.0, green / 255.0, blue / 255.0, alpha};
}

// A case without a notation expects the token to be refused; its colour is then not looked at.
struct ReadCase {
    const char* name;
    std::u16string token;
    std::optional<Notation> notation;
    Color color = {};
};

void PrintTo(const ReadCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ColorReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ColorReadTest, RecognisesTheNotation) {
    const auto value = ColorNotation::parse(GetParam().token);
    if (!GetParam().notation) {
        EXPECT_FALSE(value);
        return;
    }
    ASSERT_TRUE(value);
    EXPECT_EQ(value->notation, *GetParam().notation);
    const Color& expected = GetParam().color;
    // The tolerance is smaller than one step of an 8-bit channel, 1/255 or about 0.0039, so a
    // channel off by one fails. It still lets 50% (0.5) match 128 of 255 (about 0.502).
    EXPECT_NEAR(value->color.red, expected.red, 0.003);
    EXPECT_NEAR(value->color.green, expected.green, 0.003);
    EXPECT_NEAR(value->color.blue, expected.blue, 0.003);
    EXPECT_NEAR(value->color.alpha, expected.alpha, 0.003);
}

// Short hex doubles each digit: #0af8 is 00, aa, ff and 88, or 0, 170, 255 and an alpha of
// 136/255. The rgba and hsla spellings count as the rgb and hsl notations, with commas or spaces.
// Values that the text alone does not settle, such as var(), calc() and currentColor, are refused.
INSTANTIATE_TEST_SUITE_P(
    ColorNotation, ColorReadTest,
    testing::Values(
        ReadCase{"ShortHex", u"#0af", Notation::hex, rgb(0, 170, 255)},
        ReadCase{"ShortHexWithAlpha", u"#0af8", Notation::hex, rgb(0, 170, 255, 136 / 255.0)},
        ReadCase{"LongHex", u"#12AbeF", Notation::hex, rgb(18, 171, 239)},
        ReadCase{"LongHexWithAlpha", u"#12abef80", Notation::hex, rgb(18, 171, 239, 128 / 255.0)},
        ReadCase{"HexOfTwoDigits", u"#ab", std::nullopt},
        ReadCase{"HexOfFiveDigits", u"#abcde", std::nullopt},
        ReadCase{"HexWithANonHexDigit", u"#abg", std::nullopt},
        ReadCase{"RGBWithCommas", u"rgb(255, 0, 10)", Notation::rgb, rgb(255, 0, 10)},
        ReadCase{"RGBAWithCommas", u"rgba(0,0,0,.5)", Notation::rgb, rgb(0, 0, 0, 0.5)},
        ReadCase{"RGBWithSpacesAndSlash", u"rgb(0 128 255 / 50%)", Notation::rgb,
                 rgb(0, 128, 255, 0.5)},
        ReadCase{"RGBPercentages", u"RGB(100%, 0%, 50%)", Notation::rgb, rgb(255, 0, 128)},
        ReadCase{"HSL", u"hsl(120, 100%, 50%)", Notation::hsl, rgb(0, 255, 0)},
        ReadCase{"HSLWithDegreesAndAlpha", u"hsl(120deg 100% 25% / 0.5)", Notation::hsl,
                 rgb(0, 128, 0, 0.5)},
        ReadCase{"HSLAWithTurns", u"hsla(0.5turn, 100%, 50%, 1)", Notation::hsl, rgb(0, 255, 255)},
        ReadCase{"NamedColourAnyCase", u"Teal", Notation::named, rgb(0, 128, 128)},
        ReadCase{"Transparent", u"transparent", Notation::named, rgb(0, 0, 0, 0)},
        ReadCase{"CurrentColorIsNoColour", u"currentColor", std::nullopt},
        ReadCase{"AKeywordIsNoColour", u"inherit", std::nullopt},
        ReadCase{"ANameWithADigit", u"red2", std::nullopt},
        ReadCase{"AVariableInside", u"rgb(var(--r), 0, 0)", std::nullopt},
        ReadCase{"ACalculationInside", u"rgb(calc(10 + 5) 0 0)", std::nullopt},
        ReadCase{"TooFewChannels", u"rgb(1, 2)", std::nullopt},
        ReadCase{"AUnitOnAChannel", u"rgb(1px, 2, 3)", std::nullopt}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ColorNotationTest, FindsTheColoursOfDeclarationValuesOnly) {
    const std::u16string text =
        u"a { color: red; background: linear-gradient(#fff, rgb(0 0 0 / 50%)) "
        u"url(red.png); font-family: Tomato, serif; /* blue */ content: \"green\"; "
        u"border: 1px solid Teal; --tint: #abc; &:hover { outline-color: hsl(0 0% 0%) } }";
    // Starts after "a {" and stops before the final " }": 3 code units ahead and 2 behind leave
    // the size less 5.
    const TextRange body{3, static_cast<std::int64_t>(text.size()) - 5};
    std::vector<std::u16string> found;
    for (const auto& value : ColorNotation::inBody(text, body)) {
        // The ranges found are positions in the whole text, not in the body.
        found.emplace_back(slice(text, value.range));
    }
    // Names in a url, a comment or a string are passed over, and so is Tomato, which is a font
    // here. Custom properties and nested rules are searched, and a function is found as one value.
    EXPECT_EQ(found, (std::vector<std::u16string>{u"red", u"#fff", u"rgb(0 0 0 / 50%)", u"Teal",
                                                  u"#abc", u"hsl(0 0% 0%)"}));
}

struct WriteCase {
    const char* name;
    // Besides the notation, this sets the details to keep: letter case, number of hex digits,
    // commas or spaces, and percentages or degree units.
    std::u16string original;
    Color chosen;
    std::u16string written;
};

void PrintTo(const WriteCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ColorWriteTest : public testing::TestWithParam<WriteCase> {};

TEST_P(ColorWriteTest, WritesInTheOriginalsNotation) {
    EXPECT_EQ(toUtf8(ColorNotation::write(GetParam().original, GetParam().chosen)),
              toUtf8(GetParam().written));
}

// Hex stays short only if each channel has two equal digits: 11, 22, ff gives #12f, but 12, 34, 56
// needs all six. An alpha already written is kept even when the colour is opaque, and one is added
// when it is not: 0.5 of 255 rounds to 128, or 80 in hex. A named colour falls back to hex when no
// name fits, while zero alpha gives transparent whatever the channels are. For rgb(0, 128, 0) the
// lightness is half of 128/255, written as 25.1%.
INSTANTIATE_TEST_SUITE_P(
    ColorNotation, ColorWriteTest,
    testing::Values(
        WriteCase{"ShortHexStaysShort", u"#abc", rgb(0x11, 0x22, 0xff), u"#12f"},
        WriteCase{"ShortHexGrowsWhenItMust", u"#abc", rgb(0x12, 0x34, 0x56), u"#123456"},
        WriteCase{"UpperCaseHexStaysUpper", u"#ABC", rgb(255, 0, 0), u"#F00"},
        WriteCase{"LongHexStaysLong", u"#aabbcc", rgb(255, 0, 0), u"#ff0000"},
        WriteCase{"HexGainsAlpha", u"#abc", rgb(0, 0, 0, 0.5), u"#00000080"},
        WriteCase{"HexKeepsItsAlphaDigits", u"#aabbccdd", rgb(255, 0, 0), u"#ff0000ff"},
        WriteCase{"RGBWithCommas", u"rgb(1, 2, 3)", rgb(255, 0, 10), u"rgb(255, 0, 10)"},
        WriteCase{"RGBWithTightCommas", u"rgb(1,2,3)", rgb(255, 0, 10), u"rgb(255,0,10)"},
        WriteCase{"RGBWithSpacesGainsAlpha", u"rgb(1 2 3)", rgb(255, 0, 0, 0.5),
                  u"rgb(255 0 0 / 0.5)"},
        WriteCase{"RGBAKeepsItsAlpha", u"rgba(1, 2, 3, 0.4)", rgb(255, 0, 0),
                  u"rgba(255, 0, 0, 1)"},
        WriteCase{"RGBPercentAlphaStaysPercent", u"rgb(1 2 3 / 40%)", rgb(0, 0, 0, 0.25),
                  u"rgb(0 0 0 / 25%)"},
        WriteCase{"RGBPercentages", u"rgb(10%, 20%, 30%)", rgb(255, 0, 0), u"rgb(100%, 0%, 0%)"},
        WriteCase{"HSLWithCommas", u"hsl(0, 0%, 0%)", rgb(255, 0, 0), u"hsl(0, 100%, 50%)"},
        WriteCase{"HSLWithDegrees", u"hsl(10deg 20% 30%)", rgb(0, 128, 0),
                  u"hsl(120deg 100% 25.1%)"},
        WriteCase{"NamedStaysNamed", u"red", rgb(0, 128, 128), u"teal"},
        WriteCase{"NamedWithoutANameBecomesHex", u"red", rgb(1, 2, 3), u"#010203"},
        WriteCase{"NamedWithAlphaBecomesHex", u"red", rgb(255, 0, 0, 0.5), u"#ff000080"},
        WriteCase{"NamedFullyTransparent", u"Red", rgb(10, 20, 30, 0), u"transparent"}),
    [](const testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
