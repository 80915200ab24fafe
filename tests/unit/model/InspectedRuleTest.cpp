/*
 * Checks how one inspected rule is found among the rules reported for an element. Each case asks
 * about a different rule against the same list of five records, built anew in the test body. The
 * answer has three states: matched, not matched, and nullopt when there are no records to judge
 * by.
 */
#include "preview/model/InspectedRule.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace quarnet {
namespace {

// The key must equal the theme constant below, which the cases use to name the same sheet;
// otherwise no page rule would be found.
MatchRecord pageMatch(const std::string& selector, std::int64_t occurrence = 0) {
    MatchRecord match;
    match.selector = selector;
    match.key = "page|sheet:link:theme.css#0";
    match.occurrence = occurrence;
    match.conditionsActive = true;
    return match;
}

// A rule from the added CSS has no sheet key, which is why the key is cleared after being copied
// from pageMatch.
MatchRecord overrideMatch(const std::string& selector) {
    MatchRecord match = pageMatch(selector);
    match.key.reset();
    match.origin = MatchOrigin::override;
    return match;
}

// The rule lists its sheet key, selector, conditions and occurrence. Conditions of nullopt mean
// that the rule is not located yet, whereas an empty list means that it is known to have none.
struct InspectedCase {
    const char* name;
    InspectedRule rule;
    std::optional<bool> matches;
};

void PrintTo(const InspectedCase& example, std::ostream* stream) {
    *stream << example.name;
}

class InspectedRuleMatchesTest : public ::testing::TestWithParam<InspectedCase> {};

TEST_P(InspectedRuleMatchesTest, TellsWhetherTheElementMatchesTheInspectedRule) {
    MatchRecord hover = pageMatch(".card:hover");
    // A related record is for another state of the element, so it does not count as a match
    // although its selector and key agree.
    hover.related = true;
    MatchRecord print = pageMatch(".card");
    print.context = {"@media print"};
    print.conditionsActive = false;
    // The plain ".card" is present as occurrence 1 only. Asking for occurrence 0 thus fails, yet
    // the unlocated rule with 0 succeeds, because the occurrence is not compared until the
    // conditions are known.
    const std::vector<MatchRecord> matched{pageMatch("h3"), pageMatch(".card", 1),
                                           overrideMatch("#title"), hover, print};
    EXPECT_EQ(inspectedRuleMatches(matched, GetParam().rule), GetParam().matches);
}

const std::string theme = "page|sheet:link:theme.css#0";

INSTANTIATE_TEST_SUITE_P(
    InspectedRules, InspectedRuleMatchesTest,
    ::testing::Values(
        InspectedCase{"PageRuleInItsCopy", {theme, "h3", std::vector<std::string>{}, 0}, true},
        InspectedCase{"OtherOccurrence", {theme, ".card", std::vector<std::string>{}, 0}, false},
        InspectedCase{"ThatOccurrence", {theme, ".card", std::vector<std::string>{}, 1}, true},
        InspectedCase{"NotLocatedYet", {theme, ".card", std::nullopt, 0}, true},
        InspectedCase{"SameSelectorInTheOverrideCSS", {std::nullopt, "h3", std::nullopt, 0}, false},
        InspectedCase{
            "OverrideRule", {std::nullopt, "#title", std::vector<std::string>{}, 0}, true},
        InspectedCase{"RuleOfAnotherElement", {theme, ".reveal small", std::nullopt, 0}, false},
        InspectedCase{"AnotherStatesRule", {theme, ".card:hover", std::nullopt, 0}, false},
        InspectedCase{"ConditionThatDoesNotHold",
                      {theme, ".card", std::vector<std::string>{"@media print"}, 0},
                      false}),
    [](const ::testing::TestParamInfo<InspectedCase>& info) { return info.param.name; });

// An empty list gives nullopt, not false: without a report it is unknown whether the element
// matches.
TEST(InspectedRuleReportTest, WithoutMatchesThereIsNothingToTell) {
    EXPECT_EQ(inspectedRuleMatches({}, {std::nullopt, "h3", std::nullopt, 0}), std::nullopt);
}

} // namespace
} // namespace quarnet
