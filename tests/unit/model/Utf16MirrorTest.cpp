/*
 * Checks that Utf16Mirror, which takes edits at code-point positions and holds UTF-16 text, stays
 * in step with plain conversions of the whole text. expectAgreesWithTheModel compares text, count
 * and offsets in both directions. The random edit test applies each change to the mirror and to a
 * list of code points, then compares the two as UTF-16; codePointsOf and utf8Of convert for that
 * reference.
 */
#include "app/model/Utf16Mirror.hpp"

#include "css/Utf16.hpp"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace quarnet {
namespace {

// The reference text of the edit test is kept as code points, as the buffer counts them.
std::u32string codePointsOf(const std::string& utf8) {
    const std::u16string units = toUtf16(utf8);
    std::u32string points;
    for (std::size_t index = 0; index < units.size(); ++index) {
        const char16_t unit = units[index];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // Joins a surrogate pair and steps over its second half, relying on toUtf16 to give
            // whole pairs. For D83D DE00, 0x3D << 10 is 0xF400, and with 0x10000 and 0x200 added
            // this gives 0x1F600.
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (units[++index] - 0xDC00));
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

std::string utf8Of(const std::u32string& points) {
    std::u16string units;
    for (const char32_t point : points) {
        if (point >= 0x10000) {
            // The reverse split: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give D83D
            // and whose lower ten bits 0x200 give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return toUtf8(units);
}

// The conversions of the model, which walk the whole text, are the reference.
void expectAgreesWithTheModel(const Utf16Mirror& mirror, const std::string& utf8) {
    const std::u16string expected = toUtf16(utf8);
    ASSERT_EQ(mirror.text(), expected);
    const std::int64_t count =
        codePointOffset(expected, static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(mirror.codePointCount(), count);
    // Starts one before the text and ends one past it, so out-of-range positions must agree too,
    // as must those between the halves of a surrogate pair.
    for (std::int64_t unit = -1; unit <= static_cast<std::int64_t>(expected.size()) + 1; ++unit) {
        EXPECT_EQ(mirror.codePointOffset(unit), codePointOffset(expected, unit)) << "unit " << unit;
    }
    for (std::int64_t point = -1; point <= count + 1; ++point) {
        EXPECT_EQ(mirror.utf16Offset(point), utf16Offset(expected, point)) << "point " << point;
    }
}

TEST(Utf16MirrorTest, PositionsMatchTheModelAcrossSurrogatePairs) {
    // The last text holds a byte that is not valid UTF-8; mirror and model must decode it alike,
    // or every later offset would shift.
    for (const std::string& text :
         {std::string(), std::string("plain"), std::string("😀"), std::string("a😀b😀😀c"),
          std::string("/* 😀 */ .x { content: \"𝄞\"; }\r\n日本語"), std::string("a\xFF😀")}) {
        SCOPED_TRACE(text);
        expectAgreesWithTheModel(Utf16Mirror(text), text);
    }
}

// Edits at random code-point positions, as a buffer reports them, keep the mirror equal to
// the text rebuilt from scratch.
TEST(Utf16MirrorTest, EditsKeepTheMirrorEqualToTheEditedText) {
    const std::vector<std::string> pieces = {"a", "😀", "{\n  \n}", "日本", "𝄞x😀", "", " ; "};
    // A fixed seed repeats the same run of edits, so a failing step can be reproduced.
    std::mt19937 random(7);
    const std::string start = "start 😀 text";
    std::u32string reference = codePointsOf(start);
    Utf16Mirror mirror(start);
    for (int step = 0; step < 400; ++step) {
        const auto size = static_cast<std::int64_t>(reference.size());
        const std::int64_t at = std::uniform_int_distribution<std::int64_t>(0, size)(random);
        if (random() % 3 == 0 && size > 0) {
            // Drawn from at upwards, so the range may be empty but is never reversed; the
            // reference needs at <= to for its length.
            const std::int64_t to = std::uniform_int_distribution<std::int64_t>(at, size)(random);
            // Either order, as a caller may pass them.
            if (random() % 2 == 0) {
                mirror.erase(at, to);
            } else {
                mirror.erase(to, at);
            }
            reference.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(to - at));
        } else {
            const std::string& piece = pieces[random() % pieces.size()];
            mirror.insert(at, piece);
            reference.insert(static_cast<std::size_t>(at), codePointsOf(piece));
        }
        // Compared after each step, so a failure names the edit that caused it. Offsets are
        // checked once, after the loop, because that walks the whole text for each position.
        ASSERT_EQ(mirror.text(), toUtf16(utf8Of(reference))) << "step " << step;
    }
    expectAgreesWithTheModel(mirror, utf8Of(reference));
}

TEST(Utf16MirrorTest, OutOfRangeEditsAreClamped) {
    Utf16Mirror mirror("a😀");
    mirror.insert(99, "z");
    mirror.insert(-5, "y");
    EXPECT_EQ(mirror.text(), u"ya😀z");
    // Positions are code points: y, a, 😀 and z are 0 to 3, so erasing from 2 removes the whole
    // emoji and the z.
    mirror.erase(2, 99);
    EXPECT_EQ(mirror.text(), u"ya");
    mirror.erase(-3, 1);
    EXPECT_EQ(mirror.text(), u"a");
}

} // namespace
} // namespace quarnet
