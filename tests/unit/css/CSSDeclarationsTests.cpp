/*
 * Pins down how declarations are read from a rule body and written back into a stylesheet. The
 * reading tests compare property, value and source range; the lookup test shows which rule is used
 * when several share a selector; the set tests compare the complete text after an edit. A rule
 * obtained from allRules() can be passed as a target to choose it explicitly, and its offsets
 * belong to the text it was read from. Offsets count UTF-16 code units.
 */
#include "CSSTestSupport.hpp"
#include "css/CSSDocument.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

struct ExpectedDeclaration {
    std::u16string property;
    std::u16string value;
    // The exact source the range must cover: leading blanks and comments and the closing semicolon
    // belong to it, though property and value are trimmed.
    std::u16string text;
};

struct DeclarationsCase {
    const char* name;
    std::u16string body;
    std::vector<ExpectedDeclaration> declarations;
};

void PrintTo(const DeclarationsCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class DeclarationsTest : public testing::TestWithParam<DeclarationsCase> {};

TEST_P(DeclarationsTest, ReadsPropertiesValuesAndRanges) {
    const std::u16string& body = GetParam().body;
    const std::vector<CSSDeclaration> found = CSSDocument::declarations(body);
    // Fatal on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(found.size(), GetParam().declarations.size());
    for (std::size_t index = 0; index < found.size(); ++index) {
        const ExpectedDeclaration& expected = GetParam().declarations[index];
        EXPECT_EQ(found[index].property, expected.property);
        EXPECT_EQ(found[index].value, expected.value);
        EXPECT_EQ(slice(body, found[index].range), expected.text);
    }
}

// Semicolons inside strings, brackets, parentheses and comments do not split, so future(1;2) stays
// one value. Names are lowered, also outside ASCII, but custom properties keep their case.
// Segments without a colon give no entry, so consecutive ranges can leave gaps, whereas an empty
// name before a colon does give one. Comments are dropped from names yet kept in values.
INSTANTIATE_TEST_SUITE_P(
    CSSDocument, DeclarationsTest,
    testing::Values(
        DeclarationsCase{"SampleBody",
                         u"color: red !important; color: blue; --Case: future(1;2); unknown-prop: "
                         u"future(あ); font-size: 20px;",
                         {{u"color", u"red !important", u"color: red !important;"},
                          {u"color", u"blue", u" color: blue;"},
                          {u"--Case", u"future(1;2)", u" --Case: future(1;2);"},
                          {u"unknown-prop", u"future(あ)", u" unknown-prop: future(あ);"},
                          {u"font-size", u"20px", u" font-size: 20px;"}}},
        DeclarationsCase{"CapitalsAreLoweredCustomPropertiesKeepCase",
                         u"COLOR: Red; Margin-Top:1px;--Brand-Color: Teal; ÄÖ-Ü: x",
                         {{u"color", u"Red", u"COLOR: Red;"},
                          {u"margin-top", u"1px", u" Margin-Top:1px;"},
                          {u"--Brand-Color", u"Teal", u"--Brand-Color: Teal;"},
                          {u"äö-ü", u"x", u" ÄÖ-Ü: x"}}},
        DeclarationsCase{"SegmentsWithoutColonAreSkipped",
                         u" ;; stray ; /* lone */ ; b: c",
                         {{u"b", u"c", u" b: c"}}},
        DeclarationsCase{"EmptyPropertyIsReturned", u": x;", {{u"", u"x", u": x;"}}},
        DeclarationsCase{"NestedSeparatorsDoNotSplit",
                         u"a: url(x;y:z); b: 'p;q:r'; c: [d;e]; d: \"\\\";\"",
                         {{u"a", u"url(x;y:z)", u"a: url(x;y:z);"},
                          {u"b", u"'p;q:r'", u" b: 'p;q:r';"},
                          {u"c", u"[d;e]", u" c: [d;e];"},
                          {u"d", u"\"\\\";\"", u" d: \"\\\";\""}}},
        DeclarationsCase{
            "CommentsStayInValuesAndLeaveNames",
            u"/* c: d; */ e: f /* g */; h /* i */ : j",
            {{u"e", u"f /* g */", u"/* c: d; */ e: f /* g */;"}, {u"h", u"j", u" h /* i */ : j"}}},
        DeclarationsCase{
            "FirstColonSplitsTheRestStaysInTheValue",
            u"background: url(a:b) no-repeat; grid-area: a : b",
            {{u"background", u"url(a:b) no-repeat", u"background: url(a:b) no-repeat;"},
             {u"grid-area", u"a : b", u" grid-area: a : b"}}},
        DeclarationsCase{"ValuesAreTrimmedOfUnicodeSpaceAndLineBreaks",
                         u"x:\u3000 1\r\n;\n  y:\u00A02\u2029",
                         {{u"x", u"1", u"x:\u3000 1\r\n;"}, {u"y", u"2", u"\n  y:\u00A02\u2029"}}},
        DeclarationsCase{"SurrogatePairsCountTwice",
                         u"content: '😀'; b: 😀",
                         {{u"content", u"'😀'", u"content: '😀';"}, {u"b", u"😀", u" b: 😀"}}},
        DeclarationsCase{"EmptyBody", u"", {}}),
    [](const testing::TestParamInfo<DeclarationsCase>& info) {
        return std::string(info.param.name);
    });

TEST(CSSDocumentDeclarations, RangesAreRelativeToTheBody) {
    const std::vector<CSSDeclaration> found = CSSDocument::declarations(u" a: 😀; b: c");
    ASSERT_EQ(found.size(), 2u);
    // Space, letter, colon and space take 4 units, the emoji 2 and the semicolon 1, which gives 7;
    // the second range starts right there, with its leading space.
    EXPECT_EQ(found[0].range, (TextRange{0, 7}));
    EXPECT_EQ(found[1].range, (TextRange{7, 5}));
}

TEST(CSSDocumentDeclarations, ForSelectorUsesTheLastTopLevelRuleWithThatExactSelector) {
    const CSSDocument document(u".a { color: red; top: 1px } .a { color: blue; color: green } "
                               u"@media x { .a { color: teal } } .a, .b { left: 0 }");
    using Values = std::map<std::u16string, std::u16string>;
    // The last top-level rule is used alone, not merged with earlier ones: top from the first .a
    // is absent, and within the last one green overrides blue. The later .a inside @media is
    // passed over.
    EXPECT_EQ(document.declarations(u".a", nullptr), (Values{{u"color", u"green"}}));
    EXPECT_EQ(document.declarations(u".a, .b", nullptr), (Values{{u"left", u"0"}}));
    EXPECT_EQ(document.declarations(u".a,.b", nullptr), Values{}) << "no canonical form";
    EXPECT_EQ(document.declarations(u".missing", nullptr), Values{});
    const std::vector<CSSRule> all = document.allRules();
    // The @media block is not listed itself, but the rule in it is, at index 2 in text order.
    ASSERT_EQ(all.size(), 4u);
    // With a target the selector argument plays no part, and a nested rule can be read as well.
    EXPECT_EQ(document.declarations(u"ignored", &all[0]),
              (Values{{u"color", u"red"}, {u"top", u"1px"}}));
    EXPECT_EQ(document.declarations(u".a", &all[2]), (Values{{u"color", u"teal"}}));
}

struct SetCase {
    const char* name;
    std::u16string text;
    std::u16string property;
    // An empty value asks for removal of the property.
    std::u16string value;
    std::u16string selector;
    // The complete text afterwards, so changes outside the edited rule show up too.
    std::u16string result;
};

void PrintTo(const SetCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class SetTest : public testing::TestWithParam<SetCase> {};

TEST_P(SetTest, RewritesTheRuleOrAppendsOne) {
    CSSDocument document(GetParam().text);
    document.set(GetParam().property, GetParam().value, GetParam().selector);
    EXPECT_EQ(document.text, GetParam().result);
}

// A rewritten rule gets its remaining declarations trimmed, one per line and unindented, then the
// new one indented by four spaces; setting color in "color: red; top: 0;" therefore puts top first
// and color last. A missing rule is appended at the top level, after a line break if the text does
// not end in one, using the text's own kind of break. In the escaped case "\;" is part of the
// value, so a real semicolon is added before the next declaration.
INSTANTIATE_TEST_SUITE_P(
    CSSDocument, SetTest,
    testing::Values(
        SetCase{"AppendsToEmptyText", u"", u"font-size", u"48px", u"#hero",
                u"#hero {\n    font-size: 48px;\n}\n"},
        SetCase{"AppendsAfterALineBreakOfItsOwn", u"a {}", u"top", u"0", u"#n",
                u"a {}\n#n {\n    top: 0;\n}\n"},
        SetCase{"AppendsWithTheTextsLineBreak", u"a {}\r\nb {}\r\n", u"top", u"0", u"#n",
                u"a {}\r\nb {}\r\n#n {\r\n    top: 0;\r\n}\r\n"},
        SetCase{"AppendsWithAParagraphSeparator", u"a {}\u2029b {}", u"top", u"0", u"#n",
                u"a {}\u2029b {}\u2029#n {\u2029    top: 0;\u2029}\u2029"},
        SetCase{"RuleOnlyInsideMediaIsInvisible", u"@media x { #a { color: red; } }", u"color",
                u"blue", u"#a", u"@media x { #a { color: red; } }\n#a {\n    color: blue;\n}\n"},
        SetCase{"ReplacesAndTrimsEarlierDeclarations", u"#a {\n  color: red;\n  top: 0;\n}",
                u"color", u"blue", u"#a", u"#a {\ntop: 0;\n    color: blue;\n}"},
        SetCase{"LastRuleWithTheSelectorWins", u"#a { top: 0 }\n#a { left: 0 }", u"top", u"1px",
                u"#a", u"#a { top: 0 }\n#a {\nleft: 0;\n    top: 1px;\n}"},
        SetCase{"EndsAnUnterminatedLastDeclarationFirst", u"#a { left: 0 /* c */ }", u"top", u"1px",
                u"#a", u"#a {\nleft: 0 /* c */;\n    top: 1px;\n}"},
        SetCase{"EscapedSemicolonDoesNotEndTheLastDeclaration", u"#a { content: \\; }", u"top",
                u"1px", u"#a", u"#a {\ncontent: \\;;\n    top: 1px;\n}"},
        SetCase{"RemovesEveryDeclarationOfTheProperty", u"#a { color: red; top: 0; color: blue; }",
                u"color", u"", u"#a", u"#a {\n top: 0; }"},
        SetCase{"EmptyValueWithoutRuleChangesNothing", u"#b { top: 0 }", u"top", u"", u"#a",
                u"#b { top: 0 }"},
        SetCase{"EmptySelectorChangesNothing", u"#a { top: 0 }", u"top", u"1px", u"",
                u"#a { top: 0 }"},
        SetCase{"SameSingleValueChangesNothing", u"#a { top: 0 }", u"top", u"0", u"#a",
                u"#a { top: 0 }"},
        SetCase{"PropertyIsComparedExactly", u"#a { --X: 1; --x: 2 }", u"--x", u"3", u"#a",
                u"#a {\n--X: 1;\n    --x: 3;\n}"}),
    [](const testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST(CSSDocumentSet, RepeatedSettingKeepsOneDeclaration) {
    CSSDocument document;
    document.set(u"font-size", u"48px", u"#hero");
    const std::u16string once = document.text;
    document.set(u"font-size", u"48px", u"#hero");
    EXPECT_EQ(document.text, once);
    // Each size replaces the previous one, so the text must not grow with the number of edits.
    for (int size = 1; size <= 20; ++size) {
        document.set(u"font-size", toUtf16(std::to_string(size) + "px"), u"#hero");
    }
    EXPECT_EQ(document.text, u"#hero {\n    font-size: 20px;\n}\n");
    EXPECT_EQ(document.declarations(u"#hero", nullptr).size(), 1u);
}

TEST(CSSDocumentSet, TargetChoosesOneOfTheDuplicates) {
    CSSDocument document(u"@media x { .a { top: 0 } .a { top: 1px } }");
    const std::vector<CSSRule> rules = document.allRules();
    ASSERT_EQ(rules.size(), 2u);
    // Both rules are nested, so without the target the selector would match neither and a new
    // top-level rule would be appended.
    document.set(u"top", u"2px", u".a", &rules[0]);
    EXPECT_EQ(document.text, u"@media x { .a {\n    top: 2px;\n} .a { top: 1px } }");
}

TEST(CSSDocumentSet, TargetFromAnotherTextChangesNothing) {
    CSSDocument document(u".a { top: 0 }");
    CSSRule stale;
    stale.selector = u".a";
    // The text has 13 units, so a body at 40 lies outside it. The selector does match, yet set()
    // must neither write through these offsets nor fall back to the rule that is there.
    stale.body = {40, 5};
    stale.whole = {30, 16};
    document.set(u"top", u"1px", u".a", &stale);
    EXPECT_EQ(document.text, u".a { top: 0 }");
}

} // namespace
} // namespace quarnet
