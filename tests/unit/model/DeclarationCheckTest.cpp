// The declarations sent to the page's support check, where each is written, and reading the
// page's answer back onto the text.

#include "preview/model/DeclarationCheck.hpp"

#include "css/Utf16.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarnet {
namespace {

// Cuts by UTF-16 offsets first and converts afterwards; offsets applied to the UTF-8 text would
// drift after any non-ASCII character.
std::string written(const std::u16string& text, TextRange span) {
    return toUtf8(std::u16string_view(text).substr(span.location, span.length));
}

TEST(DeclarationCheckTest, SpansRunFromTheNameToTheEndOfTheValue) {
    const std::u16string text =
        u"a { /* x */ color: red ;\r\n  --Gap:4px } @media print { b { c: d } }"
        u" e { f { g: h } } i { j: k !important }";
    const DeclarationsToJudge judged = declarationsToJudge(CSSDocument(text));
    // Names keep their case, as in "--Gap", and "!important" stays part of the value. The
    // declarations inside @media and in the nested rule g are not sent.
    EXPECT_EQ(judged.pairs, R"([["color","red"],["--Gap","4px"],["j","k !important"]])");
    ASSERT_EQ(judged.spans.size(), 3u);
    // The space before the semicolon and the comment before the name lie outside the span.
    EXPECT_EQ(written(text, judged.spans[0]), "color: red");
    EXPECT_EQ(written(text, judged.spans[1]), "--Gap:4px");
    EXPECT_EQ(written(text, judged.spans[2]), "j: k !important");
}

TEST(DeclarationCheckTest, TheAnswerNamesTheRejectedDeclarations) {
    const std::u16string text = u"a { colr: red; width: bogus; color: blue }";
    const DeclarationsToJudge judged = declarationsToJudge(CSSDocument(text));
    // Entries pair a declaration's index with a flag: false when the property name itself is
    // unsupported, true when just the value is. Index 7 is beyond the three declarations, and a
    // string index, a missing flag and a bare number are malformed, so those four are ignored.
    const auto answer =
        nlohmann::json::parse(R"([[0, false], [1, true], [7, true], ["2", true], [2], 5])");
    const auto rejected = unsupportedDeclarations(answer, judged, text);
    ASSERT_EQ(rejected.size(), 2u);
    EXPECT_EQ(rejected[0], (UnsupportedDeclaration{{4, 9}, false}));
    // "a { colr: red; " is 15 units long and "width: bogus" is 12, hence {15, 12}.
    EXPECT_EQ(rejected[1], (UnsupportedDeclaration{{15, 12}, true}));
    // The text may have changed since the question was sent. The first span ends at 13, past the 5
    // units of this text, so it is dropped.
    EXPECT_TRUE(unsupportedDeclarations(answer, judged, u"a { }").empty()) << "the text is shorter";
    EXPECT_TRUE(unsupportedDeclarations(nlohmann::json(3), judged, text).empty());
}

} // namespace
} // namespace quarnet
