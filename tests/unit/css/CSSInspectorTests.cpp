/*
 * Checks how CSSInspector reads the values of a rule and rewrites a single declaration of it. The
 * cases share one pattern: build an inspector for a text, take a rule from its document by index,
 * then ask for values, editability or a changed text. An edit returns the whole new stylesheet, or
 * nothing where it is refused, so an expected result also proves that the rest of the text stayed
 * as it was. The last test repeats the questions with a reading prepared by the caller and demands
 * the same answers as from scanning.
 */
#include "CSSTestSupport.hpp"
#include "css/CSSInspector.hpp"

#include <gtest/gtest.h>
#include <memory>

namespace quarnet {
namespace {

// Holds three rules as allRules counts them: index 0 is the outer `.pair`, 1 and 2 are the two
// inside the media block, which has no index of its own. The repeated selector and the repeated
// color are deliberate, as the cases must hit the right one of each.
const std::u16string pairSheet =
    u"/* retain comment */\n.pair {color: red !important; color: blue; --Case: future(1;2); "
    u"unknown-prop: future(あ); font-size: 20px;}\n@media (min-width: 1px) { .pair {margin-top: "
    u"2px;} .pair {margin-top: 3px;} }";

// The text with the first occurrence of `from` replaced by `to`.
std::u16string replacedOnce(std::u16string text, std::u16string_view from, std::u16string_view to) {
    const std::size_t at = text.find(from);
    // An ASSERT macro returns without a value and so cannot be used in this function. The miss is
    // recorded as a failure and the text comes back unchanged.
    EXPECT_NE(at, std::u16string::npos);
    if (at != std::u16string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Rules have to come from the inspector's own text, because their ranges only fit that text. An
// index out of range records a failure and gives an empty rule instead of reading past the vector.
CSSRule ruleAt(const CSSInspector& inspector, std::size_t index) {
    const std::vector<CSSRule> rules = inspector.document().allRules();
    EXPECT_LT(index, rules.size());
    return index < rules.size() ? rules[index] : CSSRule{};
}

// In the first rule `red !important` wins over the later `blue`. In the second inspector two
// important values compete and the later one, `2px !IMPORTANT`, beats both the earlier one and the
// plain `3px` after it.
TEST(CSSInspector, ImportantDeclarationIsTheEffectiveValue) {
    const CSSInspector inspector(pairSheet);
    using Values = std::map<std::u16string, std::u16string>;
    EXPECT_EQ(inspector.values(ruleAt(inspector, 0)), (Values{{u"color", u"red !important"},
                                                              {u"--Case", u"future(1;2)"},
                                                              {u"unknown-prop", u"future(あ)"},
                                                              {u"font-size", u"20px"}}));
    // Index 2 is the second `.pair` of the media block, so 2px would mean that equal selectors
    // were mixed up.
    EXPECT_EQ(inspector.values(ruleAt(inspector, 2)), (Values{{u"margin-top", u"3px"}}));
    const CSSInspector later(u"a { top: 1px !important; top: 2px !IMPORTANT; top: 3px }");
    EXPECT_EQ(later.values(ruleAt(later, 0)), (Values{{u"top", u"2px !IMPORTANT"}}));
}

// One edit: setting a property of one rule to a value, where an empty or blank value means
// clearing it.
struct ChangingCase {
    const char* name;
    std::u16string text;
    // Counts the rules in the order of allRules, which tells apart rules with the same selector.
    std::size_t ruleIndex;
    std::u16string property;
    std::u16string value;
    // None: the change is refused.
    std::optional<std::u16string> result;
};

void PrintTo(const ChangingCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ChangingTest : public testing::TestWithParam<ChangingCase> {};

// Compares optionals, so a refusal and an unchanged text are different outcomes: clearing a
// property that is absent returns the text, while clearing one of two duplicates returns nothing.
TEST_P(ChangingTest, RewritesOneDeclarationOrRefuses) {
    const ChangingCase& testCase = GetParam();
    const CSSInspector inspector(testCase.text);
    const CSSRule rule = ruleAt(inspector, testCase.ruleIndex);
    EXPECT_EQ(inspector.changing(testCase.property, testCase.value, rule), testCase.result);
}

// A plain new value takes over the priority of the declaration it replaces, so `teal` over `red
// !important` gives `teal !important`, and the blanks around ` 26px\n` are dropped. An inserted
// declaration follows the indentation of the last one. Where there is none on a line of its own,
// it goes four spaces deeper than the rule: `  a {` with an empty body gives six spaces. Comments
// inside the part to be replaced or removed lead to a refusal, but one before the property does
// not hinder a change of value.
INSTANTIATE_TEST_SUITE_P(
    CSSInspector, ChangingTest,
    testing::Values(
        ChangingCase{"ImportantTargetKeepsItsPriority", pairSheet, 0, u"color", u"teal",
                     replacedOnce(pairSheet, u"color: red !important; color: blue;",
                                  u"color: teal !important; color: blue;")},
        ChangingCase{"OnlyTheValueChanges", pairSheet, 0, u"font-size", u" 26px\n",
                     replacedOnce(pairSheet, u"20px", u"26px")},
        ChangingCase{"SecondDuplicateRuleInMedia", pairSheet, 2, u"margin-top", u"9px",
                     replacedOnce(pairSheet, u"margin-top: 3px;", u"margin-top: 9px;")},
        ChangingCase{"ExplicitPriorityIsKept", pairSheet, 0, u"color", u"teal !IMPORTANT",
                     replacedOnce(pairSheet, u"red !important", u"teal !IMPORTANT")},
        ChangingCase{"ClearingWithADuplicateIsRefused", pairSheet, 0, u"color", u"", std::nullopt},
        ChangingCase{"ClearingRemovesTheDeclarationWithItsLeadingSpace", pairSheet, 0, u"font-size",
                     u"", replacedOnce(pairSheet, u" font-size: 20px;", u"")},
        ChangingCase{"ClearingAMissingPropertyChangesNothing", pairSheet, 0, u"top", u"",
                     pairSheet},
        ChangingCase{"CustomPropertyMatchesInItsOwnCaseOnly", u"a {--Case: 1;}", 0, u"--case", u"2",
                     u"a {--Case: 1; --case: 2;}"},
        ChangingCase{"CustomPropertyInItsCase", u"a {--Case: 1;}", 0, u"--Case", u"2",
                     u"a {--Case: 2;}"},
        ChangingCase{"LastDeclarationWithoutSemicolon", u"a { top: 1px }", 0, u"top", u"2px",
                     u"a { top: 2px }"},
        ChangingCase{"SpacingAroundTheValueStays", u"a {\r\n  top :\u00A0 1px\t ;\r\n}", 0, u"top",
                     u"2px", u"a {\r\n  top :\u00A0 2px\t ;\r\n}"},
        ChangingCase{"SurrogateValue", u"a { content: '😀'; }", 0, u"content", u"'🎉😀'",
                     u"a { content: '🎉😀'; }"},
        ChangingCase{"ValueWithACommentIsRefused", u"a { top: 1px /* note */; }", 0, u"top", u"2px",
                     std::nullopt},
        ChangingCase{"ClearingADeclarationWithACommentIsRefused", u"a { /* x */ top: 1px; }", 0,
                     u"top", u"", std::nullopt},
        ChangingCase{"CommentBeforeThePropertyStaysOnChange", u"a { /* x */ top: 1px; }", 0, u"top",
                     u"2px", u"a { /* x */ top: 2px; }"},
        ChangingCase{"NestedBlockIsNotEditable", u".card { top: 0; &:hover { top: 1px } }", 0,
                     u"top", u"2px", std::nullopt},
        ChangingCase{"StrayWordIsNotEditable", u"a { top: 0; stray }", 0, u"top", u"2px",
                     std::nullopt},
        ChangingCase{"IncompleteTextIsRefused", pairSheet + u"\n.unfinished {color:", 0,
                     u"font-size", u"26px", std::nullopt},
        ChangingCase{"InsertsIntoEmptyBody", u"a {}", 0, u"top", u"0", u"a {top: 0;}"},
        ChangingCase{"InsertsOnOneLineWithSpaces", u"a { color: red }", 0, u"top", u"0",
                     u"a { color: red; top: 0; }"},
        ChangingCase{"InsertsAfterTheLastSemicolon", u"a {color: red;}", 0, u"top", u"0",
                     u"a {color: red; top: 0;}"},
        ChangingCase{"InsertsWithTheIndentationOfTheLastDeclaration",
                     u"a {\n\tcolor: red;\n\t\tleft: 0;\n}", 0, u"top", u"0",
                     u"a {\n\tcolor: red;\n\t\tleft: 0;\n\t\ttop: 0;\n}"},
        ChangingCase{"InsertsWithCarriageReturnLineFeed", u"  a {\r\n    color: red\r\n  }", 0,
                     u"top", u"0", u"  a {\r\n    color: red;\r\n    top: 0;\r\n  }"},
        ChangingCase{"InsertsIntoMultiLineBodyWithoutDeclarations", u"@media x {\n  a {\n  }\n}", 0,
                     u"top", u"0", u"@media x {\n  a {\n      top: 0;\n  }\n}"},
        ChangingCase{"InsertMovesTheClosingBraceToItsOwnLine", u"a {\n  color: red;}", 0, u"top",
                     u"0", u"a {\n  color: red;\n  top: 0;\n}"},
        ChangingCase{"InsertAfterDeclarationOnTheBraceLine", u"a { color: red;\n}", 0, u"top", u"0",
                     u"a { color: red;\n    top: 0;\n}"},
        ChangingCase{"EscapedSemicolonDoesNotEndTheLastDeclaration", u"a { content: \\; }", 0,
                     u"top", u"0", u"a { content: \\;; top: 0; }"},
        ChangingCase{"EmptyValueWithoutTargetReturnsTheText", u"a { color: red }", 0, u"top", u" ",
                     u"a { color: red }"}),
    [](const testing::TestParamInfo<ChangingCase>& info) { return std::string(info.param.name); });

// A rule is a record of ranges taken from one text. Moving its start by one unit imitates a record
// kept from an earlier text; it must be turned away by all three calls rather than be applied to
// the wrong place.
TEST(CSSInspector, StaleRuleIsNeitherEditableNorChanged) {
    const CSSInspector inspector(u".a { top: 0 }");
    CSSRule rule = ruleAt(inspector, 0);
    // Shows first that the untouched record is accepted, so the refusals below come from the shift
    // alone.
    EXPECT_TRUE(inspector.editable(rule));
    rule.whole.location += 1;
    EXPECT_FALSE(inspector.editable(rule));
    EXPECT_EQ(inspector.changing(u"top", u"1px", rule), std::nullopt);
    EXPECT_TRUE(inspector.values(rule).empty());
}

// The body is placed between `.r {` and `}`, and the outcome is whether that rule may be edited.
struct EditableCase {
    std::u16string body;
    bool editable;
};

// One bad segment makes the whole body uneditable. A segment with only a comment is fine, but a
// value that is empty or only a comment is not, nor is a word without a colon. Semicolons inside
// parentheses or strings do not split, so `--x: f(a;b)` is accepted, while braces rule the body
// out even as the value of a custom property.
TEST(CSSInspector, EditableBodiesHoldPlainDeclarationsOnly) {
    const std::vector<EditableCase> cases = {
        {u"", true},
        {u" color: red; /* lone */ ; --x: { a; }; ", false},
        {u" color: red; /* lone */ ; --x: f(a;b); u-p: future(あ) ", true},
        {u" background: url(\"a;b\") ", true},
        {u" color: red; stray ", false},
        {u" color: ; ", false},
        {u" color: /* only */ ; ", false},
        {u" : red ", false},
        {u" a { } ", false},
        {u" @media x { } ", false},
    };
    for (const EditableCase& testCase : cases) {
        const CSSInspector inspector(u".r {" + testCase.body + u"}");
        EXPECT_EQ(inspector.editable(ruleAt(inspector, 0)), testCase.editable)
            << toUtf8(testCase.body);
    }
}

struct CompleteCase {
    std::u16string text;
    bool complete;
};

TEST(CSSInspector, CompletenessNeedsEverythingClosedAndNested) {
    const std::vector<CompleteCase> cases = {
        {pairSheet, true},        {pairSheet + u"\n.unfinished {color:", false},
        {u"a { b: (c] }", false}, {u"a { b: [c) }", false},
        {u"a { b: '(' }", true},  {u"a { b: \"\\\"\" }", true},
        {u"a { b: c \\", false},  {u"a { b: 'c }", false},
        {u"/* open", false},      {u"/*/", false},
        {u"/**/", true},          {u"}", false},
        {u"a { \\} }", true},     {u"", true},
    };
    for (const CompleteCase& testCase : cases) {
        EXPECT_EQ(CSSInspector(testCase.text).isComplete(), testCase.complete)
            << toUtf8(testCase.text);
    }
}

// One unfinished rule at the end blocks the lookup everywhere, even inside the sound rules before
// it.
TEST(CSSInspector, IncompleteTextHasNoRuleAtAnyCaret) {
    const CSSInspector inspector(pairSheet + u"\n.unfinished {color:");
    // The bound is inclusive because a caret can also stand behind the last unit.
    for (std::int64_t caret = 0; caret <= std::ssize(inspector.text()); ++caret) {
        ASSERT_FALSE(inspector.rule({caret, 0})) << caret;
    }
}

// `.a {}` covers units 0 to 4 and `.bb {}` units 5 to 10, so a caret at 5 touches both; the first
// is shorter by one unit and is chosen.
TEST(CSSInspector, RuleAtTheCaretIsTheShortestContainingOne) {
    const std::u16string text = u".a {}.bb {}\n@media x { .c { top: 0 } }";
    const CSSInspector inspector(text);
    // Gives `none` for a missing rule, so that a failed lookup shows up as a plain mismatch and
    // not as access to an empty optional.
    const auto selectorAt = [&](TextRange at) -> std::u16string {
        const std::optional<CSSRule> rule = inspector.rule(at);
        return rule ? rule->selector : u"none";
    };
    EXPECT_EQ(selectorAt({0, 0}), u".a");
    EXPECT_EQ(selectorAt({5, 0}), u".a") << "between adjacent rules the shorter wins";
    EXPECT_EQ(selectorAt({6, 0}), u".bb");
    // The range runs from 2 to 7 and crosses the border at 5, so neither rule contains it whole.
    EXPECT_EQ(selectorAt({2, 5}), u"none") << "a selection across two rules";
    EXPECT_EQ(selectorAt({12, 0}), u"none") << "inside the media prelude";
    EXPECT_EQ(selectorAt({static_cast<std::int64_t>(text.find(u"top")), 3}), u".c");
    // The text ends with the brace of the media block, which lies beyond the end of `.c`.
    EXPECT_EQ(selectorAt({std::ssize(text), 0}), u"none");
    // Both rules are three units long and meet at 3, which leaves only their order to decide.
    const CSSInspector equal(u"a{}b{}");
    EXPECT_EQ(equal.rule({3, 0})->selector, u"a") << "equal lengths: the earlier one";
}

struct ImportantCase {
    std::u16string value;
    bool important;
};

// Spaces are allowed between the mark and the word, the ideographic space U+3000 included, and a
// comment may follow. The word has to match as a whole, and a flag inside a comment has no effect.
TEST(CSSInspector, ImportantFlagIsFoundInAnyCaseAndSpacing) {
    const std::vector<ImportantCase> cases = {
        {u"red !important", true},
        {u"red!IMPORTANT", true},
        {u"red ! \u3000 Important \n", true},
        {u"red !important /* note */", true},
        {u"red /* !important */", false},
        {u"red !importantx", false},
        {u"red important", false},
        {u"!important", true},
        {u"", false},
    };
    for (const ImportantCase& testCase : cases) {
        EXPECT_EQ(CSSInspector::important(testCase.value), testCase.important)
            << toUtf8(testCase.value);
    }
}

// A caller's own reading of the text (as the editor keeps per revision) must change no answer,
// including for records that no longer match the text.
TEST(CSSInspector, AReadingOfTheTextGivesTheSameAnswersAsScanningIt) {
    // The last two texts are incomplete, one with an open rule and one with an open comment, so
    // the refusals are compared as well as the answers.
    const std::vector<std::u16string> texts = {
        pairSheet,
        u"a{}b{}@supports (display: grid) { @media print { .x { top: 0; } } .y{ .z { left: 1px } } "
        u"}",
        u".a { content: \"}\"; /* } */ top: 0 } .b { color: red",
        u"a { color: red; } /* unfinished",
    };
    for (const std::u16string& text : texts) {
        const CSSInspector scanning(text);
        const auto rules =
            std::make_shared<const std::vector<CSSRule>>(CSSDocument(text).allRules());
        // The reading gets only the address of this table, so the table is declared before the
        // inspector that uses it and outlives it.
        const CSSRuleTable table = CSSRuleTable::of(text);
        // Takes completeness from the scanning inspector, as the reading is meant to carry facts
        // worked out beforehand.
        const CSSInspector reading(text, CSSTextReading{scanning.isComplete(), &table});
        ASSERT_EQ(reading.isComplete(), scanning.isComplete()) << toUtf8(text);
        // Tries each position with a caret and with a range of three units; near the end that
        // range reaches past the text, and both inspectors must treat it alike.
        for (std::size_t location = 0; location <= text.size(); ++location) {
            for (const std::int64_t length : {0, 3}) {
                const TextRange at{static_cast<std::int64_t>(location), length};
                ASSERT_EQ(reading.rule(at), scanning.rule(at)) << toUtf8(text) << " @" << location;
            }
        }
        // A copy is extended while the loop walks the original, because appending to the vector
        // being walked would invalidate its iterators. Each genuine rule gets a twin shifted by
        // one unit.
        std::vector<CSSRule> records = *rules;
        for (const CSSRule& rule : *rules) {
            CSSRule stale = rule;
            stale.whole.location += 1;
            records.push_back(stale);
        }
        for (const CSSRule& rule : records) {
            EXPECT_EQ(reading.editable(rule), scanning.editable(rule)) << toUtf8(rule.selector);
            EXPECT_EQ(reading.values(rule), scanning.values(rule)) << toUtf8(rule.selector);
            // Most of these rules have no `top`, so this compares insertions and refusals as well
            // as changed values.
            EXPECT_EQ(reading.changing(u"top", u"2px", rule),
                      scanning.changing(u"top", u"2px", rule))
                << toUtf8(rule.selector);
        }
    }
}

} // namespace
} // namespace quarnet
