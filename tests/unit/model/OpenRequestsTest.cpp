#include "app/model/OpenRequests.hpp"

#include "localization/CSSLocalization.hpp"
#include "tabs/model/PreviewWorkspace.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(OpenRequestsTest, PagesStyleSheetsAndTheRestAreToldApart) {
    const OpenPlan plan = planOpening(
        {"https://example.com/a?b=1", "file:///home/u/site/index.HTML", "file:///home/u/a.css",
         "file:///home/u/b.CSS", "file:///home/u/notes.txt", "ftp://example.com/x",
         "https://user:secret@example.com/", "file:///home/u/page.xhtml"},
        16);
    ASSERT_EQ(plan.pages.size(), 3u);
    EXPECT_EQ(plan.pages[0].webAddress, "https://example.com/a?b=1");
    EXPECT_EQ(plan.pages[1].file, std::filesystem::path("/home/u/site/index.HTML"));
    EXPECT_FALSE(plan.pages[1].webAddress);
    EXPECT_EQ(plan.pages[2].file, std::filesystem::path("/home/u/page.xhtml"));
    EXPECT_EQ(plan.styleSheet, std::filesystem::path("/home/u/a.css"));
    EXPECT_EQ(plan.extraStyleSheets, std::vector<std::string>{"b.CSS"});
    // An address with credentials is refused as the address field refuses it.
    EXPECT_EQ(plan.refused, (std::vector<std::string>{"notes.txt", "ftp://example.com/x",
                                                      "https://user:secret@example.com/"}));
    EXPECT_TRUE(plan.overLimit.empty());
}

TEST(OpenRequestsTest, PagesBeyondTheRoomForTabsAreRefusedByName) {
    const OpenPlan plan = planOpening(
        {"file:///s/1.html", "file:///s/2.html", "file:///s/3.html", "file:///s/a.css"}, 2);
    EXPECT_EQ(plan.pages.size(), 2u);
    EXPECT_EQ(plan.overLimit, std::vector<std::string>{"3.html"});
    // The style sheet needs no tab of its own.
    EXPECT_TRUE(plan.styleSheet);
    EXPECT_EQ(openRefusalText(plan), L("タブは %@ 個までのため開けませんでした: %@",
                                       std::to_string(maxPreviewTabs), std::string("3.html")));

    EXPECT_EQ(openRefusalText(planOpening({"https://example.com/"}, 16)), "");
    const OpenPlan refused = planOpening({"file:///s/a.txt", "file:///s/b.txt"}, 16);
    EXPECT_EQ(openRefusalText(refused),
              L("開けないファイルまたはアドレスです: %@", "a.txt" + L("、") + "b.txt"));
}

} // namespace
} // namespace quarnet
