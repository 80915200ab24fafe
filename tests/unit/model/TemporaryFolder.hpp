#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quarnet::testing {

// A fresh folder under the system's temporary directory, removed with its contents.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return root; }
    // Writes a file (and its folders) relative to the folder; answers its path.
    std::filesystem::path write(const std::filesystem::path& relative,
                                std::string_view contents) const;

private:
    std::filesystem::path root;
};

// The file: URL of a path.
[[nodiscard]] std::string fileURL(const std::filesystem::path& path);

} // namespace quarnet::testing
