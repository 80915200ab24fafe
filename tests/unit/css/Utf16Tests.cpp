/*
 * Pins down the conversions between UTF-8 and UTF-16 and the mappings between byte, code unit and
 * code point offsets. Strict decoding yields nothing for ill-formed input, and a separate call
 * tells where the bad sequence starts; lenient decoding puts U+FFFD in its place and carries on.
 * Offset mappings clamp values outside the text and round an offset inside a character down to its
 * start.
 */
#include "css/Utf16.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(Utf16, StrictDecodingRejectsEveryIllFormedSequence) {
    EXPECT_EQ(decodeUtf8("a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80"), std::u16string(u"aéあ😀"));
    EXPECT_EQ(decodeUtf8(""), std::u16string());
    // Each offset is the byte where the bad sequence starts, not where it is noticed: the
    // truncated sequence after "x" gives 1.
    const std::vector<std::pair<std::string, std::size_t>> invalid = {
        {"\x80", 0},             // stray continuation
        {"a\xC0\xAF", 1},        // overlong "/"
        {"\xC1\xBF", 0},         // overlong
        {"\xE0\x80\xAF", 0},     // overlong three-byte form
        {"\xF0\x8F\xBF\xBF", 0}, // overlong four-byte form
        {"ab\xED\xA0\x80", 2},   // surrogate
        {"\xF4\x90\x80\x80", 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0}, // invalid lead
        {"x\xE3\x81", 1},        // truncated at the end
        {"\xC3(", 0},            // missing continuation
        {"\xFF", 0},
    };
    for (const auto& [bytes, offset] : invalid) {
        EXPECT_EQ(decodeUtf8(bytes), std::nullopt) << testing::PrintToString(bytes);
        EXPECT_EQ(invalidUtf8Offset(bytes), offset) << testing::PrintToString(bytes);
    }
    EXPECT_EQ(invalidUtf8Offset("ok \xE2\x80\xA8"), std::nullopt);
}

// One U+FFFD stands for the longest prefix that could still have become a character. E3 81 is such
// a prefix and gives one; in ED A0 80 the A0 cannot follow ED, so each byte gives its own.
TEST(Utf16, LenientConversionReplacesMaximalSubparts) {
    // The literal is split because a hex escape would otherwise take the "b" as another digit.
    EXPECT_EQ(toUtf16("a\xE3\x81"
                      "b"),
              u"a\uFFFDb");
    EXPECT_EQ(toUtf16("\xF0\x9F\x98"), u"\uFFFD");
    EXPECT_EQ(toUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");
    EXPECT_EQ(toUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(toUtf16("\xF0\x9F\x98\x80!"), u"😀!");
    for (const std::string bytes : {"a\xE3\x81"
                                    "b",
                                    "\xF0\x9F\x98", "\xC0\xAF", "x\xF0\x9F\x98\x80"}) {
        // The length must agree with the lenient conversion for broken input too.
        EXPECT_EQ(utf16Length(bytes), std::ssize(toUtf16(bytes)));
    }
}

TEST(Utf16, EncodingReplacesLoneSurrogates) {
    EXPECT_EQ(toUtf8(u"aéあ😀"), "a\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf8(u"ab😀cd é"), "ab\xF0\x9F\x98\x80" "cd \xC3\xA9");
    const std::u16string lone = {u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
    EXPECT_EQ(toUtf8(lone), "a\xEF\xBF\xBD"
                            "b\xEF\xBF\xBD");
    // Two surrogates form a pair only with the high one first, so this order gives two
    // replacements.
    const std::u16string reversed = {char16_t(0xDE00), char16_t(0xD83D)};
    EXPECT_EQ(toUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Utf16, CodePointOffsetsCountPairsOnce) {
    const std::u16string text = u"a😀b😀";
    struct Case {
        std::int64_t utf16;
        std::int64_t codePoints;
    };
    // The units are a at 0, the first emoji at 1 and 2, b at 3 and the second emoji at 4 and 5.
    // Offset 2 falls inside a pair and so counts only the a before it.
    for (const Case& testCase : {Case{-3, 0}, Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2},
                                 Case{4, 3}, Case{5, 3}, Case{6, 4}, Case{99, 4}}) {
        EXPECT_EQ(codePointOffset(text, testCase.utf16), testCase.codePoints) << testCase.utf16;
    }
    for (const Case& testCase :
         {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{4, 3}, Case{6, 4}, Case{6, 10}, Case{0, -1}}) {
        EXPECT_EQ(utf16Offset(text, testCase.codePoints), testCase.utf16) << testCase.codePoints;
    }
    const std::u16string lone = {char16_t(0xD83D), u'x'};
    EXPECT_EQ(codePointOffset(lone, 1), 1) << "a lone surrogate is one code point";
    EXPECT_EQ(utf16Offset(lone, 1), 1);
}

TEST(Utf16, ByteOffsetsMapToUtf16Offsets) {
    const std::string text = "a\xC3\xA9\xF0\x9F\x98\x80z"; // a é 😀 z
    struct Case {
        std::int64_t bytes;
        std::int64_t utf16;
    };
    for (const Case& testCase : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{5, 2},
                                 Case{7, 4}, Case{8, 5}, Case{50, 5}, Case{-1, 0}}) {
        EXPECT_EQ(utf16OffsetOfUtf8(text, testCase.bytes), testCase.utf16) << testCase.bytes;
    }
    // UTF-16 offset 3 splits the emoji's pair, so it maps back to byte 3, where the emoji starts.
    for (const Case& testCase : {Case{0, 0}, Case{1, 1}, Case{3, 2}, Case{3, 3}, Case{7, 4},
                                 Case{8, 5}, Case{8, 50}, Case{0, -2}}) {
        EXPECT_EQ(utf8OffsetOfUtf16(text, testCase.utf16), testCase.bytes) << testCase.utf16;
    }
    EXPECT_EQ(utf16Length(text), 5);
}

} // namespace
} // namespace quarnet
