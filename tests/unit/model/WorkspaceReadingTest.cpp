/*
 * Tests reading a saved workspace from disk and clearing away what interrupted saves left behind.
 * Each test builds its files in its own TemporaryFolder, calls the reader or the cleanup, and then
 * checks both the returned value and what is on disk afterwards. A file the reader cannot use in
 * full is expected under a new name, reported through kept, while a usable one must stay
 * untouched.
 */
#include "tabs/model/WorkspaceReading.hpp"

#include "TemporaryFolder.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quarnet {
namespace {

namespace fs = std::filesystem;
using quarnet::testing::TemporaryFolder;

PreviewWorkspace workspaceOf(std::size_t count) {
    PreviewWorkspace workspace;
    for (std::size_t index = 0; index < count; ++index) {
        PreviewTabState tab;
        tab.overrideCSS = "/* tab " + std::to_string(index + 1) + " */";
        workspace.tabs.push_back(std::move(tab));
    }
    workspace.selected = workspace.tabs.front().id;
    return workspace;
}

// Directory iteration has no specified order, so the names are sorted to compare with a fixed
// list.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WorkspaceReadingTest, AWorkspaceWithinTheLimitIsReadAndStaysWhereItIs) {
    TemporaryFolder folder;
    const std::string bytes = encodeWorkspace(workspaceOf(maxPreviewTabs));
    const fs::path file = folder.write("preview-tabs.json", bytes);
    const WorkspaceReading reading = readWorkspaceFile(file);
    ASSERT_TRUE(reading.workspace);
    EXPECT_EQ(reading.workspace->tabs.size(), maxPreviewTabs);
    EXPECT_FALSE(reading.kept);
    // Comparing the bytes shows that the read neither moved nor rewrote the file.
    EXPECT_EQ(readWholeFile(file), bytes);

    EXPECT_FALSE(readWorkspaceFile(folder.path() / "missing.json").kept) << "nothing to keep";
}

TEST(WorkspaceReadingTest, MoreTabsThanTheAppHoldsKeepTheWholeFileAside) {
    TemporaryFolder folder;
    const std::string bytes = encodeWorkspace(workspaceOf(maxPreviewTabs + 1));
    const fs::path file = folder.write("preview-tabs.json", bytes);
    const WorkspaceReading reading = readWorkspaceFile(file);
    ASSERT_TRUE(reading.workspace);
    EXPECT_EQ(restorableTabs(*reading.workspace).size(), maxPreviewTabs);
    ASSERT_TRUE(reading.kept);
    EXPECT_EQ(reading.kept->reason, KeptWorkspace::Reason::tooManyTabs);
    // One tab was written beyond the limit: with the 17 tabs named below, 16 can be restored and 1
    // is dropped.
    EXPECT_EQ(reading.kept->droppedTabs, 1u);
    ASSERT_TRUE(reading.kept->path);
    EXPECT_TRUE(
        reading.kept->path->filename().string().starts_with("preview-tabs.json.more-tabs-"));
    EXPECT_EQ(readWholeFile(*reading.kept->path), bytes) << "the 17th tab's draft is in it";
    EXPECT_FALSE(fs::exists(file));
}

TEST(WorkspaceReadingTest, WhatIsNotARegularFileIsMovedAsideWithoutBlocking) {
    TemporaryFolder folder;
    const fs::path file = folder.path() / "preview-tabs.json";
    // Opening a FIFO for plain reading waits for a writer, and this one never gets any, so a
    // blocking open would hang the test here.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    const WorkspaceReading reading = readWorkspaceFile(file);
    EXPECT_FALSE(reading.workspace);
    ASSERT_TRUE(reading.kept && reading.kept->path);
    EXPECT_EQ(reading.kept->reason, KeptWorkspace::Reason::unreadable);
    EXPECT_TRUE(fs::is_fifo(*reading.kept->path));
    // symlink_status does not follow links, so even a dangling link left under the old name would
    // count as existing.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
}

TEST(WorkspaceReadingTest, OnlyLeftoversOfInterruptedSavesAreRemoved) {
    TemporaryFolder folder;
    const fs::path file = folder.write("preview-tabs.json", "{}");
    folder.write("preview-tabs.json.Ab3xZ9", "{\"left\":1}");
    folder.write("preview-tabs.json.q1w2e3", "{\"left\":2}");
    folder.write("preview-tabs.json.unreadable-20250101-120000", "kept");
    folder.write("preview-tabs.json.more-tabs-20250101-120000", "kept");
    folder.write("preview-tabs.json.bak", "the user's");
    folder.write("draft.css.Ab3xZ9", "another file's");
    // This name also ends in a dot and six letters or digits, like the two leftovers, but it is a
    // symbolic link and must survive.
    fs::create_symlink("preview-tabs.json", folder.path() / "preview-tabs.json.Link00");

    // The two expected removals are the regular files ending in Ab3xZ9 and q1w2e3. The shorter
    // suffix "bak", the longer dated ones and the name starting with draft.css must not match.
    EXPECT_EQ(removeInterruptedSaves(file), 2u);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"draft.css.Ab3xZ9", "preview-tabs.json",
                                        "preview-tabs.json.Link00", "preview-tabs.json.bak",
                                        "preview-tabs.json.more-tabs-20250101-120000",
                                        "preview-tabs.json.unreadable-20250101-120000"}));
    // A folder that does not exist counts as nothing to remove, not as an error.
    EXPECT_EQ(removeInterruptedSaves(folder.path() / "missing" / "preview-tabs.json"), 0u);
}

} // namespace
} // namespace quarnet
