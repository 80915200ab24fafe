/*
 * Runs the app's own model checks in a temporary folder and requires each to hold, then pins how
 * outcomes are summed up and which theme names read as dark.
 */
#include "app/model/SelfTest.hpp"

#include "app/model/Appearance.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/unit/model/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(SelfTestTest, TheModelChecksHoldAndTheReportCountsThem) {
    const testing::TemporaryFolder folder;
    const std::vector<CheckOutcome> outcomes = modelSelfChecks(folder.path());
    ASSERT_FALSE(outcomes.empty());
    for (const CheckOutcome& outcome : outcomes) {
        EXPECT_TRUE(outcome.held) << outcome.what << ": " << outcome.detail;
    }
    EXPECT_TRUE(allHeld(outcomes));
    // No outcomes at all is not success, so a run that checked nothing does not pass.
    EXPECT_FALSE(allHeld({}));

    // The failed check shows its detail after the dash, and the summary takes the total, 2, before
    // the failures, 1.
    const std::vector<CheckOutcome> mixed{{"a", true, ""}, {"b", false, "found c"}};
    EXPECT_FALSE(allHeld(mixed));
    EXPECT_EQ(checkReport(mixed),
              "✓ a\n✗ b — found c\n" +
                  L("%@ 件中 %@ 件のチェックが失敗しました", std::string("2"), std::string("1")) +
                  "\n");
}

TEST(ThemeNameTest, DarkVariantsAreDark) {
    EXPECT_TRUE(themeNameIsDark("Adwaita:dark"));
    EXPECT_TRUE(themeNameIsDark("Adwaita-dark"));
    EXPECT_FALSE(themeNameIsDark("Adwaita"));
    EXPECT_FALSE(themeNameIsDark("HighContrastInverse"));
    EXPECT_FALSE(themeNameIsDark(""));
}

} // namespace
} // namespace quarnet
