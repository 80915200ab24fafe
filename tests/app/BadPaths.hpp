#pragma once

// Things at a file's path that are not a regular file: each reader must refuse them without
// blocking (a FIFO blocks open() until a writer comes, a device never ends) and say why.

#include "app/model/FileProblemText.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quarnet::testing {

struct BadPathCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    FileProblem problem;

    friend std::ostream& operator<<(std::ostream& stream, const BadPathCase& badPath) {
        return stream << badPath.name;
    }
};

// A listening-free Unix socket bound at the path; the descriptor may close at once, the
// socket file stays.
inline void makeSocket(const std::filesystem::path& path) {
    const int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    path.native().copy(address.sun_path, sizeof address.sun_path - 1);
    EXPECT_EQ(bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(descriptor);
}

inline std::vector<BadPathCase> badPaths() {
    namespace fs = std::filesystem;
    return {
        {"Fifo", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         FileProblem::fifo},
        {"Socket", makeSocket, FileProblem::socket},
        {"Directory", [](const fs::path& path) { fs::create_directories(path); },
         FileProblem::directory},
        {"SymlinkLoop",
         [](const fs::path& path) {
             fs::create_symlink(path.filename().string() + ".other", path);
             fs::create_symlink(path.filename(), path.string() + ".other");
         },
         FileProblem::linkLoop},
        {"Device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
         FileProblem::device},
        {"DanglingSymlink", [](const fs::path& path) { fs::create_symlink("nowhere.css", path); },
         FileProblem::danglingLink},
    };
}

inline std::string badPathName(const ::testing::TestParamInfo<BadPathCase>& info) {
    return info.param.name;
}

} // namespace quarnet::testing
