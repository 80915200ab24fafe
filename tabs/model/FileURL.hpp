#pragma once

// The workspace keeps local files and folders as file: URLs; the rest of the program works
// with paths. Both directions go through GLib, which percent-encodes exactly as URLs need.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// The file: URL of an absolute path; none for a relative path.
[[nodiscard]] std::optional<std::string> fileURL(const std::filesystem::path& path);

// The local path a file: URL names; none for other URLs and for file: URLs of another host.
[[nodiscard]] std::optional<std::filesystem::path> filePath(std::string_view url);

// A file's name as the user reads it, whatever the encoding of the file system.
[[nodiscard]] std::string fileDisplayName(const std::filesystem::path& file);

} // namespace quarnet
