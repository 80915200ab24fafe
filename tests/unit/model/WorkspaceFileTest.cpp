/*
 * Checks the storage helpers for workspace files against the real file system: where the files
 * live, how one is written and read back, how an unreadable one is moved aside, and how draft text
 * is decoded. Tests that touch the disk start with their own TemporaryFolder, act through one
 * helper and confirm the effect by reading bytes, modes or names. Results that can fail are tested
 * for presence before they are dereferenced.
 */
#include "tabs/model/WorkspaceFile.hpp"

#include "QuarnetConfig.hpp"
#include "TemporaryFolder.hpp"

#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quarnet {
namespace {

using quarnet::testing::TemporaryFolder;

// The mask drops the file type bits and leaves the permission bits. Since status starts zeroed, a
// failed stat yields 0, which matches neither 0700 nor 0600, so a missing path fails the
// comparison.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    stat(path.c_str(), &status);
    return status.st_mode & 0777;
}

TEST(WorkspaceFileTest, FilesLiveInTheApplicationsDataFolder) {
    const auto base = std::filesystem::path(g_get_user_data_dir()) / config::applicationID;
    EXPECT_EQ(dataDirectory(), base);
    EXPECT_EQ(draftPath(), base / "draft.css");
    EXPECT_EQ(virtualDraftPath(), base / "virtual-drafts.json");
    EXPECT_EQ(previewWorkspacePath(), base / "Preview" / "preview-tabs.json");
}

TEST(WorkspaceFileTest, WritesAtomicallyIntoAPrivateFolder) {
    TemporaryFolder folder;
    // Two folder levels are still missing here, so the write has to create both, and the mode of
    // each is checked below.
    const auto path = folder.path() / "app" / "Preview" / "preview-tabs.json";

    const auto first = writeFileAtomically(path, "first");
    ASSERT_TRUE(first.succeeded()) << first.error;
    EXPECT_EQ(readWholeFile(path), "first");
    EXPECT_EQ(modeOf(path.parent_path()), 0700u);
    EXPECT_EQ(modeOf(folder.path() / "app"), 0700u);
    EXPECT_EQ(modeOf(path), 0600u);

    // The length is given because the constructor would otherwise stop at the NUL and keep just
    // "second": 6 + 1 + 5 = 12 bytes. This write also replaces the file from the first one.
    ASSERT_TRUE(writeFileAtomically(path, std::string("second\0bytes", 12)).succeeded());
    EXPECT_EQ(readWholeFile(path), std::string("second\0bytes", 12));
    // Nothing but the file is left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WorkspaceFileTest, ReportsFailuresWithTheSystemText) {
    TemporaryFolder folder;
    folder.write("blocker", "a file where a folder should be");

    // A regular file stands where a parent folder is needed, so creating the folders fails before
    // any write to x.json can begin.
    const auto folderFailure =
        writeFileAtomically(folder.path() / "blocker" / "Preview" / "x.json", "x");
    EXPECT_EQ(folderFailure.outcome, WriteOutcome::folderFailed);
    EXPECT_FALSE(folderFailure.error.empty());

    // Here the parent exists but the target name is taken by a folder. The folder step succeeds
    // and the error has to come from the write step, which tells the two outcomes apart.
    std::filesystem::create_directories(folder.path() / "taken.json");
    const auto writeFailure = writeFileAtomically(folder.path() / "taken.json", "x");
    EXPECT_EQ(writeFailure.outcome, WriteOutcome::writeFailed);
    EXPECT_FALSE(writeFailure.error.empty());
    EXPECT_FALSE(readWholeFile(folder.path() / "missing.json"));
}

TEST(WorkspaceFileTest, SetsAnUnreadableFileAsideWithoutReplacingEarlierOnes) {
    TemporaryFolder folder;
    const auto path = folder.write("preview-tabs.json", "{broken");

    const auto first = setAsideUnreadableFile(path);
    ASSERT_TRUE(first);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(first->parent_path(), folder.path());
    // Searching backwards from position 0 can match at the very start or not at all, so a result
    // of 0 means the name begins with this prefix.
    EXPECT_EQ(first->filename().string().rfind("preview-tabs.json.unreadable-", 0), 0u);
    EXPECT_EQ(readWholeFile(*first), "{broken");

    // A second failure within the same second keeps both copies.
    folder.write("preview-tabs.json", "{broken again");
    const auto second = setAsideUnreadableFile(path);
    ASSERT_TRUE(second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(readWholeFile(*first), "{broken");
    EXPECT_EQ(readWholeFile(*second), "{broken again");

    EXPECT_FALSE(setAsideUnreadableFile(folder.path() / "missing.json"));
}

TEST(VirtualDraftsTest, AcceptsOnlyAnObjectOfTexts) {
    EXPECT_EQ(
        decodeVirtualDrafts(R"({"https://a.test/|sheet:0": "a{}", "k:2": ""})"),
        (std::map<std::string, std::string>{{"https://a.test/|sheet:0", "a{}"}, {"k:2", ""}}));
    // An empty object is valid and gives an empty map, which differs from the empty result that
    // the rejected inputs below produce.
    EXPECT_EQ(decodeVirtualDrafts("{}"), (std::map<std::string, std::string>{}));
    EXPECT_FALSE(decodeVirtualDrafts(R"(["a{}"])"));
    // One value that is not a string rejects the whole object; the entry is not skipped.
    EXPECT_FALSE(decodeVirtualDrafts(R"({"k": 1})"));
    EXPECT_FALSE(decodeVirtualDrafts("{"));
    EXPECT_FALSE(decodeVirtualDrafts(""));
}

} // namespace
} // namespace quarnet
