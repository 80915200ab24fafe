// A site changes under the user: the loaded page's stylesheet differs from the text an edited
// copy started from, the status line says so, and the changes window rebases the copy onto
// the new text when the two sets of changes are apart, or shows where they meet.

#include "localization/CSSLocalization.hpp"
#include "tests/app/ChangesTestSupport.hpp"

namespace quarnet {
namespace {

using namespace testing;

struct RebaseCase {
    const char* name;
    // The rule the site changes (the copy changes rule 2).
    int siteLine;
    bool clean;
};

void PrintTo(const RebaseCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RebaseTest : public ChangesFixture, public ::testing::WithParamInterface<RebaseCase> {};

TEST_P(RebaseTest, MergesChangesApartAndKeepsTheCopyOnAConflict) {
    ASSERT_TRUE(openSite());
    ASSERT_TRUE(openLinkedCopy("site.css"));
    const std::string key = copyKey("css/site.css");
    const std::string mine = siteCSSWith(2, 20);
    edit(mine);
    EXPECT_EQ(app().tabState().virtualBase.at(key), siteCSS());

    // The site's own file changes, and the page is loaded again.
    const std::string theirs = siteCSSWith(GetParam().siteLine, 90);
    writeSiteFile("css/site.css", theirs);
    app().reloadPage();
    ASSERT_TRUE(waitForStatus(L("元の CSS が更新されました: %@", "css/site.css")));
    ASSERT_TRUE(waitForPage(tab(0)));

    app().showChanges();
    const auto entry = entryTitled("css/site.css");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->upstreamChanged);
    changesWindow().selectEntry(0);
    EXPECT_TRUE(changesWindow().rebaseButton().get_visible());

    app().rebaseChange(*entry);
    if (GetParam().clean) {
        const std::string merged = withMargin(theirs, 2, 20);
        EXPECT_EQ(app().tabState().activeSource, key);
        EXPECT_EQ(app().editorText(), merged);
        EXPECT_EQ(app().tabState().virtualBase.at(key), theirs);
        EXPECT_EQ(status(), L("最新の CSS に合わせました: %@", "css/site.css"));
        // Nothing but the user's own change is left to export, and the rebase is undoable.
        EXPECT_FALSE(entryTitled("css/site.css")->upstreamChanged);
        EXPECT_NE(activePatch().find("-.rule-2 { margin: 2px; }\r\n+.rule-2 { margin: 20px; }\r\n"),
                  std::string::npos);
        EXPECT_EQ(activePatch().find("rule-9 { margin: 9px"), std::string::npos);
        app().code->undo();
        EXPECT_EQ(app().editorText(), mine);
    } else {
        EXPECT_EQ(app().tabState().virtualCache.at(key), mine);
        EXPECT_EQ(app().tabState().virtualBase.at(key), siteCSS());
        EXPECT_EQ(status(), L("最新の CSS と同じ箇所が変更されているため合わせられません: %@",
                              "css/site.css"));
        const auto conflicted = entryTitled("css/site.css");
        ASSERT_TRUE(conflicted && conflicted->conflicts);
        changesWindow().selectEntry(0);
        const std::string shown = changesWindow().shownText();
        EXPECT_NE(shown.find("<<<<<<< " + L("編集中のコピー")), std::string::npos) << shown;
        EXPECT_NE(shown.find(".rule-2 { margin: 20px; }"), std::string::npos) << shown;
        EXPECT_NE(shown.find(".rule-2 { margin: 90px; }"), std::string::npos) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(SiteChanges, RebaseTest,
                         ::testing::Values(RebaseCase{"ApartMerges", 9, true},
                                           RebaseCase{"SameRuleConflicts", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
