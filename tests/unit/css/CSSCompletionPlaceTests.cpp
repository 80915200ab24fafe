// What the caret is in, for completion: names and values in declaration blocks only.

#include "CSSTestSupport.hpp"
#include "CaretText.hpp"
#include "css/CSSCompletionPlace.hpp"
#include "css/CSSDocument.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

using CSSCompletion::Place;
using CSSCompletion::PlaceKind;

// Without a kind, the case expects no completion at the caret and the fields below it are not
// read. The defaults let a property name case stop after typed.
struct PlaceCase {
    const char* name;
    std::u16string text; // with the caret marked
    std::optional<PlaceKind> kind;
    std::u16string typed = {};
    std::u16string property = {};
    // Stays false for a variable name, even where var() opens the value.
    bool firstInValue = false;
};

void PrintTo(const PlaceCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CompletionPlaceTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(CompletionPlaceTest, FindsTheWordAndWhatItIs) {
    const PlaceCase& example = GetParam();
    const CaretText marked = caretText(example.text);
    const std::int64_t caret = marked.selection.location;
    const auto place = CSSCompletion::placeAt(marked.text, caret);
    if (!example.kind) {
        EXPECT_FALSE(place) << toUtf8(place ? place->typed : u"");
        return;
    }
    ASSERT_TRUE(place);
    EXPECT_EQ(place->kind, *example.kind);
    EXPECT_EQ(toUtf8(place->typed), toUtf8(example.typed));
    // The word has to end at the caret. In the first case the caret is at 7 with three units
    // typed, giving location 4 and length 3; with nothing typed the range is empty and sits at the
    // caret. Positions count UTF-16 units, so the emoji in the surrogate pair case takes up two.
    EXPECT_EQ(place->word,
              (TextRange{caret - std::ssize(example.typed), std::ssize(example.typed)}));
    // Standard names are expected in lower case, as in COLOR giving color, while custom property
    // names are case-sensitive and keep theirs, as in --Brand. While a property name is being
    // typed this is empty.
    EXPECT_EQ(toUtf8(place->property), toUtf8(example.property));
    EXPECT_EQ(place->firstInValue, example.firstInValue);
}

// Several cases look alike near the caret and differ in context. The colon ends a property name in
// color: re but belongs to the selector in a:ho. The block of @media holds rules, so .ca there
// starts a selector, while @font-face holds declarations directly. A name is found right inside
// var(), but a word inside calc() gives no place.
INSTANTIATE_TEST_SUITE_P(
    CSSCompletion, CompletionPlaceTest,
    testing::Values(
        PlaceCase{"PropertyName", u"a { col‸ }", PlaceKind::propertyName, u"col"},
        PlaceCase{"PropertyNameAfterADeclaration", u"a { color: red; marg‸",
                  PlaceKind::propertyName, u"marg"},
        PlaceCase{"EmptyNameAfterTheBrace", u"a {‸}", PlaceKind::propertyName},
        PlaceCase{"InARuleStillBeingTyped", u"a {\n  col‸", PlaceKind::propertyName, u"col"},
        PlaceCase{"CRLFText", u"a {\r\n  disp‸\r\n}", PlaceKind::propertyName, u"disp"},
        PlaceCase{"AfterASurrogatePair", u"/* 😀 */ a { col‸ }", PlaceKind::propertyName, u"col"},
        PlaceCase{"FirstValueWord", u"a { color: re‸ }", PlaceKind::value, u"re", u"color", true},
        PlaceCase{"EmptyValueAfterTheColon", u"a { display:‸ }", PlaceKind::value, u"", u"display",
                  true},
        PlaceCase{"LaterValueWord", u"a { border: 1px so‸ }", PlaceKind::value, u"so", u"border",
                  false},
        PlaceCase{"ValueOfAnUpperCaseProperty", u"A { COLOR: re‸ }", PlaceKind::value, u"re",
                  u"color", true},
        PlaceCase{"ValueOfACustomProperty", u"a { --Brand: bl‸ }", PlaceKind::value, u"bl",
                  u"--Brand", true},
        PlaceCase{"VariableName", u"a { color: var(--ma‸) }", PlaceKind::variableName, u"--ma",
                  u"color"},
        PlaceCase{"VariableNameNotYetStarted", u"a { color: var(‸) }", PlaceKind::variableName, u"",
                  u"color"},
        PlaceCase{"InARuleInsideMedia", u"@media screen { a { dis‸ } }", PlaceKind::propertyName,
                  u"dis"},
        PlaceCase{"InFontFace", u"@font-face { font-fam‸ }", PlaceKind::propertyName, u"font-fam"},
        PlaceCase{"InAKeyframe", u"@keyframes k { from { opa‸ } }", PlaceKind::propertyName,
                  u"opa"},
        PlaceCase{"InANestedRule", u"a { &:hover { col‸ } }", PlaceKind::propertyName, u"col"},
        PlaceCase{"AfterABraceInAComment", u"/* { */ a { col‸ }", PlaceKind::propertyName, u"col"},
        PlaceCase{"InAComment", u"a { /* col‸ */ }", std::nullopt},
        PlaceCase{"InAnUnclosedComment", u"a { /* col‸", std::nullopt},
        PlaceCase{"InAString", u"a { content: \"col‸\" }", std::nullopt},
        PlaceCase{"InASelector", u"a.car‸ { }", std::nullopt},
        PlaceCase{"InASelectorWithAColon", u"a:ho‸ { }", std::nullopt},
        PlaceCase{"InASelectorInsideMedia", u"@media screen { .ca‸ }", std::nullopt},
        PlaceCase{"InAMediaQuery", u"@media (min-wi‸", std::nullopt},
        PlaceCase{"ANestedSelectorInABlock", u"a { .b‸ }", std::nullopt},
        PlaceCase{"InsideAnotherFunction", u"a { width: calc(1px + va‸) }", std::nullopt},
        PlaceCase{"AHexColour", u"a { color: #ff‸ }", std::nullopt},
        PlaceCase{"ANumber", u"a { width: 12p‸ }", std::nullopt},
        PlaceCase{"APriority", u"a { color: red !imp‸ }", std::nullopt},
        PlaceCase{"AfterTheRule", u"a { color: red } col‸", std::nullopt}),
    [](const testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

// Starting the walk after the last rule that ends before the caret changes no answer.
TEST(CompletionPlaceTest, ScanStartGivesTheAnswersOfAScanFromTheStart) {
    // The texts hold what could mislead a later start: nested groups, braces in a comment and in a
    // string, and rules with no space between them. The last two end in a block that is still
    // open.
    const std::u16string texts[] = {
        u"a { color: red } @media screen { b { dis: x } c:hover { --v: var(--w) } }\n"
        u"/* d { } */ e { content: \"}\"; margin: 0 } @font-face { font-family: x }",
        u"@layer base { @media print { a { b: c } } } d { e: f; g: h(i, j) } k {",
        u"a{b:c}d{e:f}@supports (x: y){g{h:i}}j{",
    };
    for (const std::u16string& text : texts) {
        const auto rules = CSSDocument(text).allRules();
        const CSSRuleTable table = CSSRuleTable::of(text);
        // Runs up to and including the size, since the caret can also stand after the last
        // character.
        for (std::int64_t caret = 0; caret <= std::ssize(text); ++caret) {
            EXPECT_EQ(CSSCompletion::placeAt(text, caret, CSSCompletion::scanStart(rules, caret)),
                      CSSCompletion::placeAt(text, caret))
                << toUtf8(text) << " at " << caret;
            const CSSCompletion::ScanStart fromTable = CSSCompletion::scanStart(table, caret);
            const CSSCompletion::ScanStart fromRules = CSSCompletion::scanStart(rules, caret);
            // Only the start taken from the rule list is passed to placeAt above, so the table's
            // start is covered by being equal to it. Equal answers alone would not show that,
            // because different starts can lead to the same answer.
            EXPECT_EQ(fromTable.position, fromRules.position) << toUtf8(text) << " at " << caret;
            EXPECT_EQ(fromTable.groupingDepth, fromRules.groupingDepth);
        }
    }
}

TEST(CompletionPlaceTest, CustomPropertyNamesAreTheDeclaredOnes) {
    const std::u16string text =
        u":root { --brand: red; --gap: 4px }\n"
        u"a { color: var(--brand); /* --commented: 1 */ content: \"--quoted: 2\" }\n"
        u"@media print { b { --gap: 2px; --Deep-Name : 1; width: calc(var(--unset, 1px)) } }";
    // Names come in order of first appearance and once each: --gap is declared twice but listed
    // once, in second place. The name in the comment, the one in the string and --unset, which is
    // only used, are left out. The space before its colon does not keep --Deep-Name out, and its
    // capitals stay.
    const auto names = CSSCompletion::customPropertyNames(text);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], u"--brand");
    EXPECT_EQ(names[1], u"--gap");
    EXPECT_EQ(names[2], u"--Deep-Name");
}

} // namespace
} // namespace quarnet
