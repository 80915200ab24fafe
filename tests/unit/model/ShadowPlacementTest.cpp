// Where a selection report places an element inside a component, and where the first
// inspector edit of such an element goes.

#include "preview/model/PageRecords.hpp"
#include "preview/model/ShadowEdits.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarnet {
namespace {

using nlohmann::json;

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
    for (const json& shadow : {json("#card"), json::object(), json{{"host", 3}},
                               json{{"partSelector", "#card::part(title)"}}}) {
        const auto report = reportWith({{"shadow", shadow}, {"closedShadow", "yes"}});
        ASSERT_TRUE(report) << shadow;
        EXPECT_FALSE(report->shadow) << shadow;
        EXPECT_FALSE(report->closedShadow);
    }
    const auto partless = reportWith({{"shadow", {{"host", "#card"}, {"partSelector", 1}}}});
    ASSERT_TRUE(partless);
    EXPECT_EQ(partless->shadow, (ShadowPlacement{"#card", std::nullopt}));
}

TEST(ShadowEditRouteTest, APartIsReachedThroughItsSelectorAndNothingElseIs) {
    EXPECT_EQ(shadowEditRoute({"#card", "#card::part(title)"}),
              (ShadowEditRoute{ShadowEditRoute::Kind::part, "#card::part(title)"}));
    EXPECT_EQ(shadowEditRoute({"#card", std::nullopt}).kind, ShadowEditRoute::Kind::unreachable);
    EXPECT_EQ(shadowEditRoute({"#card", ""}).kind, ShadowEditRoute::Kind::unreachable);
}

} // namespace
} // namespace quarnet
