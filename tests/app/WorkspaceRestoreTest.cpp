// Start-up from the workspace file: which tabs come back, which of them loads, what a
// restored tab shows, and what happens to a file that cannot be read.

#include "app/model/ControlItems.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/model/FileURL.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>

namespace quarnet {
namespace {

using testing::runUntil;

// The editor text expected when neither a workspace file nor draft.css exists. The comparison is
// exact, so the closing newline counts.
std::string defaultDraft() {
    return L("/* Quarnet — この CSS はプレビュー内だけに適用されます。 */\n");
}

class WorkspaceRestoreTest : public testing::TabFixture {
protected:
    // Call this before launch(), since the file is read at start-up. It goes through
    // encodeWorkspace, so a test can hold values that are well formed but out of date, such as a
    // selection past the end of the text.
    void writeWorkspace(const PreviewWorkspace& workspace) {
        writeDataFile("Preview/preview-tabs.json", encodeWorkspace(workspace));
    }

    // Finds set-aside files by name prefix alone, because what follows the prefix is not fixed.
    // The order is whatever the directory gives, so callers check the count before using an
    // element.
    [[nodiscard]] static std::vector<std::filesystem::path> setAsideFiles() {
        std::vector<std::filesystem::path> found;
        const std::filesystem::path folder = previewWorkspacePath().parent_path();
        // directory_iterator throws on a folder that does not exist, and a test may ask before
        // anything has created it.
        if (!std::filesystem::is_directory(folder)) {
            return found;
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().starts_with("preview-tabs.json.unreadable-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }
};

// One damaged workspace file. The name becomes part of the test's name, so it must be unique and
// hold only letters and digits.
struct UnreadableCase {
    const char* name;
    std::string bytes;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside
// UnreadableCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const UnreadableCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base next
// to the one the fixture already has.
class UnreadableWorkspaceTest : public WorkspaceRestoreTest,
                                public ::testing::WithParamInterface<UnreadableCase> {};

// draft.css is planted next to the damaged file, so the fresh tab can be told apart from one
// holding the default draft: its text must be the red rule.
TEST_P(UnreadableWorkspaceTest, StartsFreshAndKeepsTheFileAsideForTheUser) {
    writeDataFile("draft.css", "p { color: red; }");
    writeDataFile("Preview/preview-tabs.json", GetParam().bytes);
    launch();

    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_EQ(app().editorText(), "p { color: red; }");
    EXPECT_EQ(app().activeTab->state.overrideCSS, "p { color: red; }");

    const auto aside = setAsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testing::fileBytes(aside.front()), GetParam().bytes);
    // The fresh workspace is written beside it, never over it.
    app().persistPreviewWorkspace();
    EXPECT_TRUE(savedWorkspace());
    EXPECT_EQ(testing::fileBytes(aside.front()), GetParam().bytes);
}

// Builds a workspace that is right except for one field of its only tab, so that field alone can
// be the reason for refusing it. The replacement is JSON text, not a plain value: "yes" with its
// quotes becomes a string. An empty replacement removes the key; it could not be mistaken for a
// value, as empty text is not valid JSON.
std::string tabObject(const std::string& replacedKey, const std::string& replacement) {
    nlohmann::json tab = nlohmann::json::parse(
        encodeWorkspace(PreviewWorkspace{{PreviewTabState{"0F8FAD5B-D9CB-469F-A165-70867728950E"}},
                                         "0F8FAD5B-D9CB-469F-A165-70867728950E"}));
    if (replacement.empty()) {
        tab["tabs"][0].erase(replacedKey);
    } else {
        tab["tabs"][0][replacedKey] = nlohmann::json::parse(replacement);
    }
    return tab.dump(2);
}

// The first two cases parse as JSON but have the wrong shape; the third breaks off inside an array
// and fails in the parser itself. The lambda names the tests after the cases instead of numbering
// them.
INSTANTIATE_TEST_SUITE_P(Workspaces, UnreadableWorkspaceTest,
                         ::testing::Values(UnreadableCase{"MissingWidth", tabObject("width", "")},
                                           UnreadableCase{"DirtyAsText",
                                                          tabObject("dirty", R"("yes")")},
                                           UnreadableCase{"NotJson", "{\"tabs\": ["}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WorkspaceRestoreTest, TwentyTabsRestoreSixteenAndOnlyTheSelectedOneLoads) {
    PreviewWorkspace workspace;
    // Path, title and CSS all carry the index, so a request count or the editor's text shows which
    // tab it belongs to.
    for (int index = 0; index < 20; ++index) {
        const std::string path = "/tab" + std::to_string(index) + ".html";
        server->setBody(path, "text/html", "<title>Tab " + std::to_string(index) + "</title>");
        PreviewTabState state;
        state.location = PreviewLocation{server->url(path), std::nullopt};
        state.overrideCSS = "/* tab " + std::to_string(index) + " */";
        workspace.tabs.push_back(state);
    }
    // A saved selection past the end of its text and a width the popup no longer has.
    workspace.tabs[2].selectionStart = 1000;
    workspace.tabs[2].selectionLength = 5;
    workspace.tabs[2].width = 99;
    workspace.selected = workspace.tabs[2].id;
    writeWorkspace(workspace);
    launch();

    ASSERT_EQ(app().tabs.size(), maxPreviewTabs);
    // Index 15 is the last of sixteen, so the tabs are kept in order from the front and those with
    // index 16 to 19 are dropped.
    EXPECT_EQ(tab(15).state.id, workspace.tabs[15].id);
    ASSERT_EQ(app().activeTab, &tab(2));
    EXPECT_EQ(app().editorText(), "/* tab 2 */");
    // The selection is counted in UTF-16 units. The text has 11, so a saved start of 1000 with
    // length 5 is pulled back to an empty selection at 11.
    const auto length = static_cast<std::int64_t>(toUtf16("/* tab 2 */").size());
    EXPECT_EQ(app().code->selection(), (TextRange{length, 0}));
    // The picker counts from zero, so the unknown width 99 must end up on the last title.
    EXPECT_EQ(app().previewViews.widthPicker->get_selected(), previewWidthTitles().size() - 1);
    ASSERT_TRUE(waitForPage(tab(2)));
    // Runs after the selected page has loaded, so its request has already been counted and a zero
    // for another tab means that tab did not load along with it.
    for (std::size_t index = 0; index < app().tabs.size(); ++index) {
        const std::string path = "/tab" + std::to_string(index) + ".html";
        EXPECT_EQ(tab(index).started, index == 2) << index;
        EXPECT_EQ(server->requestCount(path), index == 2 ? 1 : 0) << path;
    }

    // A restored tab loads when it is first selected. The zero for tab 6 shows that its neighbour
    // is not loaded with it.
    app().selectPreviewTab(5);
    ASSERT_TRUE(waitForPage(tab(5)));
    EXPECT_EQ(server->requestCount("/tab5.html"), 1);
    EXPECT_EQ(app().editorText(), "/* tab 5 */");
    EXPECT_EQ(server->requestCount("/tab6.html"), 0);
}

TEST_F(WorkspaceRestoreTest, ACopyOfAnotherDocumentIsNotAppliedAndTheEditorShowsTheOverrideCSS) {
    PreviewTabState state;
    state.location = PreviewLocation{server->url("/page.html"), std::nullopt};
    state.overrideCSS = "p { color: rgb(6, 6, 6); }";
    // The part before the bar is the address of the document the copy was made from. Here it
    // differs from the tab's own location, which makes the copy foreign.
    const std::string foreignKey = "http://elsewhere.test/page.html|sheet:0";
    state.virtualCache = {{foreignKey, "h1 { color: rgb(9, 9, 9); }"}};
    state.activeSource = foreignKey;
    state.element = "#title";
    writeWorkspace(PreviewWorkspace{{state}, state.id});
    launch();

    // Before the page is loaded the editor still shows the saved open copy. The switch to the
    // override CSS comes only with the loaded document.
    EXPECT_EQ(app().editorText(), "h1 { color: rgb(9, 9, 9); }");
    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_FALSE(app().tabState().activeSource);
    EXPECT_EQ(app().editorText(), "p { color: rgb(6, 6, 6); }");
    // The foreign copy is put aside, not lost: its text must survive in the cache.
    EXPECT_EQ(app().tabState().virtualCache.at(foreignKey), "h1 { color: rgb(9, 9, 9); }");
    EXPECT_TRUE(app().tabState().element.empty());
    EXPECT_TRUE(waitForStyle(app().web, "#note", "color", "rgb(6, 6, 6)"));
    // The page's own heading colour, not the copy's 9, 9, 9. It is read after the wait on #note,
    // when the tab's CSS is known to have reached the page.
    EXPECT_EQ(computedStyle(app().web, "h1", "color"), "rgb(10, 20, 30)");
}

// Following an anchor keeps the document: its open copy keeps its key, and the page reopened
// at the anchor takes the copy back.
// Only the copy in the editor is sent with each edit; the others must come back with every
// new document of their page.
TEST_F(WorkspaceRestoreTest, EveryEditedCopyOfThePageStaysAppliedAfterAReloadAndARestart) {
    start();
    ASSERT_TRUE(openInActiveTab(server->url("/two-sheets.html")));
    ASSERT_TRUE(openLinkedCopy("style.css"));
    edit("h1 { color: rgb(1, 1, 1); }\n");
    ASSERT_TRUE(openLinkedCopy("second.css"));
    edit(".aside { color: rgb(2, 2, 2); }\n");
    // Leaves neither copy open in the editor, so from here on both colours have to come from the
    // stored copies.
    app().showOverrides();
    ASSERT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(1, 1, 1)"));
    ASSERT_TRUE(waitForStyle(app().web, "#aside", "color", "rgb(2, 2, 2)"));

    // Marks the current window object. A new document gets a new one, so the mark is gone only
    // after a real reload; without it the checks below could pass on the old page.
    static_cast<void>(evaluate(app().web, "window.beforeReload = true"));
    app().reloadPage();
    ASSERT_TRUE(runUntil([&] {
        return pageDone(*app().activeTab) &&
               evaluate(app().web, "typeof window.beforeReload") == nlohmann::json("undefined");
    }));
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(1, 1, 1)"));
    EXPECT_TRUE(waitForStyle(app().web, "#aside", "color", "rgb(2, 2, 2)"));

    restart();
    ASSERT_TRUE(waitForPage(*app().activeTab));
    EXPECT_FALSE(app().tabState().activeSource) << "the editor shows the override CSS";
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(1, 1, 1)"));
    EXPECT_TRUE(waitForStyle(app().web, "#aside", "color", "rgb(2, 2, 2)"));
}

TEST_F(WorkspaceRestoreTest, ACopyStaysWithItsPageAfterAnAnchorAndARestart) {
    start();
    app().addPreviewTab(server->url("/page.html"));
    ASSERT_TRUE(waitForPage(tab(1)));
    ASSERT_TRUE(openLinkedCopy("style.css"));
    // Copied into a string of its own, because it is compared after the restart has replaced the
    // app's state.
    const std::string key = *app().tabState().activeSource;
    edit("h1 { color: rgb(4, 4, 4); }");
    ASSERT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(4, 4, 4)"));
    static_cast<void>(evaluate(app().web, "location.hash = 'part'; 1", ""));
    // The view's address has to show the anchor before the save, or the workspace could be written
    // with the old location.
    ASSERT_TRUE(runUntil([&] { return viewURL(app().web).ends_with("#part"); }));
    app().persistPreviewWorkspace();

    restart();
    ASSERT_TRUE(waitForPage(*app().activeTab));
    EXPECT_TRUE(viewURL(app().web).ends_with("#part"));
    EXPECT_EQ(app().tabState().activeSource, key);
    EXPECT_EQ(app().editorText(), "h1 { color: rgb(4, 4, 4); }");
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(4, 4, 4)"));
}

TEST_F(WorkspaceRestoreTest, AnOpenCopyWithoutItsTextComesBackAsTheOverrideCSS) {
    PreviewTabState state;
    state.location = PreviewLocation{server->url("/page.html"), std::nullopt};
    state.overrideCSS = "p { color: rgb(6, 6, 6); }";
    // Names a copy as open while virtualCache stays empty, so there is no text to show for it.
    state.activeSource = server->url("/page.html") + "|sheet:0";
    writeWorkspace(PreviewWorkspace{{state}, state.id});
    launch();

    // Otherwise the override CSS would stand in for the page's stylesheet and be saved as it.
    EXPECT_FALSE(app().tabState().activeSource);
    EXPECT_EQ(app().editorText(), "p { color: rgb(6, 6, 6); }");
    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_TRUE(waitForStyle(app().web, "#note", "color", "rgb(6, 6, 6)"));
    EXPECT_EQ(computedStyle(app().web, "h1", "color"), "rgb(10, 20, 30)");
    // The override text must not have been stored under the missing copy's key.
    EXPECT_TRUE(app().tabState().virtualCache.empty());
}

TEST_F(WorkspaceRestoreTest, ALocalPageItsFolderNoLongerGrantsShowsTheSamplePage) {
    // This folder is never created, so neither the page nor the folder it was granted with can be
    // opened.
    const std::filesystem::path gone = temporaryFolder() / "gone";
    PreviewTabState state;
    state.location = PreviewLocation{*fileURL(gone / "page.html"), *fileURL(gone)};
    state.overrideCSS = "/* kept */";
    writeWorkspace(PreviewWorkspace{{state}, state.id});
    launch();

    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_EQ(app().previewViews.address->get_text().raw(), L("サンプルページ"));
    EXPECT_EQ(app().editorText(), "/* kept */");
    // The location is dropped but the draft stays, so the tab goes on as a sample page tab with
    // its CSS.
    EXPECT_FALSE(tab(0).state.location);
}

TEST_F(WorkspaceRestoreTest, ARestartBringsBackLocalAndWebTabsWithTheirDraftsCopyAndSelection) {
    start();
    const std::filesystem::path page = fixtureFolder() / "page.html";
    app().openLocalPreview(page, fixtureFolder());
    // A first tab shows the sample page, which has no location. Waiting for pageDone alone could
    // end on that page, before the local one has arrived.
    ASSERT_TRUE(runUntil([&] { return pageDone(tab(0)) && tab(0).state.location; }));
    edit("p { color: rgb(3, 3, 3); }");
    ASSERT_TRUE(openLinkedCopy("style.css"));
    const std::string key = *app().tabState().activeSource;
    // edit() changes whatever the editor shows: the earlier call went to the override CSS, this
    // one goes to the copy opened since. The two colours keep them apart after the restart.
    edit("h1 { color: rgb(4, 4, 4); }");
    ASSERT_TRUE(selectInPage("#title"));
    const std::string element = app().tabState().element;

    app().addPreviewTab(server->url("/page.html"));
    ASSERT_TRUE(waitForPage(tab(1)));
    edit("h1 { color: rgb(5, 5, 5); }");
    // Goes back to the first tab so that the saved selection is not simply the tab added last.
    app().selectPreviewTab(0);
    ASSERT_EQ(app().activeTab, &tab(0));

    // What the file holds before the restart: both tabs, their drafts and the active one.
    const auto saved = savedWorkspace();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->tabs.size(), 2u);
    EXPECT_EQ(saved->selected, saved->tabs[0].id);
    EXPECT_EQ(saved->tabs[0].location,
              (PreviewLocation{*fileURL(page), *fileURL(fixtureFolder())}));
    EXPECT_EQ(saved->tabs[0].activeSource, key);
    EXPECT_EQ(saved->tabs[1].location->url, server->url("/page.html"));
    EXPECT_EQ(saved->tabs[1].overrideCSS, "h1 { color: rgb(5, 5, 5); }");

    restart();
    ASSERT_EQ(app().tabs.size(), 2u);
    ASSERT_EQ(app().activeTab, &tab(0));
    EXPECT_FALSE(tab(1).started);
    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_EQ(app().previewViews.address->get_text().raw(), page.string());
    EXPECT_EQ(app().tabState().activeSource, key);
    EXPECT_EQ(app().editorText(), "h1 { color: rgb(4, 4, 4); }");
    EXPECT_EQ(app().tabState().virtualCache.at(key), "h1 { color: rgb(4, 4, 4); }");
    EXPECT_EQ(app().tabState().overrideCSS, "p { color: rgb(3, 3, 3); }");
    // The copy stands in for the page's stylesheet, the override CSS applies, and the element
    // is selected again.
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(4, 4, 4)"));
    EXPECT_EQ(computedStyle(app().web, "p", "color"), "rgb(3, 3, 3)");
    EXPECT_TRUE(runUntil([&] { return pageShowsSelection(app().web); }));
    EXPECT_EQ(app().tabState().element, element);
    // The server runs on through the restart and keeps its counts. This one request is from before
    // it, so the second tab has not loaded again; selecting it below makes the count 2.
    EXPECT_EQ(server->requestCount("/page.html"), 1);

    app().selectPreviewTab(1);
    ASSERT_TRUE(waitForPage(tab(1)));
    EXPECT_EQ(server->requestCount("/page.html"), 2);
    EXPECT_EQ(app().previewViews.address->get_text().raw(), server->url("/page.html"));
    EXPECT_EQ(app().editorText(), "h1 { color: rgb(5, 5, 5); }");
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(5, 5, 5)"));
}

TEST_F(WorkspaceRestoreTest, ASamplePageTabComesBackWithItsSelection) {
    start();
    ASSERT_FALSE(tab(0).state.location) << "the first tab shows the sample page";
    edit("#usage { color: rgb(6, 6, 6); }");
    ASSERT_TRUE(selectInPage("#usage"));
    const std::string element = app().tabState().element;

    restart();
    // Read before waiting for the page: the selection comes from the saved state first, and is
    // shown in the page once that has loaded.
    EXPECT_EQ(app().tabState().element, element);
    EXPECT_EQ(app().tabState().selector, "#usage");
    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_TRUE(runUntil([&] { return pageShowsSelection(app().web); }));
    EXPECT_EQ(app().tabState().element, element);
    EXPECT_TRUE(waitForStyle(app().web, "#usage", "color", "rgb(6, 6, 6)"));
}

TEST_F(WorkspaceRestoreTest, TheSampleButtonDuringARestoreEndsIt) {
    start();
    ASSERT_TRUE(openInActiveTab(server->url("/page.html")));
    ASSERT_TRUE(selectInPage("h1"));

    restart();
    // The restore must still be under way here, otherwise showDemo() would have nothing to end and
    // the test would prove nothing.
    ASSERT_TRUE(tab(0).restoringDraft);
    app().showDemo();
    EXPECT_FALSE(tab(0).restoringDraft);
    EXPECT_FALSE(tab(0).state.location) << "the sample page is the tab's page now";
    EXPECT_EQ(app().tabState().element, "");
    ASSERT_TRUE(waitForPage(tab(0)));
    // Checked again after the load, because a restore that was still running could bring the old
    // selection or location back late.
    EXPECT_FALSE(pageShowsSelection(app().web));
    EXPECT_FALSE(tab(0).state.location);
    EXPECT_EQ(app().tabState().element, "");
}

TEST_F(WorkspaceRestoreTest, WithoutAFileTheFirstTabStartsFromTheDraftFiles) {
    // Holds one copy and no draft.css is written, so the tab must start with one cache entry and
    // the default text.
    writeDataFile("virtual-drafts.json", R"({"https://a.test/|sheet:0": "a {}"})");
    launch();
    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_EQ(app().editorText(), defaultDraft());
    EXPECT_EQ(app().activeTab->state.virtualCache.size(), 1u);
    // A missing workspace file is an ordinary first start, not an unreadable one, so nothing is
    // set aside.
    EXPECT_TRUE(setAsideFiles().empty());
}

} // namespace
} // namespace quarnet
