// Start-up with a workspace file it cannot restore completely: the file is kept aside before
// the first save, the preview window says where, and leftovers of interrupted saves go.

#include "app/model/KeptWorkspaceText.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tests/app/BadPaths.hpp"
#include "tests/support/AppFixture.hpp"

#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>

namespace quarnet {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;

// The editor text expected when no draft could be restored, in the language L gives at the time of
// the call.
std::string defaultDraft() {
    return L("/* Quarnet — この CSS はプレビュー内だけに適用されます。 */\n");
}

// SetUp does not launch the app: each test first puts its files in place and then calls launch(),
// since start-up is what reads them.
class KeptWorkspaceTest : public testing::AppFixture {
protected:
    // Files beside the workspace whose names start with the prefix.
    [[nodiscard]] static std::vector<fs::path> besideWorkspace(const std::string& prefix) {
        // The folder must exist, or the iterator throws. The order of the results is unspecified,
        // so callers check that there is exactly one before taking front(). The bare workspace
        // name as prefix would also match the workspace file itself.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(previewWorkspacePath().parent_path())) {
            if (entry.path().filename().string().starts_with(prefix)) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    [[nodiscard]] bool noticeShown() const {
        // A widget's visible flag is its own and can be true outside any window, so the notice
        // must also have a parent and have the preview window as its root.
        return controller().previewViews.workspaceNotice &&
               controller().previewViews.workspaceNotice->get_visible() &&
               controller().previewViews.workspaceNotice->get_parent() &&
               controller().previewViews.workspaceNotice->get_root() ==
                   static_cast<Gtk::Root*>(controller().previewWindow.get());
    }

    [[nodiscard]] std::string noticeText() const {
        // Without a label this gives an empty string, so a comparison fails instead of
        // dereferencing null.
        return controller().previewViews.workspaceNoticeText
                   ? std::string(controller().previewViews.workspaceNoticeText->get_text())
                   : std::string();
    }

    // The workspace the app writes now, once its writes are done.
    [[nodiscard]] std::optional<PreviewWorkspace> written() {
        // This saves as well as reads. The writes must be finished before the bytes are read, or
        // an older file could be decoded. Both a missing file and one that does not decode give
        // nullopt.
        controller().persistPreviewWorkspace();
        controller().finishWorkspaceWrites();
        const auto bytes = fileBytes(previewWorkspacePath());
        return bytes ? decodeWorkspace(*bytes) : std::nullopt;
    }
};

// One tab more than maxPreviewTabs: sixteen are restored, and the seventeenth survives only in the
// kept file.
TEST_F(KeptWorkspaceTest, SeventeenTabsRestoreSixteenAndKeepTheFileWithTheSeventeenth) {
    PreviewWorkspace workspace;
    for (int index = 1; index <= 17; ++index) {
        PreviewTabState state;
        state.overrideCSS = "/* draft " + std::to_string(index) + " */";
        workspace.tabs.push_back(std::move(state));
    }
    // The selected tab is the first, so it is among the sixteen that are restored.
    workspace.selected = workspace.tabs.front().id;
    // Held on to so that the kept file can be compared byte for byte after the app has saved its
    // own workspace.
    const std::string bytes = encodeWorkspace(workspace);
    writeDataFile("Preview/preview-tabs.json", bytes);
    launch();

    ASSERT_EQ(controller().tabs.size(), maxPreviewTabs);
    const auto kept = besideWorkspace("preview-tabs.json.more-tabs-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(noticeShown());
    // The last value is the number of tabs left out: 17 in the file less 16 restored gives 1.
    EXPECT_EQ(noticeText(),
              keptWorkspaceText({KeptWorkspace::Reason::tooManyTabs, kept.front(), 1}));
    EXPECT_NE(noticeText().find(kept.front().filename().string()), std::string::npos);

    // Saving writes the sixteen tabs beside the kept file, which still holds all seventeen.
    const auto saved = written();
    // The kept file is read only after this save, so a save that wrote over it would show in the
    // comparison below.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tabs.size(), maxPreviewTabs);
    const auto keptBytes = fileBytes(kept.front());
    EXPECT_EQ(keptBytes, bytes);
    const auto keptWorkspace = keptBytes ? decodeWorkspace(*keptBytes) : std::nullopt;
    ASSERT_TRUE(keptWorkspace);
    // Indexes start at 0, so at(16) is the seventeenth tab; at() throws if the kept file held
    // fewer.
    EXPECT_EQ(keptWorkspace->tabs.at(16).overrideCSS, "/* draft 17 */");

    // Closing the notice hides it for good.
    controller().previewViews.workspaceNotice->response(GTK_RESPONSE_CLOSE);
    EXPECT_FALSE(noticeShown());
}

TEST_F(KeptWorkspaceTest, LeftoversOfAnInterruptedSaveGoAndKeptFilesStay) {
    const std::string workspace =
        encodeWorkspace(PreviewWorkspace{{PreviewTabState{"0F8FAD5B-D9CB-469F-A165-70867728950E"}},
                                         "0F8FAD5B-D9CB-469F-A165-70867728950E"});
    writeDataFile("Preview/preview-tabs.json", workspace);
    // This leftover has the same valid content as the workspace, so only its name can mark it for
    // removal.
    writeDataFile("Preview/preview-tabs.json.x7Qm2a", workspace);
    // The content is not valid JSON and must still come through start-up unchanged.
    writeDataFile("Preview/preview-tabs.json.unreadable-20250101-120000", "{kept");
    launch();

    EXPECT_TRUE(besideWorkspace("preview-tabs.json.x7Qm2a").empty());
    EXPECT_EQ(fileBytes(previewWorkspacePath().parent_path() /
                        "preview-tabs.json.unreadable-20250101-120000"),
              "{kept");
    // A freshly made tab would not have this id, so it shows that the tab came from the file.
    EXPECT_EQ(controller().activeTab->state.id, "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_FALSE(noticeShown()) << "the workspace itself was restored";
}

class BadStartupFilesTest : public KeptWorkspaceTest,
                            public ::testing::WithParamInterface<testing::BadPathCase> {};

// Every file start-up reads, each at a bad path at once: none may block start-up, the drafts
// fall back to their defaults, and the workspace path is cleared for a file of ours.
TEST_P(BadStartupFilesTest, StartUpGoesOnAndKeepsTheWorkspacePathAside) {
    // Only the folder is made here; what stands at the workspace path itself is up to the test
    // case.
    fs::create_directories(previewWorkspacePath().parent_path());
    GetParam().make(previewWorkspacePath());
    GetParam().make(draftPath());
    GetParam().make(virtualDraftPath());
    launch();

    ASSERT_EQ(controller().tabs.size(), 1u);
    EXPECT_EQ(controller().editorText(), defaultDraft());
    EXPECT_TRUE(controller().tabState().virtualCache.empty());
    const auto kept = besideWorkspace("preview-tabs.json.unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    // symlink_status looks at the entry itself, so a kept link whose target is missing still
    // counts as existing.
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept.front())));
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(noticeText(), keptWorkspaceText({KeptWorkspace::Reason::unreadable, kept.front()}));

    ASSERT_TRUE(written());
    // Again without following links: the new workspace must be a real file, not a link that leads
    // to one.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(previewWorkspacePath())));
}

// Runs the test once for each bad path, with the name of the case in the test name.
INSTANTIATE_TEST_SUITE_P(StartupBadPaths, BadStartupFilesTest,
                         ::testing::ValuesIn(testing::badPaths()), testing::badPathName);

} // namespace
} // namespace quarnet
