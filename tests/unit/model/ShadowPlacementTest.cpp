// Where a selection report places an element inside a component, and where the first
// inspector edit of such an element goes.

#include "preview/model/PageRecords.hpp"
#include "preview/model/ShadowEdits.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarnet {
namespace {

using nlohmann::json;

// Fills in the page and document every report here shares, so a test passes only the fields it is
// about. The json is taken by value, so the caller's object stays as it was.
std::optional<SelectionReport> reportWith(json fields) {
    fields["page"] = "https://a.test/";
    fields["documentID"] = "d1";
    return parseSelectionReport(fields);
}

TEST(ShadowPlacementTest, ReadsTheHostAndThePartSelector) {
    const auto report =
        reportWith({{"shadow", {{"host", "#card"}, {"partSelector", "#card::part(title)"}}},
                    {"closedShadow", true}});
    ASSERT_TRUE(report);
    EXPECT_EQ(report->shadow, (ShadowPlacement{"#card", "#card::part(title)"}));
    EXPECT_TRUE(report->closedShadow);
}

TEST(ShadowPlacementTest, WithoutAHostTheElementIsInTheDocument) {
    // A string, an empty object, a host that is a number and a part selector without a host: each
    // loses the placement but not the report. "yes" is no boolean, so closedShadow reads as false.
    for (const json& shadow : {json("#card"), json::object(), json{{"host", 3}},
                               json{{"partSelector", "#card::part(title)"}}}) {
        const auto report = reportWith({{"shadow", shadow}, {"closedShadow", "yes"}});
        ASSERT_TRUE(report) << shadow;
        EXPECT_FALSE(report->shadow) << shadow;
        EXPECT_FALSE(report->closedShadow);
    }
    // A part selector of the wrong type is dropped alone; the host still places the element.
    const auto partless = reportWith({{"shadow", {{"host", "#card"}, {"partSelector", 1}}}});
    ASSERT_TRUE(partless);
    EXPECT_EQ(partless->shadow, (ShadowPlacement{"#card", std::nullopt}));
}

// Selector and key are the same in every record, so the routes below can differ only by host, the
// adopted flag and the winner's index.
MatchRecord componentRule(std::string host) {
    MatchRecord record;
    record.selector = "h2";
    record.key = "https://a.test/|sheet:shadow:#card|style:1";
    record.host = std::move(host);
    return record;
}

TEST(ShadowEditRouteTest, TheComponentsWinningRuleThenThePartThenNothing) {
    const ShadowPlacement withPart{"#card", "#card::part(title)"};
    const ShadowPlacement withoutPart{"#card", std::nullopt};
    MatchRecord adopted = componentRule("#card");
    adopted.adopted = true;
    MatchRecord outer = componentRule("#card");
    outer.host.reset();
    const std::vector<MatchRecord> matched = {outer, componentRule("#other"), adopted,
                                              componentRule("#card")};
    // The numbers index matched: 0 has no host, 1 belongs to #other, 2 is adopted and 3 is the
    // plain #card rule. Width's 9 lies past the four records, so an index has to be checked before
    // use; height has no winner at all.
    const std::map<std::string, std::size_t> winners = {
        {"letter-spacing", 0}, {"top", 1}, {"font-size", 2}, {"color", 3}, {"width", 9}};

    // Color is won by record 3, so that rule takes the edit even though a part exists, and the
    // route carries no selector.
    EXPECT_EQ(shadowEditRoute(withPart, matched, winners, "color"),
              (ShadowEditRoute{ShadowEditRoute::Kind::componentRule, 3, ""}));
    EXPECT_EQ(shadowEditRoute(withoutPart, matched, winners, "color").kind,
              ShadowEditRoute::Kind::componentRule);
    // A winner the component's own block does not hold, or none: the part, when there is one.
    for (const std::string property : {"letter-spacing", "top", "font-size", "width", "height"}) {
        EXPECT_EQ(shadowEditRoute(withPart, matched, winners, property),
                  (ShadowEditRoute{ShadowEditRoute::Kind::part, 0, "#card::part(title)"}))
            << property;
        EXPECT_EQ(shadowEditRoute(withoutPart, matched, winners, property).kind,
                  ShadowEditRoute::Kind::unreachable)
            << property;
    }
    // An empty part selector counts as none, or the edit would be routed to a rule with no
    // selector.
    EXPECT_EQ(shadowEditRoute({"#card", ""}, {}, {}, "color").kind,
              ShadowEditRoute::Kind::unreachable);
}

} // namespace
} // namespace quarnet
