/*
 * Checks which data: URLs in a CSS text are folded and where the parts of each fold lie. Offsets
 * and lengths count UTF-16 units, so the tests build char16_t texts and find the expected
 * positions by searching them. The folds are also handed to longestShownLine, which leaves their
 * hidden parts out of its measure.
 */
#include "app/model/TokenFolds.hpp"

#include "css/Utf16.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

// Repeats eight base64 characters up to the given length. None of them is a quote, a parenthesis
// or white space, so a payload can't end the URL it stands in.
std::u16string payload(std::size_t length) {
    std::u16string units;
    for (std::size_t index = 0; index < length; ++index) {
        units.push_back(u"AZaz09+/"[index % 8]);
    }
    return units;
}

TEST(TokenFoldsTest, LongDataURLsFoldAfterTheirFirstUnitsWhereverTheyStand) {
    const std::u16string font = u"data:font/woff2;base64," + payload(900);
    const std::u16string image = u"DATA:image/png;base64," + payload(600);
    const std::u16string text = u"@font-face{src:url(\"" + font + u"\") format(\"woff2\")}\n" +
                                u".a{background:URL( " + image + u" )}\n.b{c:'" + font + u"'}";
    const auto folds = tokenFolds(text);
    ASSERT_EQ(folds.size(), 3u);
    // The font URL stands in the text twice, so find gives the first fold and rfind the third.
    const std::size_t expectedStarts[] = {text.find(font), text.find(image), text.rfind(font)};
    const std::size_t expectedLengths[] = {font.size(), image.size() + 1, font.size()};
    for (std::size_t index = 0; index < folds.size(); ++index) {
        const TokenFold& fold = folds[index];
        EXPECT_EQ(fold.token.location, static_cast<std::int64_t>(expectedStarts[index]));
        EXPECT_EQ(fold.token.length, static_cast<std::int64_t>(expectedLengths[index]))
            << "the white space before ')' belongs to an unquoted URL";
        // The shown start, the marker and the hidden rest follow each other without a gap and
        // together cover the token.
        EXPECT_EQ(fold.marker.location, fold.token.location + foldShownUnits);
        EXPECT_EQ(fold.marker.length, foldMarkerUnits);
        EXPECT_EQ(fold.hidden.location, fold.marker.end());
        EXPECT_EQ(fold.hidden.end(), fold.token.end());
    }
}

// The first URL is properly opened but only 322 units long. The second is long enough, but it
// stands in a comment with neither a quote nor url( before it.
TEST(TokenFoldsTest, ShortOrUnopenedURLsStayAsTheyAre) {
    const std::u16string text = u".a{background:url(data:image/png;base64," + payload(300) +
                                u")}\n/* data:" + payload(900) + u" */ .b{content:x}";
    EXPECT_TRUE(tokenFolds(text).empty());
}

// The two emoji take units 46 to 47 and 49 to 50 of the token, each as a surrogate pair. A
// boundary on a low surrogate, 0xDC00 to 0xDFFF, would separate the halves of one character.
TEST(TokenFoldsTest, AnUnclosedURLRunsToTheEndAndNoFoldSplitsASurrogatePair) {
    const std::u16string text =
        u"a{b:url(\"data:text/plain," + payload(30) + u"😀" + payload(1) + u"😀" + payload(700);
    const auto folds = tokenFolds(text);
    ASSERT_EQ(folds.size(), 1u);
    EXPECT_EQ(folds[0].token.end(), static_cast<std::int64_t>(text.size()));
    for (const std::int64_t boundary : {folds[0].marker.location, folds[0].hidden.location}) {
        const char16_t unit = text[static_cast<std::size_t>(boundary)];
        EXPECT_FALSE(unit >= 0xDC00 && unit <= 0xDFFF) << boundary;
    }
}

// The text ends with the closing quote and a brace, so the token must end two units before the
// end; stopping at the escaped quote would end it some 300 units earlier.
TEST(TokenFoldsTest, EscapedQuotesStayInsideAQuotedURL) {
    const std::u16string text = u"a{b:\"data:x," + payload(300) + u"\\\"" + payload(300) + u"\"}";
    const auto folds = tokenFolds(text);
    ASSERT_EQ(folds.size(), 1u);
    EXPECT_EQ(text[static_cast<std::size_t>(folds[0].token.end())], u'"');
    EXPECT_EQ(folds[0].token.end(), static_cast<std::int64_t>(text.size()) - 2);
}

TEST(TokenFoldsTest, TheLongestShownLineLeavesTheHiddenPartsOut) {
    const std::u16string font = u"data:font/woff2;base64," + payload(5000);
    const std::u16string text = u"a{}\r\n@font-face{src:url(" + font + u")}\nshort";
    const auto folds = tokenFolds(text);
    ASSERT_EQ(folds.size(), 1u);
    // Both searches land on the second line, so the difference is its length without the line
    // feed.
    const auto line = static_cast<std::int64_t>(text.find(u"\nshort") - text.find(u"@font"));
    EXPECT_EQ(longestShownLine(text, folds), line - folds[0].hidden.length);
    EXPECT_EQ(longestShownLine(text, {}), line);
}

} // namespace
} // namespace quarnet
