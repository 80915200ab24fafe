/*
 * Checks how CSSDocument reads a stylesheet: which style rules it finds, where their ranges lie,
 * and how its text helpers treat comments, quotes, escapes and brackets. Bigger groups of cases
 * run as parameterized suites over a named case struct, small ones as loops over a local table.
 * Typically a test builds a document from the case text, takes rule records from allRules() and
 * hands one back to editingRange() or selectorLine(). Ranges count UTF-16 units from the start of
 * the document.
 */
#include "CSSTestSupport.hpp"
#include "css/CSSDocument.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

// The sample stylesheet most of the model's behaviour is described with.
const std::u16string pairSheet =
    u"/* retain comment */\n.pair {color: red !important; color: blue; --Case: future(1;2); "
    u"unknown-prop: future(あ); font-size: 20px;}\n@media (min-width: 1px) { .pair {margin-top: "
    u"2px;} .pair {margin-top: 3px;} }";

// One rule as the scan should report it. The ranges are given as the text they cover, so a case
// needs no counted offsets.
struct ExpectedRule {
    std::u16string selector;
    // Preludes of the enclosing grouping blocks, outermost first; empty for a top-level rule.
    std::vector<std::u16string> context;
    // Starts right after the previous rule, statement or opening brace, so spacing and comments in
    // front of the selector belong to it. Ends with the closing brace.
    std::u16string whole;
    std::u16string body;
};

struct RulesCase {
    // Becomes the last part of the test name, so it has to be unique in its suite and free of
    // spaces and punctuation.
    const char* name;
    std::u16string text;
    std::vector<ExpectedRule> allRules;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name;
// without it the struct would appear as a dump of its bytes.
void PrintTo(const RulesCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RulesTest : public testing::TestWithParam<RulesCase> {};

TEST_P(RulesTest, FindsRulesWithTheirContextInDocumentOrder) {
    const RulesCase& testCase = GetParam();
    const CSSDocument document(testCase.text);
    const std::vector<CSSRule> all = document.allRules();
    // Has to be fatal, because the loop below uses one index for both lists.
    ASSERT_EQ(all.size(), testCase.allRules.size());
    std::vector<CSSRule> expectedTopLevel;
    for (std::size_t index = 0; index < all.size(); ++index) {
        const ExpectedRule& expected = testCase.allRules[index];
        SCOPED_TRACE(toUtf8(expected.selector));
        EXPECT_EQ(all[index].selector, expected.selector);
        EXPECT_EQ(all[index].context, expected.context);
        EXPECT_EQ(slice(document.text, all[index].whole), expected.whole);
        // Rule equality leaves body out, so the list comparison at the end would not notice a
        // wrong one.
        EXPECT_EQ(slice(document.text, all[index].body), expected.body);
        EXPECT_EQ(all[index].body.end() + 1, all[index].whole.end());
        if (expected.context.empty()) {
            expectedTopLevel.push_back(all[index]);
        }
    }
    EXPECT_EQ(document.rules(), expectedTopLevel);
}

// The cases settle what counts as structure. Braces in comments, strings, parentheses or escapes
// do not. Grouping blocks are entered by a case-sensitive prefix, so @mediafoo is entered and
// @MEDIA is skipped; @font-face, @keyframes and @page are skipped with their contents. Blocks
// nested in a style rule stay part of its body. In `.a{} } .b{} .c{}` the stray brace hides .b and
// .c. Removing a comment keeps the spaces on both sides, hence `.a  .b` with two.
INSTANTIATE_TEST_SUITE_P(
    CSSDocument, RulesTest,
    testing::Values(
        RulesCase{"SampleSheet",
                  pairSheet,
                  {{u".pair",
                    {},
                    u"/* retain comment */\n.pair {color: red !important; color: blue; --Case: "
                    u"future(1;2); unknown-prop: future(あ); font-size: 20px;}",
                    u"color: red !important; color: blue; --Case: future(1;2); unknown-prop: "
                    u"future(あ); font-size: 20px;"},
                   {u".pair",
                    {u"@media (min-width: 1px)"},
                    u" .pair {margin-top: 2px;}",
                    u"margin-top: 2px;"},
                   {u".pair",
                    {u"@media (min-width: 1px)"},
                    u" .pair {margin-top: 3px;}",
                    u"margin-top: 3px;"}}},
        RulesCase{"BracesInCommentsStringsAndParenthesesDoNotCount",
                  u"/* } */ @media screen {\n a {content:'{';background:url(item{one)}\n}",
                  {{u"a",
                    {u"@media screen"},
                    u"\n a {content:'{';background:url(item{one)}",
                    u"content:'{';background:url(item{one)"}}},
        RulesCase{"UnfinishedLastBlockAddsNoRule",
                  u".a {color: red}\n.unfinished {color:",
                  {{u".a", {}, u".a {color: red}", u"color: red"}}},
        RulesCase{
            "NestedGroupingBlocksStackTheirPreludes",
            u"@media screen { @supports (display: grid) { .g { x: y } } .m {} } .t {}",
            {{u".g", {u"@media screen", u"@supports (display: grid)"}, u" .g { x: y }", u" x: y "},
             {u".m", {u"@media screen"}, u" .m {}", u""},
             {u".t", {}, u" .t {}", u""}}},
        RulesCase{"OtherAtRuleBlocksAreSkippedWithTheirContents",
                  u"@font-face { font-family: X; } @keyframes k { from { top: 0 } to { top: 1px } "
                  u"} @page { margin: 0 } .after { a: b }",
                  {{u".after", {}, u" .after { a: b }", u" a: b "}}},
        RulesCase{"StatementAtRulesEndAtTheirSemicolon",
                  u"@import url(a.css);\n@charset \"x\";\n@layer base, components;\n.b{}",
                  {{u".b", {}, u"\n.b{}", u""}}},
        RulesCase{"LayerBlockIsEntered",
                  u"@layer base { .x{} }",
                  {{u".x", {u"@layer base"}, u" .x{}", u""}}},
        RulesCase{
            "GroupingPrefixesAreCaseSensitivePrefixes",
            u"@MEDIA print { .hidden {} } @mediafoo { .entered {} } @container card (min-width: "
            u"1px) { .c {} } @scope (.a) { .s {} } @starting-style { .st {} } @document "
            u"url(x) { .d {} }",
            {{u".entered", {u"@mediafoo"}, u" .entered {}", u""},
             {u".c", {u"@container card (min-width: 1px)"}, u" .c {}", u""},
             {u".s", {u"@scope (.a)"}, u" .s {}", u""},
             {u".st", {u"@starting-style"}, u" .st {}", u""},
             {u".d", {u"@document url(x)"}, u" .d {}", u""}}},
        RulesCase{
            "StrayClosingBraceHidesLaterRules", u".a{} } .b{} .c{}", {{u".a", {}, u".a{}", u""}}},
        RulesCase{"NestedStyleRulesStayInTheirParentBody",
                  u".card { color: red; &:hover { color: blue } @media (x) { .y {} } }",
                  {{u".card",
                    {},
                    u".card { color: red; &:hover { color: blue } @media (x) { .y {} } }",
                    u" color: red; &:hover { color: blue } @media (x) { .y {} } "}}},
        RulesCase{"UnclosedGroupingBlockHidesItsRules",
                  u".a{} @media x { .b{} .c{}",
                  {{u".a", {}, u".a{}", u""}}},
        RulesCase{"EmptyPreludeIsNoRule", u"{ a: b } .c { }", {{u".c", {}, u" .c { }", u" "}}},
        RulesCase{"CommentsLeaveTheSelectorTrimmed",
                  u"/* lead */ .a /* mid */ .b\u3000{ } \u00A0.c\u2028{}",
                  {{u".a  .b", {}, u"/* lead */ .a /* mid */ .b\u3000{ }", u" "},
                   {u".c", {}, u" \u00A0.c\u2028{}", u""}}},
        RulesCase{"EscapedAndQuotedBracesBelongToTheSelector",
                  u".a\\{ { content: \"}\" } .b[data-x=\"{\"] { }",
                  {{u".a\\{", {}, u".a\\{ { content: \"}\" }", u" content: \"}\" "},
                   {u".b[data-x=\"{\"]", {}, u" .b[data-x=\"{\"] { }", u" "}}},
        RulesCase{"OpenCommentHidesTheRest", u".a{} /* open .b{}", {{u".a", {}, u".a{}", u""}}}),
    [](const testing::TestParamInfo<RulesCase>& info) { return std::string(info.param.name); });

// Each emoji takes two units, so the first rule fills 0 to 3 and the line break 4 and 5. The
// second selector starts at 6, its `{` is at 11 and its `}` at 19, which gives body {12, 7} and
// whole {4, 16}. The editing range drops the line break and keeps the end at 20.
TEST(CSSDocumentRules, PositionsCountUtf16Units) {
    const CSSDocument document(u"😀{}\r\n.é😀 { x: 😀 }");
    const std::vector<CSSRule> rules = document.allRules();
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[0].selector, u"😀");
    EXPECT_EQ(rules[0].whole, (TextRange{0, 4}));
    EXPECT_EQ(rules[0].body, (TextRange{3, 0}));
    EXPECT_EQ(rules[1].selector, u".é😀");
    EXPECT_EQ(rules[1].whole, (TextRange{4, 16}));
    EXPECT_EQ(rules[1].body, (TextRange{12, 7}));
    EXPECT_EQ(document.editingRange(rules[1]), (TextRange{6, 14}));
    EXPECT_EQ(document.selectorLine(rules[1]), 2);
}

TEST(CSSDocumentRules, SameRuleComparesWholeSelectorAndContext) {
    const std::vector<CSSRule> rules = CSSDocument(pairSheet).allRules();
    ASSERT_EQ(rules.size(), 3u);
    EXPECT_NE(rules[1], rules[2]) << "duplicates differ by their ranges";
    CSSRule moved = rules[1];
    // Equality covers selector, whole and context. A different body alone leaves two records
    // equal.
    moved.body = {0, 0};
    EXPECT_EQ(moved, rules[1]) << "the body follows from the other fields";
    moved.context.clear();
    EXPECT_NE(moved, rules[1]);
}

struct EditingCase {
    const char* name;
    std::u16string text;
    std::size_t ruleIndex;
    std::u16string editing;
};

void PrintTo(const EditingCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class EditingRangeTest : public testing::TestWithParam<EditingCase> {};

TEST_P(EditingRangeTest, StartsAtTheSelector) {
    const CSSDocument document(GetParam().text);
    const std::vector<CSSRule> rules = document.allRules();
    ASSERT_LT(GetParam().ruleIndex, rules.size());
    EXPECT_EQ(slice(document.text, document.editingRange(rules[GetParam().ruleIndex])),
              GetParam().editing);
}

INSTANTIATE_TEST_SUITE_P(
    CSSDocument, EditingRangeTest,
    testing::Values(
        EditingCase{"SkipsLeadingComment", pairSheet, 0,
                    u".pair {color: red !important; color: blue; --Case: future(1;2); "
                    u"unknown-prop: future(あ); font-size: 20px;}"},
        EditingCase{"SkipsSpacingOfAFollowingRule", u".x{}\r\n\t\f .a{}", 1, u".a{}"},
        EditingCase{"SkipsByteOrderMarkAtStart", u"\uFEFF/**/.a{}", 0, u".a{}"},
        EditingCase{"ByteOrderMarkElsewhereStops", u" \uFEFF.a{}", 0, u"\uFEFF.a{}"},
        EditingCase{"VerticalTabStops", u"\v.a{}", 0, u"\v.a{}"},
        EditingCase{"CommentCloseSearchStartsAfterItsOpening", u"/*/ x */.a{}", 0, u".a{}"},
        EditingCase{"CommentInsideSelectorStaysInRange", u" .a/* x */.b{}", 0, u".a/* x */.b{}"}),
    [](const testing::TestParamInfo<EditingCase>& info) { return std::string(info.param.name); });

TEST(CSSDocumentRules, EditingRangeOfARecordWithAnUnclosedCommentIsWhole) {
    // The scan itself never yields such a rule; a record from elsewhere may point there.
    const CSSDocument document(u"/* open .a{}");
    CSSRule rule;
    rule.selector = u".a";
    // The text has 12 units with `{` at 10 and `}` at 11, so the ranges fit the braces although
    // both lie in an open comment.
    rule.whole = {0, 12};
    rule.body = {11, 0};
    // The comment has no end, so there is no selector start to move to and the range falls back to
    // whole.
    EXPECT_EQ(document.editingRange(rule), rule.whole);
}

struct LineCase {
    const char* name;
    std::u16string text;
    std::int64_t line;
};

void PrintTo(const LineCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class SelectorLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SelectorLineTest, CountsLineFeedsAndCarriageReturns) {
    const CSSDocument document(GetParam().text);
    const std::vector<CSSRule> rules = document.allRules();
    ASSERT_FALSE(rules.empty());
    EXPECT_EQ(document.selectorLine(rules.back()), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    CSSDocument, SelectorLineTest,
    testing::Values(LineCase{"SampleSheetFirstRule", u"/* retain comment */\n.pair {}", 2},
                    LineCase{"CarriageReturnLineFeedCountsOnce", u"a{}\r\n\r\nb{}", 3},
                    LineCase{"LoneCarriageReturnsCount", u"a{}\r\rb{}", 3},
                    LineCase{"LineBreaksInsideLeadingCommentCount", u"a{}/*\n\n*/ b{}", 3},
                    LineCase{"OtherSeparatorsDoNot", u"/*\u2028\u0085\f\v*/b{}", 1}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

struct BraceErrorCase {
    std::u16string text;
    bool error;
};

TEST(CSSDocumentRules, BraceErrorCountsOnlyStructuralBraces) {
    // Equal numbers are not enough: `}{` is an error because the closing brace comes first. Braces
    // that are escaped or inside brackets are ignored, as in `a{ [}] }`. A stray `)` or an open
    // `(` is an error as well, since the brace after it no longer stands at bracket depth zero.
    const std::vector<BraceErrorCase> cases = {
        {pairSheet, false},
        {u"/* } */ @media screen {\n a {content:'{';background:url(item{one)}\n}", false},
        {pairSheet + u"\n.unfinished {color:", true},
        {u".a{}}", true},
        {u"}{", true},
        {u"a{ b{} }", false},
        {u"a{ \\} }", false},
        {u"a{ [}] }", false},
        {u"a{ x: ) }", true},
        {u"a{ x: ( }", true},
        {u"'", false},
    };
    for (const BraceErrorCase& testCase : cases) {
        EXPECT_EQ(CSSDocument(testCase.text).braceError(), testCase.error) << toUtf8(testCase.text);
    }
}

struct DelimiterCase {
    std::u16string text;
    // A set of single units, each looked for on its own, not a string to match.
    std::u16string targets;
    std::vector<std::int64_t> positions;
};

TEST(CSSDocumentRules, DelimitersSkipCommentsQuotesEscapesAndBrackets) {
    // Targets count at bracket depth exactly zero, and a stray closer makes the depth negative. In
    // `)(;);` it goes to -1 and back to 0, so the semicolon at 2 counts; the next `)` makes it -1
    // again and the one at 4 does not. Quotes, brackets and backslashes are not reported even when
    // asked for.
    const std::vector<DelimiterCase> cases = {
        {u"a;b;", u";", {1, 3}},
        {u"/*;*/;", u";", {5}},
        {u"/*/;*/;", u";", {6}},
        {u"'a;'\";\";", u";", {7}},
        {u"'a\\';';", u";", {6}},
        {u"\\;;", u";", {2}},
        {u"(;);[;];", u";", {3, 7}},
        {u"([;]);", u";", {5}},
        {u")(;);", u";", {2}},
        {u"]];[;", u";", {}},
        {u"/* open ;", u";", {}},
        {u"' open ;", u";", {}},
        {u"a/b;*", u"/;*", {1, 3, 4}},
        {u"a(b)[c]\"d\"", u"()[]\"\\", {}},
        {u"あ;'あ'あ", u"あ", {0, 5}},
        {u"😀;😀{", u";{", {2, 5}},
        {u"", u";", {}},
    };
    for (const DelimiterCase& testCase : cases) {
        EXPECT_EQ(CSSDocument::delimiters(testCase.text, testCase.targets), testCase.positions)
            << toUtf8(testCase.text);
    }
}

struct TextCase {
    std::u16string input;
    std::u16string output;
};

TEST(CSSDocumentRules, StripCommentsRemovesEachCommentAndTrims) {
    const std::vector<TextCase> cases = {
        {u"  /* a */ x /* b */ ", u"x"},
        {u"a/**/b", u"ab"},
        {u"a /* open", u"a /* open"},
        {u"/*/ x */y", u"y"},
        {u"a/* 1 */b/* open", u"ab/* open"},
        {u"'/* in a string */'", u"''"},
        {u"\u3000x\u2028", u"x"},
        {u"\u0085\u00A0x\u202F\u205F\u1680\u2000\u200A\v\f", u"x"},
        {u"\u200Bx", u"\u200Bx"},
        {u"/* only */", u""},
    };
    for (const TextCase& testCase : cases) {
        EXPECT_EQ(CSSDocument::stripComments(testCase.input), testCase.output)
            << toUtf8(testCase.input);
    }
}

TEST(CSSDocumentRules, CanonicalFormIgnoresSpacingAroundPunctuation) {
    // Spacing disappears next to `>`, `<`, `,`, `:`, `=` and parentheses; elsewhere a run of it
    // becomes one space. `~` and `+` keep a space on each side.
    const std::vector<TextCase> cases = {
        {u"  a   >  b ,c  ", u"a>b,c"},
        {u"a\tb\n\r\nc", u"a b c"},
        {u":is( .a , .b )", u":is(.a,.b)"},
        {u"@media (min-width : 1px) and (max-width:2px)",
         u"@media(min-width:1px)and(max-width:2px)"},
        {u"a ~ b + c", u"a ~ b + c"},
        {u"[x = y] < z", u"[x=y]<z"},
        {u"a\u3000\u00A0b", u"a b"},
        {u"a , , b", u"a,,b"},
        {u"", u""},
    };
    for (const TextCase& testCase : cases) {
        EXPECT_EQ(CSSDocument::canonical(testCase.input), testCase.output)
            << toUtf8(testCase.input);
    }
    EXPECT_EQ(CSSDocument::canonical(u".nav > li:hover , .x"),
              CSSDocument::canonical(u".nav>li:hover,.x"));
}

} // namespace
} // namespace quarnet
