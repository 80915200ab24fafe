/*
 * Tests readRegularFile, which reads a whole file or names the problem that prevents it, and
 * nonRegularTarget, which tells whether something other than a regular file is at a path. The
 * fixture supplies a temporary folder, and two direct tests cover a large read through a link and
 * a cancelled one. The table-driven test creates one unsuitable target per case and asks both
 * functions about it.
 */
#include "platform/files/RegularFiles.hpp"

#include "platform/GUniquePtr.hpp"

#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quarnet {
namespace {

namespace fs = std::filesystem;

class RegularFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GUniquePtr<GError> error;
        GUniquePtr<char> made(g_dir_make_tmp("quarnet-files-XXXXXX", outPointer(error)));
        ASSERT_TRUE(made) << error->message;
        folder = made.get();
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(RegularFilesTest, ReadsARegularFileWholeAndReportsProgress) {
    // Makes 3,145,728 letters plus 5 bytes, 3,145,733 in all. The explicit length 5 is needed
    // because the tail starts with a zero byte, where a plain string constructor would stop.
    const std::string bytes = std::string(3 << 20, 'a') + std::string("\0tail", 5);
    std::ofstream(folder / "big.css", std::ios::binary).write(bytes.data(), bytes.size());
    fs::create_symlink("big.css", folder / "link.css");
    ReadProgress progress;
    // Reads through the link, so progress must report the size of big.css, not that of the link.
    const FileContents contents = readRegularFile(folder / "link.css", {&progress, nullptr});
    ASSERT_TRUE(contents.bytes);
    EXPECT_EQ(*contents.bytes, bytes);
    EXPECT_EQ(progress.total, bytes.size());
    EXPECT_EQ(progress.done, bytes.size());
}

TEST_F(RegularFilesTest, ACancelledReadStops) {
    std::ofstream(folder / "a.css") << "a {}";
    const auto cancellable = g_cancellable_new();
    // Cancelling before the read starts makes the result independent of timing.
    g_cancellable_cancel(cancellable);
    const FileContents contents = readRegularFile(folder / "a.css", {nullptr, cancellable});
    g_object_unref(cancellable);
    EXPECT_FALSE(contents.bytes);
    EXPECT_EQ(contents.failure.problem, FileProblem::cancelled);
}

struct BadPath {
    const char* name;
    // A plain function pointer suffices because the lambdas in the table capture nothing and
    // makeSocket is a free function.
    void (*make)(const fs::path& path);
    FileProblem problem;
};

// bind creates the socket file, and closing the descriptor does not remove it, so the path still
// names a socket when the test reads it.
void makeSocket(const fs::path& path) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than the array holds. The zeroed address thus keeps its
    // terminator, but a longer path would be cut and the socket would appear under another name.
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(descriptor);
}

class BadPathTest : public RegularFilesTest, public ::testing::WithParamInterface<BadPath> {};

// None of these may block: a FIFO without a writer would hang a plain open() forever.
TEST_P(BadPathTest, IsRefusedWithoutBlockingAndSaysWhy) {
    // The name is fixed because the SymlinkLoop case links back to "target" by that name.
    const fs::path path = folder / "target";
    GetParam().make(path);
    const FileContents contents = readRegularFile(path);
    EXPECT_FALSE(contents.bytes);
    EXPECT_EQ(contents.failure.problem, GetParam().problem);
    // For a missing path or a dangling link nothing exists at the end of the path, so nothing
    // stands in the way of a save. In the other cases something is there that a save must not
    // replace.
    if (GetParam().problem != FileProblem::missing &&
        GetParam().problem != FileProblem::danglingLink) {
        EXPECT_TRUE(nonRegularTarget(path)) << "nor is it replaced by a save";
    } else {
        EXPECT_FALSE(nonRegularTarget(path)) << "a save may create it";
    }
}

INSTANTIATE_TEST_SUITE_P(
    RegularFiles, BadPathTest,
    ::testing::Values(
        BadPath{"Missing", [](const fs::path&) {}, FileProblem::missing},
        BadPath{"Fifo", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
                FileProblem::fifo},
        BadPath{"Socket", makeSocket, FileProblem::socket},
        BadPath{"Directory", [](const fs::path& path) { fs::create_directory(path); },
                FileProblem::directory},
        BadPath{"SymlinkLoop",
                [](const fs::path& path) {
                    // The two links point at each other, target to loop-b and loop-b to target, so
                    // following them never reaches a file.
                    fs::create_symlink("loop-b", path);
                    fs::create_symlink("target", path.parent_path() / "loop-b");
                },
                FileProblem::linkLoop},
        BadPath{"CharacterDevice",
                [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
                FileProblem::device},
        BadPath{"DanglingSymlink",
                [](const fs::path& path) { fs::create_symlink("nowhere", path); },
                FileProblem::danglingLink}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
