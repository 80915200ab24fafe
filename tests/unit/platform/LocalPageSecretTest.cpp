/*
 * Tests that loadLocalPageSecret creates a secret file on first use, returns the same secret on
 * later calls, and copes with a path already taken by something else. Each test works in a
 * temporary folder of its own that TearDown deletes, and calling the loader twice on one path
 * stands for two runs of the program.
 */
#include "platform/LocalPageSecret.hpp"

#include "platform/GUniquePtr.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quarnet {
namespace {

namespace fs = std::filesystem;

class LocalPageSecretTest : public ::testing::Test {
protected:
    void SetUp() override {
        GUniquePtr<GError> error;
        GUniquePtr<char> made(g_dir_make_tmp("quarnet-secret-XXXXXX", outPointer(error)));
        ASSERT_TRUE(made) << error->message;
        folder = made.get();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Counts recursively and includes folders, so data with local-pages.secret inside gives 2. A
    // leftover temporary file would make it 3.
    [[nodiscard]] std::size_t filesInFolder() const {
        return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(folder),
                                                      fs::recursive_directory_iterator()));
    }

    fs::path folder;
};

TEST_F(LocalPageSecretTest, IsCreatedOncePrivatelyAndReadBackInLaterRuns) {
    const fs::path file = folder / "data" / "local-pages.secret";
    const auto first = loadLocalPageSecret(file);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), localPageSecretLength);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    // The mask keeps the nine permission bits and drops the file type, leaving read and write for
    // the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(loadLocalPageSecret(file), first) << "the next run reads the same secret";
    EXPECT_EQ(filesInFolder(), 2u) << "the folder and the secret, no temporary file left";

    // Another user's data folder has a secret of its own.
    const auto other = loadLocalPageSecret(folder / "other" / "local-pages.secret");
    ASSERT_TRUE(other);
    EXPECT_NE(*other, *first);
}

TEST_F(LocalPageSecretTest, AFileThatIsNoSecretIsReplacedAndAFolderIsLeftAlone) {
    const fs::path file = folder / "local-pages.secret";
    // The temporary stream closes at the end of this statement, so the five bytes are on disk
    // before the load.
    std::ofstream(file) << "short";
    const auto secret = loadLocalPageSecret(file);
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->size(), localPageSecretLength);
    EXPECT_EQ(loadLocalPageSecret(file), secret);

    const fs::path taken = folder / "taken.secret";
    fs::create_directory(taken);
    // A folder at the secret's path makes the load fail with no value, and the folder must still
    // be there afterwards.
    EXPECT_FALSE(loadLocalPageSecret(taken));
    EXPECT_TRUE(fs::is_directory(taken));
}

} // namespace
} // namespace quarnet
