#include "preview/model/PreviewVariants.hpp"

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

TEST(VariantSelectorTest, JoinsStatesWithOneColonAndPseudoElementsWithTwo) {
    EXPECT_EQ(variantSelector("#child", "normal"), "#child");
    EXPECT_EQ(variantSelector("#child", "hover"), "#child:hover");
    EXPECT_EQ(variantSelector("#child", "focus-visible"), "#child:focus-visible");
    EXPECT_EQ(variantSelector("#child", "before"), "#child::before");
    EXPECT_EQ(variantSelector("#child", "after"), "#child::after");
}

struct VariantRuleCase {
    const char* name;
    std::string css;
    std::string selector;
    std::string variant;
    // Start of the expected rule's selector in the text; -1: none.
    int expectedSelectorAt;
};

void PrintTo(const VariantRuleCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class VariantRuleTest : public testing::TestWithParam<VariantRuleCase> {};

TEST_P(VariantRuleTest, FindsTheLastRuleOfTheStateInAnAllowedPlace) {
    const auto& param = GetParam();
    const CSSDocument document(toUtf16(param.css));
    const auto rule = variantRule(document.allRules(), toUtf16(param.selector), param.variant);
    if (param.expectedSelectorAt < 0) {
        EXPECT_FALSE(rule.has_value());
        return;
    }
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(document.editingRange(*rule).location, param.expectedSelectorAt);
}

INSTANTIATE_TEST_SUITE_P(
    StateRules, VariantRuleTest,
    testing::Values(
        VariantRuleCase{"LastTopLevelWins", "#a:hover{color:red}\n#a:hover{color:blue}", "#a:hover",
                        "hover", 20},
        VariantRuleCase{"HoverBlockCountsForHover",
                        "#a:hover{color:red}\n@media (hover: hover) {\n#a:hover{color:blue}\n}",
                        "#a:hover", "hover", 44},
        VariantRuleCase{"HoverBlockDoesNotCountForFocus",
                        "@media (hover: hover) {\n#a:focus{color:blue}\n}", "#a:focus", "focus",
                        -1},
        VariantRuleCase{"OtherMediaBlocksNeverCount",
                        "@media (min-width: 1px) {\n#a:hover{color:blue}\n}", "#a:hover", "hover",
                        -1},
        VariantRuleCase{
            "NestedHoverBlockDoesNotCount",
            "@supports (color: red) {\n@media (hover: hover) {\n#a:hover{color:blue}\n}\n}",
            "#a:hover", "hover", -1},
        VariantRuleCase{"SelectorMustMatchExactly", "#a:hover, #b{color:red}\n#a :hover{color:red}",
                        "#a:hover", "hover", -1},
        VariantRuleCase{"NormalTakesTheTopLevelRule", "#a{color:red}", "#a", "normal", 0}),
    [](const auto& info) { return std::string(info.param.name); });

MatchRecord record(std::string key, bool imported = false, bool related = false,
                   std::optional<bool> conditionsActive = std::nullopt) {
    MatchRecord made;
    made.selector = "#child";
    made.key = std::move(key);
    made.imported = imported;
    made.related = related;
    made.conditionsActive = conditionsActive;
    return made;
}

MatchRecord withOrigin(MatchOrigin origin) {
    MatchRecord made;
    made.selector = ".user";
    made.origin = origin;
    return made;
}

MatchRecord declaringNothingInspected(std::string key) {
    MatchRecord made = record(std::move(key));
    made.inspectable = false;
    return made;
}

TEST(CascadeTargetTest, TakesTheFirstRecordInCascadeOrderThatCanBeEditedForTheElementAsShown) {
    EXPECT_EQ(cascadeTarget({}), std::nullopt);
    // The records come in cascade order: the first is the rule that wins.
    EXPECT_EQ(cascadeTarget({record("a"), record("b")}), 0u);
    EXPECT_EQ(cascadeTarget({record("a", true), record("b")}), 1u);
    EXPECT_EQ(cascadeTarget({record("a", false, true), record("b")}), 1u);
    EXPECT_EQ(cascadeTarget({record("a", false, false, false), record("b")}), 1u);
    EXPECT_EQ(cascadeTarget({record("a", false, false, true)}), 0u);
    MatchRecord withoutKey = record("x");
    withoutKey.key.reset();
    EXPECT_EQ(cascadeTarget({withoutKey, record("a")}), 1u);
    EXPECT_EQ(cascadeTarget({record("a", true), record("b", false, true)}), std::nullopt);
    // A rule that sets nothing the inspector edits (only a cursor, say) is passed over.
    EXPECT_EQ(cascadeTarget({declaringNothingInspected("a"), record("b")}), 1u);
    // The user's own rules are edited where they are; the style attribute cannot be.
    EXPECT_EQ(cascadeTarget({withOrigin(MatchOrigin::styleAttribute), record("a")}), 1u);
    EXPECT_EQ(cascadeTarget({withOrigin(MatchOrigin::override), record("a")}), 0u);
    MatchRecord copy = record("a");
    copy.origin = MatchOrigin::virtualCopy;
    EXPECT_EQ(cascadeTarget({copy, record("b")}), 0u);
    // Neither an adopted sheet nor a script's rule has a text a copy could show.
    MatchRecord adopted = record("a");
    adopted.adopted = true;
    MatchRecord scripted = record("a");
    scripted.scripted = true;
    EXPECT_EQ(cascadeTarget({adopted, scripted, record("b")}), 2u);
}

struct HoverRuleCase {
    const char* name;
    std::u16string text;
    std::u16string expected;
};

void PrintTo(const HoverRuleCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class HoverRuleTest : public testing::TestWithParam<HoverRuleCase> {};

TEST_P(HoverRuleTest, AppendsTheRuleInsideTheHoverBlock) {
    EXPECT_EQ(appendingHoverRule(GetParam().text, u"#x:hover", u"color", u"teal"),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    HoverRules, HoverRuleTest,
    testing::Values(
        HoverRuleCase{"EmptyText", u"",
                      u"@media (hover: hover) {\n    #x:hover {\n        color: teal;\n    }\n}\n"},
        HoverRuleCase{
            "TextWithoutFinalLineBreak", u"a{}",
            u"a{}\n@media (hover: hover) {\n    #x:hover {\n        color: teal;\n    }\n}\n"},
        HoverRuleCase{
            "CrLfStaysCrLf", u"a{}\r\n",
            u"a{}\r\n@media (hover: hover) {\r\n    #x:hover {\r\n        color: teal;\r\n"
            u"    }\r\n}\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoverRuleTest, TheAppendedRuleIsFoundAsTheHoverRuleWithItsContext) {
    const std::u16string text =
        appendingHoverRule(u"#x{color:red}\n", u"#x:hover", u"color", u"teal");
    const CSSDocument document(text);
    const auto rule = variantRule(document.allRules(), u"#x:hover", "hover");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->context, std::vector<std::u16string>{std::u16string(hoverMediaCondition)});
    EXPECT_EQ(document.declarations(u"#x:hover", &*rule).at(u"color"), u"teal");
}

} // namespace
} // namespace quarnet
