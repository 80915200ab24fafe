/*
 * Checks that colour components from 0 to 1 become six-digit hex text.
 */
#include "app/model/ColorText.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace quarnet {
namespace {

TEST(HexColorTextTest, WritesLowerCaseHexWithTruncatedChannels) {
    EXPECT_EQ(hexColorText(0, 0, 0), "#000000");
    EXPECT_EQ(hexColorText(1, 1, 1), "#ffffff");
    EXPECT_EQ(hexColorText(0, 128.0 / 255, 128.0 / 255), "#008080");
    // 0.999 × 255 = 254.7: truncated, not rounded.
    EXPECT_EQ(hexColorText(0.999, 0.5, 0.0019), "#fe7f00");
}

TEST(HexColorTextTest, HoldsOutOfRangeComponentsToTheRange) {
    // Limits apply per channel: -0.5 gives 00, 1.5 gives ff, and NaN, which no comparison would
    // catch, gives 00.
    EXPECT_EQ(hexColorText(-0.5, 1.5, std::numeric_limits<double>::quiet_NaN()), "#00ff00");
}

} // namespace
} // namespace quarnet
