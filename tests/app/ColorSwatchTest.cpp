// Quick-colour swatches and the parsing of computed colours.

#include "app/ColorSwatch.hpp"

#include <cstdint>
#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtkmm/init.h>
#include <optional>
#include <vector>

namespace quarnet {
namespace {

// Draws swatches with colorSwatch, copies each texture into memory and checks single pixels, then
// runs previewColor over a table of texts. Pixels downloads the texture once, and its at() unpacks
// a word into the struct below for expectGray and expectColor, which allow one step of rounding
// per channel but insist on full alpha. Counting dark pixels tells whether a question mark was
// drawn, without depending on the shape of the glyph.
struct Pixel {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 0;
};

class Pixels {
public:
    // width has to be declared before data, since members are initialised in declaration order and
    // the buffer's size is computed from it. The stride is exactly four bytes per pixel, so rows
    // follow each other without padding.
    explicit Pixels(const Glib::RefPtr<Gdk::Texture>& texture)
        : width(texture->get_width()),
          data(static_cast<std::size_t>(width) * texture->get_height()) {
        gdk_texture_download(texture->gobj(), reinterpret_cast<guchar*>(data.data()),
                             static_cast<gsize>(width) * 4);
    }

    // Cairo's premultiplied native-endian ARGB; swatches are opaque, so no division.
    [[nodiscard]] Pixel at(int x, int y) const {
        // Rows are stored one after another. An opaque teal word is 0xff008080, which unpacks to
        // red 0, green 128, blue 128 and alpha 255.
        const std::uint32_t value = data[static_cast<std::size_t>(y) * width + x];
        return {static_cast<int>((value >> 16) & 0xff), static_cast<int>((value >> 8) & 0xff),
                static_cast<int>(value & 0xff), static_cast<int>(value >> 24)};
    }

    [[nodiscard]] int darkPixels() const {
        int count = 0;
        for (std::size_t index = 0; index < data.size(); ++index) {
            const Pixel pixel =
                at(static_cast<int>(index % width), static_cast<int>(index / width));
            // All three channels must be below 90. The frame's gray of 0.45 is about 115 and pure
            // blue has 255 in one channel, so neither is counted.
            count += pixel.red < 90 && pixel.green < 90 && pixel.blue < 90 ? 1 : 0;
        }
        return count;
    }

private:
    int width;
    std::vector<std::uint32_t> data;
};

void expectGray(const Pixel& pixel, double white) {
    // Adding 0.5 before the cast rounds to the nearest step: 0.92 * 255 = 234.6 becomes 235.
    const int expected = static_cast<int>(white * 255 + 0.5);
    EXPECT_NEAR(pixel.red, expected, 1);
    EXPECT_NEAR(pixel.green, expected, 1);
    EXPECT_NEAR(pixel.blue, expected, 1);
    EXPECT_EQ(pixel.alpha, 255);
}

void expectColor(const Pixel& pixel, int red, int green, int blue) {
    EXPECT_NEAR(pixel.red, red, 1);
    EXPECT_NEAR(pixel.green, green, 1);
    EXPECT_NEAR(pixel.blue, blue, 1);
    EXPECT_EQ(pixel.alpha, 255);
}

// The swatches are gtkmm textures; without an application gtkmm needs its wrappers set up.
class ColorSwatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Gtk::init_gtkmm_internals(); }
};

TEST_F(ColorSwatchTest, TransparentShowsTheCheckerboardInsideTheFrame) {
    const Pixels pixels(colorSwatch("transparent"));
    expectGray(pixels.at(2, 2), 0.7);   // square at (0, 0)
    expectGray(pixels.at(7, 2), 0.92);  // background between the squares
    expectGray(pixels.at(7, 7), 0.7);   // square at (5, 5)
    expectGray(pixels.at(12, 12), 0.7); // square at (10, 10)
    expectGray(pixels.at(2, 7), 0.92);
    // By the pattern this point would be light background, as (2, 7) is, so it also shows that the
    // frame is drawn over the checkerboard.
    expectGray(pixels.at(0, 7), 0.45); // the frame
    expectGray(pixels.at(13, 0), 0.45);
    EXPECT_EQ(pixels.darkPixels(), 0);
}

TEST_F(ColorSwatchTest, NamedColoursCoverTheCheckerboard) {
    const Pixels teal(colorSwatch("teal"));
    expectColor(teal.at(2, 2), 0, 128, 128);
    // One sample lies on a dark square and the other on the background between squares; equal
    // colours mean that the fill hides the pattern.
    expectColor(teal.at(7, 2), 0, 128, 128);
    expectGray(teal.at(0, 0), 0.45);
    const Pixels white(colorSwatch("white"));
    expectColor(white.at(7, 7), 255, 255, 255);
}

TEST_F(ColorSwatchTest, CurrentColorShowsTheForegroundOrAQuestionMark) {
    const Pixels unknown(colorSwatch("currentColor"));
    // The exact glyph depends on the font, so only a minimum of four dark pixels is required.
    EXPECT_GT(unknown.darkPixels(), 3);
    expectGray(unknown.at(1, 1), 0.7);

    const Pixels blue(colorSwatch("currentColor", Gdk::RGBA(0.0F, 0.0F, 1.0F, 1.0F)));
    expectColor(blue.at(7, 7), 0, 0, 255);
    EXPECT_EQ(blue.darkPixels(), 0);
}

TEST_F(ColorSwatchTest, OtherNamesHaveNoColourAndNoQuestionMark) {
    // The red foreground is passed to show that it is used for currentColor and not as a fallback
    // for a name without a swatch colour.
    const Pixels pixels(colorSwatch("chartreuse", Gdk::RGBA(1.0F, 0.0F, 0.0F, 1.0F)));
    expectGray(pixels.at(7, 7), 0.7);
    EXPECT_EQ(pixels.darkPixels(), 0);
}

TEST_F(ColorSwatchTest, ScaledSwatchesHaveMorePixelsAndTheSamePattern) {
    const auto texture = colorSwatch("transparent", std::nullopt, 2);
    EXPECT_EQ(texture->get_width(), 2 * colorSwatchSize);
    EXPECT_EQ(texture->get_height(), 2 * colorSwatchSize);
    const Pixels pixels(texture);
    // At scale 2 the coordinates double: (4, 4) is the unscaled (2, 2) and (14, 4) is (7, 2).
    expectGray(pixels.at(4, 4), 0.7);
    expectGray(pixels.at(14, 4), 0.92);
}

struct ColorCase {
    const char* text;
    // Empty when the text must be refused; otherwise red, green, blue and alpha from 0 to 1.
    std::optional<std::array<double, 4>> rgba;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of dumping the struct's bytes.
void PrintTo(const ColorCase& testCase, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(testCase.text));
}

class PreviewColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(PreviewColorTest, ReadsOnlyRgbFunctionsWithThreeOrFourNumbers) {
    const std::optional<Gdk::RGBA> color = previewColor(GetParam().text);
    // Stops the test unless both sides have a value or both lack one, so the table's array can be
    // dereferenced below.
    ASSERT_EQ(color.has_value(), GetParam().rgba.has_value()) << GetParam().text;
    if (color) {
        const auto& [red, green, blue, alpha] = *GetParam().rgba;
        EXPECT_NEAR(color->get_red(), red, 1e-6);
        EXPECT_NEAR(color->get_green(), green, 1e-6);
        EXPECT_NEAR(color->get_blue(), blue, 1e-6);
        EXPECT_NEAR(color->get_alpha(), alpha, 1e-6);
    }
}

// Channels are divided by 255 while alpha is taken as written: 51 gives 0.2 and 12.75 gives 0.05,
// but 0.25 stays 0.25. Surrounding white space and space-separated numbers are accepted; upper
// case, hex, names and hsl are not.
INSTANTIATE_TEST_SUITE_P(
    ColorTexts, PreviewColorTest,
    ::testing::Values(
        ColorCase{"rgb(255, 0, 0)", std::array<double, 4>{1, 0, 0, 1}},
        ColorCase{"  rgba(0, 51, 255, 0.25)\n", std::array<double, 4>{0, 0.2, 1, 0.25}},
        ColorCase{"rgb(12.75 25.5 51)", std::array<double, 4>{0.05, 0.1, 0.2, 1}},
        // A piece that is no number is skipped, leaving two.
        ColorCase{"rgb(1.2.3, 4, 5)", std::nullopt}, ColorCase{"rgb(1, 2)", std::nullopt},
        ColorCase{"rgba(1, 2, 3, 4, 5)", std::nullopt}, ColorCase{"red", std::nullopt},
        ColorCase{"#ff0000", std::nullopt}, ColorCase{"hsl(0, 100%, 50%)", std::nullopt},
        ColorCase{"RGB(1, 2, 3)", std::nullopt}, ColorCase{"", std::nullopt}));

} // namespace
} // namespace quarnet
