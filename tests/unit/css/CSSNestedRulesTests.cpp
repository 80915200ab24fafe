// Nested rules: style rules written inside style rules, read as rules of their own with the
// nesting resolved, beside allRules, which keeps reporting what it always did.

#include "CSSTestSupport.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/CSSNestedRules.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <random>

namespace quarnet {
namespace {

// Ranges are written out as the text they cover, which is easier to check by eye than offsets. The
// expected whole starts right behind the preceding brace or semicolon, so it carries leading white
// space and comments, as in ` & .title { color: teal; }`.
struct ExpectedNested {
    std::u16string selector;
    // The enclosing blocks from the outside in. Outer rules and at-rules appear by their text, and
    // a nested parent appears as written, `& .title`, not with its resolved selector.
    std::vector<std::u16string> context;
    std::u16string whole;
    std::u16string body;
};

struct NestedCase {
    const char* name;
    std::u16string text;
    // In document order, since the test compares by index.
    std::vector<ExpectedNested> nested;
};

void PrintTo(const NestedCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class NestedRulesTest : public testing::TestWithParam<NestedCase> {};

TEST_P(NestedRulesTest, FindsEachNestedRuleWithItsResolvedSelectorAndChain) {
    const NestedCase& testCase = GetParam();
    const CSSDocument document(testCase.text);
    const std::vector<CSSRule> nested = document.nestedRules();
    // Stops on a wrong count, because the loop below uses the index for both lists.
    ASSERT_EQ(nested.size(), testCase.nested.size());
    for (std::size_t index = 0; index < nested.size(); ++index) {
        const ExpectedNested& expected = testCase.nested[index];
        SCOPED_TRACE(toUtf8(expected.selector));
        EXPECT_EQ(nested[index].selector, expected.selector);
        EXPECT_EQ(nested[index].context, expected.context);
        // Both slices are taken from the document's own text, the one its ranges refer to.
        EXPECT_EQ(slice(document.text, nested[index].whole), expected.whole);
        EXPECT_EQ(slice(document.text, nested[index].body), expected.body);
        EXPECT_TRUE(isNestedRule(nested[index]));
    }
    // The other half of the contract: isNestedRule has to tell the two lists apart, so it must be
    // false for what allRules returns, even for a rule inside a media block.
    for (const CSSRule& rule : document.allRules()) {
        EXPECT_FALSE(isNestedRule(rule)) << toUtf8(rule.selector);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CSSDocument, NestedRulesTest,
    testing::Values(
        NestedCase{
            "AmpersandAndStateRules",
            u".card { color: navy; & .title { color: teal; } &:hover { color: orange } }",
            {{u".card .title", {u".card"}, u" & .title { color: teal; }", u" color: teal; "},
             {u".card:hover", {u".card"}, u" &:hover { color: orange }", u" color: orange "}}},
        NestedCase{"TwoLevelsDeep",
                   u".card {\n  & .title {\n    color: teal;\n    &:hover { color: red }\n  }\n}",
                   {{u".card .title",
                     {u".card"},
                     u"\n  & .title {\n    color: teal;\n    &:hover { color: red }\n  }",
                     u"\n    color: teal;\n    &:hover { color: red }\n  "},
                    {u".card .title:hover",
                     {u".card", u"& .title"},
                     u"\n    &:hover { color: red }",
                     u" color: red "}}},
        NestedCase{"RelativeSelectors",
                   u".list { > li {top: 0} + .next {} .item, ~ .rest {} }",
                   {{u".list > li", {u".list"}, u" > li {top: 0}", u"top: 0"},
                    {u".list + .next", {u".list"}, u" + .next {}", u""},
                    {u".list .item, .list ~ .rest", {u".list"}, u" .item, ~ .rest {}", u""}}},
        NestedCase{"GroupingBlockWithDeclarationsIsARuleOfTheParent",
                   u".card { color: navy; @media (min-width: 600px) { color: red; } }",
                   {{u".card",
                     {u".card", u"@media (min-width: 600px)"},
                     u" @media (min-width: 600px) { color: red; }",
                     u" color: red; "}}},
        NestedCase{"GroupingBlockWithOnlyRulesIsNone",
                   u".card { @media print { & .x { top: 0 } } }",
                   {{u".card .x", {u".card", u"@media print"}, u" & .x { top: 0 }", u" top: 0 "}}},
        NestedCase{"GroupingBlockWithBothComesFirst",
                   u".card { @media print { .x { } top: 0 } }",
                   {{u".card",
                     {u".card", u"@media print"},
                     u" @media print { .x { } top: 0 }",
                     u" .x { } top: 0 "},
                    {u".card .x", {u".card", u"@media print"}, u" .x { }", u" "}}},
        NestedCase{"GroupingBlocksInsideGroupingBlocks",
                   u".a { @media x { @supports (y: z) { top: 0 } } }",
                   {{u".a",
                     {u".a", u"@media x", u"@supports (y: z)"},
                     u" @supports (y: z) { top: 0 }",
                     u" top: 0 "}}},
        NestedCase{"InsideATopLevelGroupingBlock",
                   u"@media screen { .card { &.on { top: 0 } } }",
                   {{u".card.on", {u"@media screen", u".card"}, u" &.on { top: 0 }", u" top: 0 "}}},
        NestedCase{"BracesInCommentsAndStringsDoNotNest",
                   u".a { /* { */ content: \"}\"; & .b { content: '{'; } }",
                   {{u".a .b", {u".a"}, u" & .b { content: '{'; }", u" content: '{'; "}}},
        NestedCase{"CommentsLeaveTheSelectorAndStayInTheRange",
                   u".a { /* x */ & /* y */ .b {} }",
                   {{u".a  .b", {u".a"}, u" /* x */ & /* y */ .b {}", u""}}},
        NestedCase{"OtherAtRulesAndCustomPropertiesAreNoRules",
                   u".a { @font-face { src: x } --x: { y: z }; & .b {} }",
                   {{u".a .b", {u".a"}, u" & .b {}", u""}}},
        NestedCase{"SurrogatePairsCountTwice",
                   u".é😀 { & .ü😀 { top: 0 } }",
                   {{u".é😀 .ü😀", {u".é😀"}, u" & .ü😀 { top: 0 }", u" top: 0 "}}},
        NestedCase{"AnUnclosedParentHoldsNothing", u".a { & .b { color: red; }", {}},
        NestedCase{"FlatStylesheetHasNone",
                   u".a { top: 0 } @media x { .b { top: 1px } } @font-face { src: x }",
                   {}}),
    [](const testing::TestParamInfo<NestedCase>& info) { return std::string(info.param.name); });

// `.b` counts as an outer rule although it stands inside a media block, because only an at-rule
// encloses it. `& .title` and `&:hover` stand inside style rules and must stay out of this list.
TEST(CSSNestedRules, AllRulesStillReportsOnlyTheOuterRules) {
    const CSSDocument document(
        u".card { color: navy; & .title { color: teal; } } @media x { .b { &:hover {} } }");
    const std::vector<CSSRule> all = document.allRules();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].selector, u".card");
    EXPECT_EQ(all[1].selector, u".b");
    EXPECT_EQ(all[1].context, std::vector<std::u16string>{u"@media x"});
}

// A nested selector as written, the selector of its parent, and the one selector that stands for
// both.
struct ResolutionCase {
    const char* name;
    std::u16string selector;
    std::u16string parent;
    std::u16string resolved;
};

void PrintTo(const ResolutionCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class NestedSelectorTest : public testing::TestWithParam<ResolutionCase> {};

TEST_P(NestedSelectorTest, ResolvesTheNestingSelector) {
    EXPECT_EQ(resolvedNestedSelector(GetParam().selector, GetParam().parent), GetParam().resolved);
}

INSTANTIATE_TEST_SUITE_P(
    CSSNestedRules, NestedSelectorTest,
    testing::Values(
        ResolutionCase{"DescendantOfCompound", u"& .title", u".card", u".card .title"},
        ResolutionCase{"StateOfCompound", u"&:hover", u".card", u".card:hover"},
        ResolutionCase{"RelativeWithoutAmpersand", u".title", u".card", u".card .title"},
        ResolutionCase{"RelativeChild", u"> .title", u".card", u".card > .title"},
        ResolutionCase{"EachBranchOnItsOwn", u"& .a,\n .b", u".card", u".card .a, .card .b"},
        ResolutionCase{"ComplexParentAtTheStart", u"&.on > .x", u".a .b", u".a .b.on > .x"},
        ResolutionCase{"ComplexParentElsewhere", u".x &", u".a .b", u".x :is(.a .b)"},
        ResolutionCase{"CompoundParentElsewhere", u".x & + &", u".a", u".x .a + .a"},
        ResolutionCase{"CompoundAfterASimpleSelector", u".x&", u".a", u".x.a"},
        ResolutionCase{"TypeParentAfterASimpleSelector", u".x&", u"div.a", u".x:is(div.a)"},
        ResolutionCase{"InsideAnArgument", u":not(&) .y", u".a", u":not(.a) .y"},
        ResolutionCase{"ComplexInsideAnArgument", u":is(&)", u".a > .b", u":is(:is(.a > .b))"},
        ResolutionCase{"ListParent", u"& + .x", u".a, .b", u":is(.a, .b) + .x"},
        ResolutionCase{"RelativeToAList", u".x", u".a, .b", u":is(.a, .b) .x"},
        ResolutionCase{"AmpersandInAStringIsText", u"[title=\"&\"]", u".a", u".a [title=\"&\"]"},
        ResolutionCase{"EscapedAmpersandIsText", u".x\\&", u".a", u".a .x\\&"},
        ResolutionCase{"CommaInsideArgumentsDoesNotSplit", u":is(.x, .y) &", u".a",
                       u":is(.x, .y) .a"}),
    [](const testing::TestParamInfo<ResolutionCase>& info) {
        return std::string(info.param.name);
    });

// locatableRules has to weave two lists into one: a nested rule comes right after its parent and
// before the next outer rule, so `.a .b` stands between `.a` and `.c`.
TEST(CSSNestedRules, LocatableRulesAreInDocumentOrder) {
    const CSSDocument document(u".a { & .b { } } .c { } @media x { .d { .e { } } }");
    const std::vector<CSSRule> all = document.allRules();
    const std::vector<CSSRule> merged = locatableRules(all, nestedRules(document.text, all));
    std::vector<std::u16string> selectors;
    for (const CSSRule& rule : merged) {
        selectors.push_back(rule.selector);
    }
    EXPECT_EQ(selectors, (std::vector<std::u16string>{u".a", u".a .b", u".c", u".d", u".d .e"}));
}

// Runs the same edits with and without a prepared reading, since a nested rule must be recognised
// either way.
TEST(CSSNestedRules, InspectorEditsOnlyTheNestedRulesOwnDeclarations) {
    const std::u16string text =
        u".card { color: navy; & .title { color: teal; } &:hover { color: orange } }";
    const CSSDocument document(text);
    const std::vector<CSSRule> nested = document.nestedRules();
    ASSERT_EQ(nested.size(), 2u);
    // Both the table and the nested list are handed over by address and have to outlive the
    // inspector built in the loop.
    const CSSRuleTable table = CSSRuleTable::of(text);
    for (const bool withReading : {false, true}) {
        SCOPED_TRACE(withReading ? "with a reading" : "scanning");
        const CSSInspector inspector = withReading
                                           ? CSSInspector(text, CSSTextReading{true, &table, &nested})
                                           : CSSInspector(text);
        ASSERT_TRUE(inspector.editable(nested[0]));
        EXPECT_EQ(inspector.values(nested[0]).at(u"color"), u"teal");
        // The parent also declares a color, and so does the sibling. Only the `teal` inside the
        // chosen rule may change.
        EXPECT_EQ(inspector.changing(u"color", u"red", nested[0]),
                  u".card { color: navy; & .title { color: red; } &:hover { color: orange } }");
        // The outer rule holds blocks: it stays for the code to edit.
        EXPECT_FALSE(inspector.editable(document.allRules()[0]));
        // Shifted by one unit, the record matches no rule of the text, even though its body range
        // is still right.
        CSSRule moved = nested[1];
        moved.whole.location += 1;
        EXPECT_FALSE(inspector.editable(moved)) << "no longer a rule of the text";
    }
}

// One edit of the first nested rule in a text, which in these cases holds further rules itself.
struct OwnDeclarationsCase {
    const char* name;
    std::u16string text;
    std::u16string property;
    std::u16string value;
    // None: the rule is the code's to edit.
    std::optional<std::u16string> expected;
};

void PrintTo(const OwnDeclarationsCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class OwnDeclarationsTest : public testing::TestWithParam<OwnDeclarationsCase> {};

// The first nested rule of the text holds rules of its own; the inspector edits only the
// declarations it has before them.
TEST_P(OwnDeclarationsTest, EditsTheDeclarationsBeforeItsNestedRules) {
    const OwnDeclarationsCase& testCase = GetParam();
    const CSSDocument document(testCase.text);
    const std::vector<CSSRule> nested = document.nestedRules();
    // The first element is used right after this, so an empty list has to end the test.
    ASSERT_FALSE(nested.empty());
    const CSSInspector inspector(testCase.text);
    // Ties the two calls together: a rule reported as editable must yield a text, and one that is
    // not must refuse.
    EXPECT_EQ(inspector.editable(nested[0]), testCase.expected.has_value());
    EXPECT_EQ(inspector.changing(testCase.property, testCase.value, nested[0]), testCase.expected);
}

// New declarations go in front of the nested rules, indented like the declarations there, or like
// the nested rule when there are none. In `& .t { & b { top: 1px } }` the inner `top` is not a
// match, so setting `top` adds `top: 2px;` before `& b` and leaves the 1px alone. A declaration
// after a nested rule makes the whole rule uneditable, even for a property that stands before it.
INSTANTIATE_TEST_SUITE_P(
    CSSNestedRules, OwnDeclarationsTest,
    testing::Values(
        OwnDeclarationsCase{
            "ChangesAValue",
            u".a {\n  & .t {\n    color: red;\n    &:hover { color: blue; }\n  }\n}", u"color",
            u"teal", u".a {\n  & .t {\n    color: teal;\n    &:hover { color: blue; }\n  }\n}"},
        OwnDeclarationsCase{
            "AddsBeforeTheNestedRule",
            u".a {\n  & .t {\n    color: red;\n    &:hover { color: blue; }\n  }\n}", u"top", u"0",
            u".a {\n  & .t {\n    color: red;\n    top: 0;\n    &:hover { color: blue; }\n  }\n}"},
        OwnDeclarationsCase{"AddsWithoutDeclarationsYet",
                            u".a {\n  & .t {\n    &:hover { color: blue; }\n  }\n}", u"top", u"0",
                            u".a {\n  & .t {\n    top: 0;\n    &:hover { color: blue; }\n  }\n}"},
        OwnDeclarationsCase{"AddsOnOneLine", u".a { & .t { color: red; &:hover { top: 1px } } }",
                            u"top", u"0",
                            u".a { & .t { color: red; top: 0; &:hover { top: 1px } } }"},
        OwnDeclarationsCase{"RemovesOne", u".a { & .t { color: red; top: 0; & b { } } }", u"top",
                            u"", u".a { & .t { color: red; & b { } } }"},
        OwnDeclarationsCase{"TheNestedRulesDeclarationsAreNotItsOwn",
                            u".a { & .t { & b { top: 1px } } }", u"top", u"2px",
                            u".a { & .t { top: 2px; & b { top: 1px } } }"},
        OwnDeclarationsCase{"ADeclarationAfterANestedRuleLeavesItToTheCode",
                            u".a { & .t { color: red; & b { } top: 0 } }", u"color", u"teal",
                            std::nullopt}),
    [](const testing::TestParamInfo<OwnDeclarationsCase>& info) {
        return std::string(info.param.name);
    });

// --- Randomized: the operation against a straightforward recursive definition ---------

// The rule bodies of allRules read as trees: the positions of "{", "}" and ";" of the whole
// text, taken once, are parsed by recursive descent, and the nested rules follow from the
// tree by the definition, level by level. The model instead walks each body again.
class ReferenceNesting {
public:
    // Keeps only a view of the text, so the string has to outlive this object.
    explicit ReferenceNesting(std::u16string_view text)
        : text(text), tokens(CSSDocument::delimiters(text, u"{};")) {}

    // Works through the outer rules in turn. The chain starts with the rule's own context followed
    // by its selector, and collect lengthens it level by level.
    std::vector<CSSRule> nested(const std::vector<CSSRule>& rules) {
        std::vector<CSSRule> found;
        for (const CSSRule& rule : rules) {
            std::vector<std::u16string> chain = rule.context;
            chain.push_back(rule.selector);
            const Contents contents = parse(rule.body);
            collect(contents, rule.selector, chain, found);
        }
        return found;
    }

private:
    // A block directly inside some body: the range from its prelude to its closing brace, the
    // range between the braces, and the prelude without comments.
    struct Block {
        TextRange whole;
        TextRange body;
        std::u16string prelude;
    };
    struct Contents {
        std::vector<Block> blocks;
        // Separates a grouping block that counts as a rule of its parent from one that merely
        // holds rules.
        bool declares = false;
    };

    // The blocks directly inside a balanced body, and whether a segment of it that is not a
    // block's prelude holds a colon.
    Contents parse(TextRange body) {
        // Splits the body at its direct delimiters. For `x:y;p{q:r}` starting at 0, the semicolon
        // at 3 ends a segment with a colon, so the body declares. The brace at 5 is balanced at 9,
        // which gives a block whose whole is 4 to 9 and whose body is the three units from 6.
        Contents contents;
        // Finds the first token inside the body by binary search, which relies on the tokens being
        // in ascending order.
        auto token = std::lower_bound(tokens.begin(), tokens.end(), body.location);
        std::int64_t segmentStart = body.location;
        while (token != tokens.end() && *token < body.end()) {
            const char16_t unit = text[*token];
            if (unit == u';') {
                // Only a segment closed by a semicolon, or the last one of a body, is tested for a
                // colon. The colon of `&:hover` stands in a prelude and so never makes a body look
                // as if it declared something.
                contents.declares = contents.declares || hasColon(segmentStart, *token);
                segmentStart = *token + 1;
                ++token;
                continue;
            }
            // An opening brace: its block ends at the brace that balances it.
            const std::int64_t open = *token;
            int depth = 0;
            // Counts up and down to the matching brace and so jumps over deeper blocks; collect
            // parses those later from the block's own body.
            for (; token != tokens.end(); ++token) {
                if (text[*token] == u'{') {
                    ++depth;
                } else if (text[*token] == u'}' && --depth == 0) {
                    break;
                }
            }
            // Reads the token without checking for the end, so parse may only be given a balanced
            // body. In one, the loop above always stops at a closing brace.
            const std::int64_t close = *token;
            // The whole starts at the segment, not at the first visible unit, so white space and
            // comments before the prelude belong to the rule.
            contents.blocks.push_back(
                {{segmentStart, close + 1 - segmentStart},
                 {open + 1, close - open - 1},
                 CSSDocument::stripComments(text.substr(segmentStart, open - segmentStart))});
            segmentStart = close + 1;
            ++token;
        }
        // The last declaration may lack its semicolon, so what is left behind the last delimiter
        // is tested too.
        contents.declares = contents.declares || hasColon(segmentStart, body.end());
        return contents;
    }

    // Asks the document's delimiter scan instead of searching for the character directly, so
    // colons are recognised by the same reading as braces and semicolons.
    bool hasColon(std::int64_t from, std::int64_t to) const {
        return !CSSDocument::delimiters(text.substr(from, to - from), u":").empty();
    }

    // Adds a rule before descending into it, which yields document order without sorting. The
    // selector is already resolved, while the chain holds the preludes as written.
    void collect(const Contents& contents, const std::u16string& selector,
                 const std::vector<std::u16string>& chain, std::vector<CSSRule>& found) {
        // At-rules whose blocks are searched for rules. A block with any other at-rule, such as
        // `@keyframes`, matches neither branch below, so it is skipped together with its contents.
        static constexpr std::array<std::u16string_view, 7> grouping = {
            u"@media", u"@supports",       u"@layer",   u"@container",
            u"@scope", u"@starting-style", u"@document"};
        for (const Block& block : contents.blocks) {
            std::vector<std::u16string> inner = chain;
            inner.push_back(block.prelude);
            const Contents blockContents = parse(block.body);
            if (std::any_of(grouping.begin(), grouping.end(),
                            [&](auto prefix) { return block.prelude.starts_with(prefix); })) {
                // The block itself stands for the declarations in it. It takes the parent's
                // selector, and its context includes the block's own prelude, unlike that of a
                // style rule.
                if (blockContents.declares) {
                    found.push_back({selector, block.body, block.whole, inner});
                }
                // Passes the parent's selector on unchanged, since a grouping block adds a
                // condition but nothing for `&` to refer to.
                collect(blockContents, selector, inner, found);
            } else if (!block.prelude.empty() && !block.prelude.starts_with(u"@") &&
                       !block.prelude.starts_with(u"--")) {
                // Resolved against the parent's resolved selector, so deeper levels build up: `&
                // .title` in `.card` gives `.card .title`, and `&:hover` in that gives `.card
                // .title:hover`. The local copy also matters for the call below, as a reference
                // into the result could dangle once the vector grows.
                const std::u16string resolved = resolvedNestedSelector(block.prelude, selector);
                // The context is the chain without this rule; only its children see it in theirs.
                found.push_back({resolved, block.body, block.whole, chain});
                collect(blockContents, resolved, inner, found);
            }
        }
    }

    std::u16string_view text;
    // Offsets into the whole text, so the ranges built from them need no shifting at any depth.
    std::vector<std::int64_t> tokens;
};

// Builds random stylesheets that nest heavily, with preludes, values and comments that contain
// braces and semicolons as plain text. Equal seeds give equal texts within one standard library.
class NestingGenerator {
public:
    explicit NestingGenerator(std::uint32_t seed) : random(seed) {}

    std::u16string next() {
        std::u16string text;
        const int items = between(1, 5);
        for (int item = 0; item < items; ++item) {
            space(text);
            // A quarter of the items are wrapped in an at-rule. `@font-face` is among them
            // although it is no grouping rule, so a style rule inside it is tried as well.
            if (chance(25)) {
                text += choose({u"@media screen", u"@layer base", u"@font-face"});
                text += u" {";
                rule(text, 0);
                text += u"}";
            } else {
                rule(text, 0);
            }
        }
        // One text in ten ends in an open block, comment or string, a stray brace or a lone
        // backslash.
        if (chance(10)) {
            text += choose({u".open { & .x {", u"/* open {", u"'open {", u"}", u"\\"});
        }
        return text;
    }

private:
    void rule(std::u16string& out, int depth) {
        comment(out);
        // Outer selectors have no `&`, as there is no parent for it to refer to. The nested ones
        // cover states, descendants, combinators at the start, lists, and braces hidden in an
        // escape or a comment.
        out += depth == 0
                   ? choose({u".card", u"a,\n b", u"div.x > p", u".é😀", u"[data-x=\"{\"]"})
                   : choose({u"& .title", u"&:hover", u".title", u"> li", u"+ .x", u"&.on, .off",
                             u".x &", u":is(&) .y", u"p", u".a\\{", u"& /* } */ .c"});
        out += u" {";
        const int items = between(0, 4);
        for (int item = 0; item < items; ++item) {
            space(out);
            const int kind = between(0, 9);
            // At depth 4 the kinds 0 to 3 all end up as declarations, which is what stops the
            // recursion.
            if (kind < 3 && depth < 4) {
                rule(out, depth + 1);
            } else if (kind == 3 && depth < 4) {
                out += choose({u"@media (min-width: 1px)", u"@supports (display: grid)",
                               u"@keyframes k", u"@layer x"});
                out += u" {";
                // A grouping block may come out empty, with rules only, with declarations only or
                // with both, and these are the cases that decide whether it counts as a rule.
                const int inner = between(0, 3);
                for (int index = 0; index < inner; ++index) {
                    space(out);
                    if (chance(40)) {
                        rule(out, depth + 1);
                    } else {
                        declaration(out);
                    }
                }
                out += u"}";
            } else if (kind == 4) {
                comment(out);
            } else if (kind == 5) {
                // Segments that are easily misread: a custom property with a block as its value, a
                // brace in a string or a URL, a word without a colon, and a declaration that lacks
                // its semicolon.
                out += choose({u"--x: { y: z };", u"content: \"{\";", u"stray;", u"a: b",
                               u"background: url(a{b);"});
            } else {
                declaration(out);
            }
        }
        space(out);
        out += u"}";
    }

    // One in five goes without a semicolon wherever it stands, so it can run into what follows:
    // `color: teal` before `& .title {` becomes part of that prelude. Both readings have to agree
    // on such text too.
    void declaration(std::u16string& out) {
        out += choose({u"color: teal", u"top:0", u"--Case: future(1;2)", u"content: '}'",
                       u"font-size: 1px !important"});
        if (chance(80)) {
            out += u";";
        }
    }

    // Adds nothing in 85 of 100 calls. The comments contain delimiters and an ampersand that must
    // not count.
    void comment(std::u16string& out) {
        if (chance(15)) {
            out += choose({u"/* { */", u"/* } ; */", u"/**/", u"/* & */"});
        }
    }

    // Includes the ideographic space, two units of `\r\n` and no space at all, as offsets and
    // preludes have to stay right with each.
    void space(std::u16string& out) {
        out += choose({u" ", u"\n  ", u"\r\n", u"", u"\t", u"\u3000"});
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    // Draws from 1 to 100, so `chance(25)` is true for the 25 values up to 25.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // Needs at least one option. The callers pass literals, so the returned view remains valid.
    std::u16string_view choose(std::initializer_list<std::u16string_view> options) {
        return options.begin()[between(0, static_cast<int>(options.size()) - 1)];
    }

    std::mt19937 random;
};

// Compares the nested rules with those of the recursive model, then checks the ranges of each rule
// and what an edit does to the text around it.
TEST(CSSNestedRules, RandomTextsAgreeWithTheRecursiveDefinition) {
    NestingGenerator generator(20260105);
    std::size_t seen = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = generator.next();
        SCOPED_TRACE(toUtf8(text));
        const CSSDocument document(text);
        const std::vector<CSSRule> all = document.allRules();
        const std::vector<CSSRule> nested = document.nestedRules();
        // Compares whole records, so selector, both ranges, context and order must all agree. Both
        // sides start from the same outer rules.
        ASSERT_EQ(nested, ReferenceNesting(text).nested(all));
        seen += nested.size();

        const CSSInspector inspector(text);
        // Starts below any possible offset, so the first rule passes the order check.
        std::int64_t previous = -1;
        for (const CSSRule& rule : nested) {
            // The body lies strictly between its braces, so the unit before it and the one at its
            // end are the braces themselves. An offset wrong by one fails here for any text.
            ASSERT_EQ(text[rule.body.location - 1], u'{');
            ASSERT_EQ(text[rule.body.end()], u'}');
            ASSERT_EQ(rule.whole.end(), rule.body.end() + 1);
            // Strictly greater also rules out reporting the same block twice.
            ASSERT_GT(rule.body.location, previous) << "document order";
            previous = rule.body.location;
            // The editing range may start later than the rule's whole range, but it has to end at
            // the same place, behind the closing brace.
            const TextRange editing = document.editingRange(rule);
            ASSERT_GE(editing.location, rule.whole.location);
            ASSERT_EQ(editing.end(), rule.whole.end());
            ASSERT_TRUE(isNestedRule(rule));
            // An edit of a nested rule touches nothing outside its own declarations: neither
            // the rules around it nor those written inside it.
            for (const std::u16string_view value : {u"red", u""}) {
                const auto changed = inspector.changing(u"color", value, rule);
                // A refusal is allowed for any rule, but a change may be granted only to one that
                // is reported as editable.
                ASSERT_TRUE(!changed || inspector.editable(rule));
                if (!changed) {
                    continue;
                }
                // Read only once a change was granted; the dereference relies on such a rule
                // having an area for its declarations.
                const TextRange area = *inspector.declarationArea(rule);
                ASSERT_GE(area.location, rule.body.location);
                ASSERT_LE(area.end(), rule.body.end());
                // The edit can lengthen or shorten the text, so what follows the area is compared
                // by its distance from the end and not by its offset.
                const std::int64_t tail = std::ssize(text) - area.end();
                ASSERT_EQ(changed->substr(0, area.location), text.substr(0, area.location));
                ASSERT_EQ(changed->substr(changed->size() - tail), text.substr(area.end()));
                // Removing the last declaration of a grouping block ends its rule, and only its.
                const std::size_t after = CSSDocument(*changed).nestedRules().size();
                // In `.a { @media x { color: teal; } }` the media block is a rule just because of
                // its declaration, so clearing the color takes the count from one to none. Any
                // other edit has to keep the count.
                ASSERT_TRUE(after == nested.size() ||
                            (value.empty() && after + 1 == nested.size()));
            }
        }
        // The rules allRules reports are those it reported before nesting was read.
        ASSERT_EQ(document.allRules(), all);
    }
    // Without this check a generator that rarely nested would leave the comparisons above with
    // empty lists and still pass. The bound means more than one nested rule per text on average.
    EXPECT_GT(seen, 3000u) << "the generator should nest often";
}

} // namespace
} // namespace quarnet

namespace quarnet {
namespace {

// The table of every locatable rule lists what locatableRules does, and the nested rules read
// from a table are those read from the rules.
TEST(CSSNestedRules, LocatableTableListsTheLocatableRules) {
    // Mixes the cases that matter for the order: rules nested under a media block, a rule with a
    // comment only, a grouping block with declarations inside a nested rule, and keyframes.
    const std::u16string text =
        u"@media screen { .a { color: red; & .b { top: 0 } } }\n"
        u".c { /* x */ } .d { &:hover { color: blue; @media (hover) { color: navy } } }\n"
        u"@keyframes k { from { top: 0 } } .e:is(.f) { > .g { } }";
    const CSSDocument document(text);
    const std::vector<CSSRule> all = document.allRules();
    const CSSRuleTable table = CSSRuleTable::of(text);
    const std::vector<CSSRule> nested = nestedRules(text, table);
    // Both ways of finding the nested rules, from the table and from the list of rules, have to
    // give identical records.
    EXPECT_EQ(nested, nestedRules(text, all));
    // Two empty lists would agree as well, so this makes sure that the comparison meant something.
    ASSERT_FALSE(nested.empty());
    // The combined table is turned back into rules with the text it was made from, and has to
    // match the merged list in both content and order.
    EXPECT_EQ(CSSRuleTable::withNested(table, nested).rules(text), locatableRules(all, nested));
}

} // namespace
} // namespace quarnet
