/*
 * Checks the brace checker and the automatic pairing of a typed "{" against tables of CSS texts.
 * One parameterized test compares the reported issue with the expected kind and line; the other
 * applies the returned insertion to a copy of the text and compares the outcome and the caret.
 * Offsets count UTF-16 code units, while lines count from 1.
 */
#include "CSSTestSupport.hpp"
#include "css/CSSBraceEditing.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

using CSSBraceEditing::Issue;
using Kind = CSSBraceEditing::Issue::Kind;

struct IssueCase {
    // Becomes the last part of the test's name, so it must be unique within the table and use just
    // letters, digits and underscores.
    const char* name;
    std::u16string text;
    std::optional<Issue> issue;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the type's namespace;
// failures then show the case name instead of a raw dump.
void PrintTo(const IssueCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class BraceIssueTest : public testing::TestWithParam<IssueCase> {};

TEST_P(BraceIssueTest, ReportsTheFirstProblemWithItsLine) {
    EXPECT_EQ(CSSBraceEditing::issue(GetParam().text), GetParam().issue);
}

INSTANTIATE_TEST_SUITE_P(
    CSSBraceEditing, BraceIssueTest,
    testing::Values(
        IssueCase{"SoundDespiteBracesInCommentStringAndParentheses",
                  u"/* } */ @media screen {\n a {content:'{';background:url(item{one)}\n}",
                  std::nullopt},
        IssueCase{"UnclosedAfterComment", u"/* header */\n.marker {\n  color:red;",
                  Issue{Kind::unclosed, 2}},
        IssueCase{"InnermostUnclosedWins", u"a {\n b {\n c {}\n", Issue{Kind::unclosed, 2}},
        IssueCase{"UnexpectedCloseAfterCarriageReturnLineFeed", u".marker {}\r\n}",
                  Issue{Kind::unexpectedClose, 2}},
        IssueCase{"UnexpectedCloseWinsOverUnclosed", u"a {}\n}\n}\nb {",
                  Issue{Kind::unexpectedClose, 2}},
        IssueCase{"LoneCarriageReturnAndFormFeedStartLines", u"a\rb\fc }",
                  Issue{Kind::unexpectedClose, 3}},
        IssueCase{"QuoteEndsAtTheEndOfItsLine", u"a { content: 'open\n}\n}",
                  Issue{Kind::unexpectedClose, 3}},
        IssueCase{"EscapedBraceDoesNotCount", u"a\\{ {}\n\\}", std::nullopt},
        IssueCase{"BracesInBracketsDoNotCount", u"a[x='{'] { b: [ { ] }", std::nullopt},
        IssueCase{"StrayClosersAreClamped", u") ] a { b: ( } ) }", std::nullopt},
        IssueCase{"CommentOpeningStarCannotCloseIt", u"/*/ } */ a {}", std::nullopt},
        IssueCase{"UnclosedCommentHidesTheRest", u"a {} /* }", std::nullopt},
        IssueCase{"SurrogatePairsAreOrdinary", u"😀 {\n😀", Issue{Kind::unclosed, 1}}),
    [](const testing::TestParamInfo<IssueCase>& info) { return std::string(info.param.name); });

struct InsertionCase {
    const char* name;
    std::u16string text;
    TextRange at;
    // Empty: a plain "{" is typed.
    std::u16string result;
    // Absolute offset in the result, not compared when no insertion is expected.
    std::int64_t caret;
};

void PrintTo(const InsertionCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class BraceInsertionTest : public testing::TestWithParam<InsertionCase> {};

TEST_P(BraceInsertionTest, PairsBracesOnlyWhereSafe) {
    const InsertionCase& testCase = GetParam();
    const std::optional<CSSBraceEditing::Insertion> insertion =
        CSSBraceEditing::insertion(testCase.text, testCase.at);
    if (testCase.result.empty()) {
        EXPECT_FALSE(insertion.has_value());
        return;
    }
    ASSERT_TRUE(insertion.has_value());
    std::u16string text = testCase.text;
    // The range can reach past the caret, since the insertion may absorb blanks and a lone closer
    // that follow it.
    text.replace(insertion->range.location, insertion->range.length, insertion->text);
    EXPECT_EQ(text, testCase.result);
    EXPECT_EQ(insertion->caret, testCase.caret);
}

// The caret ends on the indented middle line. In the @media case typing happens at 24; the brace
// and line break bring it to 26 and the four spaces of indentation to 30. The line's own
// indentation is repeated and one unit added, a tab where the line is indented with tabs. The new
// line breaks follow the line's own terminator, or on a last line the one used earlier in the
// text.
INSTANTIATE_TEST_SUITE_P(
    CSSBraceEditing, BraceInsertionTest,
    testing::Values(
        InsertionCase{"AtEndOfText", u"span.marker ", {12, 0}, u"span.marker {\n  \n}", 16},
        InsertionCase{"EmptyText", u"", {0, 0}, u"{\n  \n}", 4},
        InsertionCase{"KeepsTheLinesIndentation",
                      u"@media screen {\n  .card ",
                      {24, 0},
                      u"@media screen {\n  .card {\n    \n  }",
                      30},
        InsertionCase{"ReusesALoneCloser", u".card }", {6, 0}, u".card {\n  \n}", 10},
        InsertionCase{"AbsorbsTrailingSpaceAroundTheCloser",
                      u".card \t} \t\n.x {}",
                      {6, 0},
                      u".card {\n  \n}\n.x {}",
                      10},
        InsertionCase{
            "TabIndentationGivesTabUnit", u"\t.card \n", {7, 0}, u"\t.card {\n\t\t\n\t}\n", 11},
        InsertionCase{
            "UsesTheLinesOwnTerminator", u".a \r\n.b {}", {3, 0}, u".a {\r\n  \r\n}\r\n.b {}", 8},
        InsertionCase{"LastLineUsesCarriageReturnLineFeedWhenTheTextDoes",
                      u"a {}\r\n.b ",
                      {9, 0},
                      u"a {}\r\n.b {\r\n  \r\n}",
                      14},
        InsertionCase{"LineSeparatorEndsALine", u".a\u2028.b ", {6, 0}, u".a\u2028.b {\n  \n}", 10},
        InsertionCase{"IndentationStopsAtTheCaret", u"    ", {2, 0}, u"  {\n    \n  }", 8},
        InsertionCase{"SurrogatesBeforeTheCaret", u"😀 ", {3, 0}, u"😀 {\n  \n}", 7},
        InsertionCase{"InsideComment", u"/* example ", {11, 0}, u"", 0},
        InsertionCase{"InsideString", u".card { content: \"", {18, 0}, u"", 0},
        InsertionCase{"AfterEscape", u".a\\", {3, 0}, u"", 0},
        InsertionCase{"InsideParentheses", u":is(", {4, 0}, u"", 0},
        InsertionCase{"InsideBrackets", u"a[", {2, 0}, u"", 0},
        InsertionCase{"TextFollowsOnTheLine", u".card  x", {6, 0}, u"", 0},
        InsertionCase{"MoreThanACloserFollows", u".card }}", {6, 0}, u"", 0},
        InsertionCase{"SelectionIsReplaced", u".card ", {0, 5}, u"", 0},
        InsertionCase{"BeyondTheEnd", u".card", {6, 0}, u"", 0},
        InsertionCase{"InsideCarriageReturnLineFeed", u".a\r\n", {3, 0}, u"", 0}),
    [](const testing::TestParamInfo<InsertionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
