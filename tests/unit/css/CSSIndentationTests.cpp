// The indentation of a new line: the broken line's own, a level deeper after an opening brace.

#include "CSSTestSupport.hpp"
#include "css/CSSIndentation.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

// The unit is read from the text's indented lines, whatever its line breaks. Where no line is
// indented, or the text is empty, it falls back to two spaces.
TEST(CSSIndentationTest, TheUnitIsTheTextsOwn) {
    EXPECT_EQ(toUtf8(CSSIndentation::unit(u"a {\n    b: c;\n}")), "    ");
    EXPECT_EQ(toUtf8(CSSIndentation::unit(u"a {\n\tb: c;\n}")), "\t");
    EXPECT_EQ(toUtf8(CSSIndentation::unit(u"a {\r\n  b: c;\r\n}")), "  ");
    EXPECT_EQ(toUtf8(CSSIndentation::unit(u"a {\n   \n b: c; }")), " ")
        << "blank lines do not count";
    EXPECT_EQ(toUtf8(CSSIndentation::unit(u"a { b: c; }")), "  ");
    EXPECT_EQ(toUtf8(CSSIndentation::unit(u"")), "  ");
}

// The line that is broken and the indentation expected for the one after it.
struct BreakCase {
    const char* name;
    std::u16string line;
    std::string indentation;
};

void PrintTo(const BreakCase& example, std::ostream* out) {
    *out << example.name;
}

class AfterBreakTest : public testing::TestWithParam<BreakCase> {};

// The unit is fixed at two spaces here, so the cases depend on the line alone.
TEST_P(AfterBreakTest, KeepsTheLinesIndentationAndGoesDeeperAfterABrace) {
    EXPECT_EQ(toUtf8(CSSIndentation::afterBreak(GetParam().line, u"  ")), GetParam().indentation);
}

// Blanks behind a brace do not hide it: `a {  ` has no indentation of its own and gives one unit.
// `  a {` gives its own two spaces plus two, while a closing brace or a blank line just keeps what
// the line has.
INSTANTIATE_TEST_SUITE_P(CSSIndentation, AfterBreakTest,
                         testing::Values(BreakCase{"TopLevel", u"a { b: c; }", ""},
                                         BreakCase{"Declaration", u"    color: red;", "    "},
                                         BreakCase{"AfterABrace", u"  a {", "    "},
                                         BreakCase{"AfterABraceAndBlanks", u"a {  ", "  "},
                                         BreakCase{"TabIndented", u"\tb: c;", "\t"},
                                         BreakCase{"BlankLine", u"    ", "    "},
                                         BreakCase{"AfterAClosingBrace", u"  }", "  "}),
                         [](const testing::TestParamInfo<BreakCase>& info) {
                             return info.param.name;
                         });

} // namespace
} // namespace quarnet
