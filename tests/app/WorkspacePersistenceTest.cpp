// Saving the workspace: only changed bytes are written, the folder is the user's own, a save
// that fails says so while editing goes on and the next save tries again, and the main thread
// never waits for the disk.

#include "localization/CSSLocalization.hpp"
#include "platform/BackgroundWriter.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <chrono>
#include <gtkmm/label.h>
#include <sys/stat.h>
#include <thread>

namespace quarnet {
namespace {

using testing::runUntil;

std::string failureMessage() {
    return L("下書きの自動保存に失敗しました。CSS を保存してください。");
}

class WorkspacePersistenceTest : public testing::TabFixture {
protected:
    [[nodiscard]] std::string status() { return app().editorViews.status->get_text(); }
};

TEST_F(WorkspacePersistenceTest, ASaveWithoutChangesWritesNothingAndTheFolderIsPrivate) {
    start();
    app().persistPreviewWorkspace();
    app().finishWorkspaceWrites();
    const std::filesystem::path file = previewWorkspacePath();
    ASSERT_TRUE(std::filesystem::exists(file));
    struct stat folder {};
    ASSERT_EQ(stat(file.parent_path().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    // Removed behind the controller's back: an unchanged save does not bring it back.
    std::filesystem::remove(file);
    app().persistPreviewWorkspace();
    app().finishWorkspaceWrites();
    EXPECT_FALSE(std::filesystem::exists(file));

    edit("h1 { color: rgb(1, 2, 3); }");
    const auto saved = savedWorkspace();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tabs.at(0).overrideCSS, "h1 { color: rgb(1, 2, 3); }");
    EXPECT_EQ(saved->selected, app().activeTab->state.id);
}

TEST_F(WorkspacePersistenceTest, AnUnwritableFolderShowsTheFailureEverySaveAndEditingGoesOn) {
    // A file where the folder should be: nothing can be written under it, whoever runs this.
    writeDataFile("Preview", "not a folder");
    start();
    ASSERT_TRUE(runUntil([&] { return status() == failureMessage(); }));

    app().setStatus("");
    typeText("p{}");
    ASSERT_TRUE(runUntil([&] { return status() == failureMessage(); }));
    EXPECT_NE(app().editorText().find("p{"), std::string::npos);
    EXPECT_EQ(app().tabState().overrideCSS, app().editorText());
    EXPECT_TRUE(app().code->canUndo());

    // Once the folder can be made, the next save writes the workspace with the edit in it.
    std::filesystem::remove(dataDirectory() / "Preview");
    app().setStatus("");
    app().persistPreviewWorkspace();
    app().finishWorkspaceWrites();
    EXPECT_NE(status(), failureMessage());
    const auto saved = savedWorkspace();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tabs.at(0).overrideCSS, app().tabState().overrideCSS);
}

TEST_F(WorkspacePersistenceTest, QuittingSavesTheTextTypedWhileItsApplicationWaited) {
    start();
    typeText("a");
    ASSERT_TRUE(app().pending.isPending());
    app().applicationWillTerminate();
    const auto saved = savedWorkspace();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tabs.at(0).overrideCSS, app().editorText());
}

// A save that fails on its thread while the app is quitting is tried once more before the end,
// as a failed save is tried again by the next one.
TEST_F(WorkspacePersistenceTest, QuittingRetriesASaveThatFailedOnItsWay) {
    start();
    app().finishWorkspaceWrites();
    std::filesystem::remove_all(dataDirectory() / "Preview");
    writeDataFile("Preview", "not a folder");
    edit("h1 { color: rgb(7, 7, 7); }");
    // The failure has happened but has not been reported: the main loop has not run since.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!app().workspaceWriter->isIdle() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    std::filesystem::remove(dataDirectory() / "Preview");

    app().applicationWillTerminate();
    const auto saved = savedWorkspace();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->tabs.at(0).overrideCSS, "h1 { color: rgb(7, 7, 7); }");
}

} // namespace
} // namespace quarnet
