#pragma once

// The application's per-user files: where they live, reading them whole, writing them
// atomically, and keeping an unreadable workspace file for the user instead of losing it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// $XDG_DATA_HOME/<application id>.
[[nodiscard]] std::filesystem::path dataDirectory();
[[nodiscard]] std::filesystem::path draftPath();
[[nodiscard]] std::filesystem::path virtualDraftPath();
// The per-user key of the local-page tokens, in the data directory.
[[nodiscard]] std::filesystem::path localPageSecretPath();
// Preview/preview-tabs.json in the data directory.
[[nodiscard]] std::filesystem::path previewWorkspacePath();

enum class WriteOutcome { written, folderFailed, writeFailed };

struct WriteResult {
    WriteOutcome outcome = WriteOutcome::written;
    // The system's description of the failure; empty when written.
    std::string error;

    [[nodiscard]] bool succeeded() const { return outcome == WriteOutcome::written; }
};

// Creates the file's folder (mode 0700, with any missing parents) and replaces the file with
// `bytes` in one step, readable by the user only: a crash leaves the old or the new file.
[[nodiscard]] WriteResult writeFileAtomically(const std::filesystem::path& path,
                                              std::string_view bytes);

// The whole file, or none when it is missing, cannot be read or is not a regular file.
[[nodiscard]] std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Renames a file that could not be decoded to "<name>.unreadable-<timestamp>" beside it,
// never replacing an existing file, so the next save does not destroy what the user may
// still recover. Answers the new path, or none when the file could not be moved.
std::optional<std::filesystem::path> setAsideUnreadableFile(const std::filesystem::path& path);
// The same with another word than "unreadable" in the new name.
std::optional<std::filesystem::path> setAsideFile(const std::filesystem::path& path,
                                                  std::string_view label);

// virtual-drafts.json: an object whose values are all strings; none for anything else.
[[nodiscard]] std::optional<std::map<std::string, std::string>>
decodeVirtualDrafts(std::string_view bytes);

} // namespace quarnet
