#include "preview/model/RuleLocator.hpp"

#include "css/CSSDocument.hpp"
#include "css/CSSTextScan.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using RuleLocator::Locator;

std::vector<CSSRule> rulesOf(const std::u16string& text) {
    return CSSDocument(text).allRules();
}

// Where the n-th occurrence of `needle` starts (for picking a rule by its text).
std::int64_t positionOf(const std::u16string& text, const std::u16string& needle, int nth = 0) {
    std::size_t at = text.find(needle);
    while (nth-- > 0) {
        at = text.find(needle, at + 1);
    }
    // With nth at 0, a needle that is absent leaves npos, which the cast turns into -1, so ruleAt
    // finds nothing and throws.
    return static_cast<std::int64_t>(at);
}

// Answers the first rule whose half-open range holds the position. The reference points into the
// caller's vector and lasts no longer than it.
const CSSRule& ruleAt(const std::vector<CSSRule>& rules, std::int64_t position) {
    for (const auto& rule : rules) {
        if (rule.whole.location <= position && position < rule.whole.end()) {
            return rule;
        }
    }
    throw std::logic_error("no rule there");
}

const std::u16string fixtureText = u"#fixture { color: red; }\n"
                                   u"#fixture { color: blue; }\n"
                                   u"@media (min-width: 1px) { #fixture { color: green; } }\n";

TEST(RuleLocatorTest, DuplicatesAreToldApartByContextAndOccurrence) {
    const auto rules = rulesOf(fixtureText);
    ASSERT_EQ(rules.size(), 3u);

    const Locator second = RuleLocator::locate(rules, rules[1]);
    EXPECT_EQ(second.selector, u"#fixture");
    EXPECT_EQ(second.context, std::vector<std::u16string>{});
    // rules[0] has the same selector and the same empty context and counts as 0, so this one is 1.
    // The rule inside @media starts again at 0.
    EXPECT_EQ(second.occurrence, 1);
    EXPECT_EQ(RuleLocator::target(rules, second), rules[1]);
    EXPECT_EQ(RuleLocator::inspected(rules, second), rules[1]);

    const Locator third = RuleLocator::locate(rules, rules[2]);
    EXPECT_EQ(third.context, std::vector<std::u16string>{u"@media (min-width: 1px)"});
    EXPECT_EQ(third.occurrence, 0);
    EXPECT_EQ(RuleLocator::target(rules, third), rules[2]);
}

TEST(RuleLocatorTest, LocatorSurvivesRespacingAndDropsWhenItsRuleIsGone) {
    const Locator locator{u"ul>li,a", std::vector<std::u16string>{u"@media screen"}, 1};
    const std::u16string respaced = u"@media  screen { ul > li , a {} ul >li, a { color: red } }";
    const auto rules = rulesOf(respaced);
    // Spacing is ignored in the context and in the selectors, so both rules match and occurrence 1
    // takes the second.
    EXPECT_EQ(RuleLocator::target(rules, locator), rules[1]);

    const auto fewer = rulesOf(u"@media screen { ul > li, a {} }");
    EXPECT_EQ(RuleLocator::target(fewer, locator), std::nullopt);
    // Here the context is absent rather than empty, and target answers nothing.
    EXPECT_EQ(RuleLocator::target(rules, Locator{u"ul>li,a", std::nullopt, 0}), std::nullopt);
}

// Two rules whose selectors differ only in spacing: counting the occurrence among exact
// matches would give 0 for the second, and resolving would then return the first.
TEST(RuleLocatorTest, ResolvingGivesBackTheRecordedRuleWhenSelectorsDifferOnlyInSpacing) {
    const std::u16string text = u"a>b { color: red; }\na > b { color: blue; }\n";
    const auto rules = rulesOf(text);
    // Only the second rule is written with spaces, so this search cannot land in the first.
    const auto& second = ruleAt(rules, positionOf(text, u"a > b"));

    const Locator locator = RuleLocator::locate(rules, second);

    EXPECT_EQ(RuleLocator::target(rules, locator), second);
}

TEST(RuleLocatorTest, WithoutContextOnlyAUniqueTopLevelRuleIsInspected) {
    const std::u16string twice = u".card {} .card {} @media print { .solo {} }";
    const auto rules = rulesOf(twice);
    // Two top-level .card rules match, so the choice is ambiguous and nothing is answered.
    EXPECT_EQ(RuleLocator::inspected(rules, Locator{u".card", std::nullopt, 0}), std::nullopt);
    // Only top-level rules count, and the selector must match exactly.
    EXPECT_EQ(RuleLocator::inspected(rules, Locator{u".solo", std::nullopt, 0}), std::nullopt);

    const std::u16string once = u".card {} .other {}";
    const auto single = rulesOf(once);
    EXPECT_EQ(RuleLocator::inspected(single, Locator{u".card", std::nullopt, 0}), single[0]);
    EXPECT_EQ(RuleLocator::inspected(single, Locator{u" .card", std::nullopt, 0}), std::nullopt);
}

// Candidates kept up to date with a table as it is edited resolve every locator as the rules
// themselves do.
TEST(RuleLocatorTest, CandidatesFollowingATableResolveAsTheRulesDo) {
    std::u16string text = u"#a { color: red; }\n@media (min-width: 1px) { #a { top: 0 } }\n"
                          u"#a{}\n.b {}\n@media (min-width:1px) { #a {} .b {} }\n";
    CSSTextScan scan(text);
    const std::vector<std::pair<std::u16string, std::optional<std::vector<std::u16string>>>> keys =
        {{u"#a", std::vector<std::u16string>{}},
         {u"#a", std::vector<std::u16string>{u"@media (min-width: 1px)"}},
         {u".b", std::nullopt},
         {u"#a", std::nullopt}};
    std::vector<RuleLocator::Candidates> kept;
    for (const auto& [selector, context] : keys) {
        kept.emplace_back(scan.rules(), text, selector, context);
    }
    const std::u16string pieces[] = {u"#a {}", u".b{x:y}", u"}",
                                     u"{",     u" ",       u"@media (min-width: 1px) {"};
    for (int step = 0; step < 300; ++step) {
        const std::size_t at = (static_cast<std::size_t>(step) * 7919) % (text.size() + 1);
        const std::u16string& piece = pieces[static_cast<std::size_t>(step) % std::size(pieces)];
        const std::int64_t removed =
            step % 3 == 0 ? std::min<std::int64_t>(3, static_cast<std::int64_t>(text.size() - at))
                          : 0;
        text.replace(at, static_cast<std::size_t>(removed), piece);
        const RuleTableChange change = scan.edit(text, static_cast<std::int64_t>(at), removed,
                                                 static_cast<std::int64_t>(piece.size()));
        const auto rules = scan.rules().rules(text);
        for (std::size_t index = 0; index < keys.size(); ++index) {
            kept[index].follow(scan.rules(), text, change);
            const RuleLocator::Candidates fresh(scan.rules(), text, keys[index].first,
                                                keys[index].second);
            ASSERT_EQ(kept[index].indexes(), fresh.indexes()) << "step " << step;
            for (std::int64_t occurrence = 0; occurrence < 3; ++occurrence) {
                const Locator locator{keys[index].first, keys[index].second, occurrence};
                const auto found = RuleLocator::inspected(kept[index], locator);
                const auto expected = RuleLocator::inspected(rules, locator);
                ASSERT_EQ(found ? std::optional<CSSRule>(rules[*found]) : std::nullopt, expected);
            }
        }
        if (text.size() > 2000) {
            break;
        }
    }
}

} // namespace
} // namespace quarnet
