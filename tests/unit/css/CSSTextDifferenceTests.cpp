// The change a page is sent: the splices always rebuild the later text, and a change is offered
// as declaration blocks only where nothing else changed and the parser reads those blocks as
// the scan does.

#include "CSSTestSupport.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSTextDifference.hpp"

#include <gtest/gtest.h>
#include <random>

namespace quarnet {
namespace {

// Scans both texts afresh for their rule tables, so a case supplies nothing but the two texts.
CSSTextDifference differenceOf(std::u16string_view earlier, std::u16string_view later) {
    return difference(earlier, CSSRuleTable::of(earlier), later, CSSRuleTable::of(later));
}

// An empty list of rules and no list are different answers: Equal expects Rules{}, a
// declarations-only change with nothing to send, while SelectorChanged expects nullopt.
struct DifferenceCase {
    const char* name;
    std::u16string earlier;
    std::u16string later;
    // The rules whose bodies are sent; none: the change is not one of declarations only.
    std::optional<std::vector<std::size_t>> rules;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DifferenceCase; a failure then shows the case's name instead of raw bytes.
void PrintTo(const DifferenceCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class DifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(DifferenceTest, SplicesRebuildTheLaterTextAndNameTheChangedRules) {
    const DifferenceCase& given = GetParam();
    const CSSTextDifference found = differenceOf(given.earlier, given.later);
    // This must hold for a refused change too: without a list of rules the splices still have to
    // turn the earlier text into the later one.
    EXPECT_EQ(spliced(given.earlier, found.splices), given.later);
    EXPECT_EQ(found.rules, given.rules);
    if (found.rules) {
        const auto rules = CSSDocument(given.earlier).allRules();
        // The two lists run in parallel, one splice for each changed rule. A mismatch has to stop
        // the test here, as the loop indexes the rules by splice.
        ASSERT_EQ(found.rules->size(), found.splices.size());
        for (std::size_t index = 0; index < found.splices.size(); ++index) {
            // The splice covers the rule's whole body in the earlier text, not just the characters
            // that differ: for red to blue it replaces all of " color: red; ".
            EXPECT_EQ(found.splices[index].replaced, rules[(*found.rules)[index]].body);
        }
    }
}

using Rules = std::vector<std::size_t>;

// The cases number the style rules in text order, nested ones included: a is 0, b is 1, c is 2 and
// d is 3. The @media and @font-face rules take no number themselves.
const char16_t* const sheet = u"/* top */ a { color: red; }\n"
                              u"@media (min-width: 1px) { b { margin: 0 } c { padding: 1px } }\n"
                              u"@font-face { font-family: x; }\n"
                              u"d { width: 1px }\n";

// Changes the first occurrence only, so a case must pick text whose first match is the intended
// one: "1px)" hits the media query and "top" the comment. The text looked for must be present,
// since replace throws when given npos.
std::u16string replaced(std::u16string text, std::u16string_view from, std::u16string_view to) {
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A body may change, grow or become empty and still be offered, but an edit outside the numbered
// bodies is refused, even one in a comment or in @font-face. The same goes for a body that would
// no longer read as plain declarations, such as one with a nested block, a broken string or a
// stray bracket.
INSTANTIATE_TEST_SUITE_P(
    Changes, DifferenceTest,
    ::testing::Values(
        DifferenceCase{"Equal", sheet, sheet, Rules{}},
        DifferenceCase{"OneValue", sheet, replaced(sheet, u"red", u"blue"), Rules{0}},
        DifferenceCase{"DeclarationAdded", sheet,
                       replaced(sheet, u"color: red; ", u"color: red; top: 0 !important; "),
                       Rules{0}},
        DifferenceCase{"InsideMediaBlock", sheet, replaced(sheet, u"padding: 1px", u"padding: 2px"),
                       Rules{2}},
        DifferenceCase{"TwoBodies", sheet,
                       replaced(replaced(sheet, u"margin: 0", u"margin: 1px"), u"padding: 1px",
                                u"padding: 3px"),
                       Rules{1, 2}},
        DifferenceCase{"EmptiedBody", sheet, replaced(sheet, u" width: 1px ", u""), Rules{3}},
        DifferenceCase{"SelectorChanged", sheet, replaced(sheet, u"d {", u"e {"), std::nullopt},
        DifferenceCase{"CommentBeforeRuleChanged", sheet, replaced(sheet, u"top", u"head"),
                       std::nullopt},
        DifferenceCase{"RuleAdded", sheet, std::u16string(sheet) + u"e { top: 0 }", std::nullopt},
        DifferenceCase{"InsideAtRuleThatHoldsNoRules", sheet,
                       replaced(sheet, u"family: x", u"family: y"), std::nullopt},
        DifferenceCase{"MediaQueryChanged", sheet, replaced(sheet, u"1px)", u"2px)"), std::nullopt},
        DifferenceCase{"NestedBlockTyped", sheet,
                       replaced(sheet, u"color: red;", u"color: red; &:hover { top: 0 }"),
                       std::nullopt},
        DifferenceCase{"StringBrokenByLineEnd", sheet,
                       replaced(sheet, u"color: red;", u"content: \"x\n; color: red;\""),
                       std::nullopt},
        DifferenceCase{"StrayBracket", sheet, replaced(sheet, u"color: red;", u"color: red ];"),
                       std::nullopt},
        DifferenceCase{"FromNothing", u"", sheet, std::nullopt},
        DifferenceCase{"ToNothing", sheet, u"", std::nullopt}),
    [](const ::testing::TestParamInfo<DifferenceCase>& info) { return info.param.name; });

struct BlockCase {
    std::u16string body;
    bool plain;
};

// An unquoted url( may be in capitals and have blanks at its ends, but a blank in the middle, a
// quote, an opening parenthesis or a comment inside it makes the block not plain. The function's
// whole name counts, so myurl(a b) is accepted. An escaped line end may stand in a string, a bare
// one may not.
TEST(DeclarationBlockTest, OnlyBlocksTheParserReadsAsTheScanDoes) {
    const std::vector<BlockCase> cases = {
        {u"", true},
        {u" color: red; top: 0 !important ", true},
        {u"/* note */ color: red", true},
        {u"background: url(a/b.png) no-repeat", true},
        {u"background: URL( a.png )", true},
        {u"background: url(\"a b.png\")", true},
        {u"background: image-set(url(a.png) 1x, 'b.png' 2x)", true},
        {u"content: '\\201C'", true},
        {u"content: \"a\\\nb\"", true},
        {u"grid-template-areas: [a] 'b'", true},
        {u"--x: myurl(a b)", true},
        {u"background: url(a b)", false},
        {u"background: url(a\"b)", false},
        {u"background: url(a(b)", false},
        {u"background: url(/*x*/)", false},
        {u"background: url(a", false},
        {u"content: \"a\nb\"", false},
        {u"content: 'open", false},
        {u"width: calc(1px + (2px)", false},
        {u"width: 1px )", false},
        {u"width: [1px )", false},
        {u"color: red; & b { top: 0 }", false},
        {u"co\\lor: red", false},
        {u"/* open", false},
    };
    for (const BlockCase& each : cases) {
        EXPECT_EQ(isPlainDeclarationBlock(each.body), each.plain) << toUtf8(each.body);
    }
}

// Random edits anywhere in a stylesheet: the splices always rebuild the later text, and a
// change offered as declaration blocks leaves every rule's selector, context and place as a
// fresh scan of the later text finds them.
TEST(DifferenceRandomTest, SplicesAlwaysRebuildTheLaterText) {
    const std::u16string base = sheet;
    const std::u16string pieces[] = {u"x",  u" ", u";", u":",  u"{",   u"}",   u"\"",     u"/*",
                                     u"*/", u"(", u")", u"\n", u"1px", u"red", u"url(a)", u"\\"};
    // The fixed seed repeats the same run with a given standard library, so a failing step can be
    // reached again.
    std::mt19937 random(15);
    std::u16string earlier = base;
    for (int step = 0; step < 3000; ++step) {
        std::u16string later = earlier;
        // The upper bound is inclusive, so text can also be appended. At that position there is
        // nothing to erase, which is why the condition below then falls through to an insertion,
        // as it does for an empty text.
        const auto at = std::uniform_int_distribution<std::size_t>(0, later.size())(random);
        if (random() % 3 == 0 && at < later.size()) {
            // The count may run past the end; erase stops at the last character.
            later.erase(at, std::uniform_int_distribution<std::size_t>(1, 4)(random));
        } else {
            later.insert(at, pieces[random() % std::size(pieces)]);
        }
        const auto earlierRules = CSSDocument(earlier).allRules();
        const auto laterRules = CSSDocument(later).allRules();
        const CSSTextDifference found =
            difference(earlier, CSSRuleTable::of(earlier), later, CSSRuleTable::of(later));
        ASSERT_EQ(spliced(earlier, found.splices), later) << toUtf8(earlier) << "\n->\n"
                                                          << toUtf8(later);
        if (found.rules) {
            // Declaration blocks alone cannot add or remove a rule, so equal counts are part of
            // the promise, and the loop below relies on them to index both lists.
            ASSERT_EQ(earlierRules.size(), laterRules.size());
            for (std::size_t index = 0; index < laterRules.size(); ++index) {
                ASSERT_EQ(earlierRules[index].selector, laterRules[index].selector);
                ASSERT_EQ(earlierRules[index].context, laterRules[index].context);
            }
        }
        // Edits pile up, so later steps start from unbalanced and half-open text; past 400 code
        // units the run starts over from the sheet.
        earlier = later.size() > 400 ? base : later;
    }
}

} // namespace
} // namespace quarnet
