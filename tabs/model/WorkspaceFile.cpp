/*
 * Locates the application's files under the user's data directory and reads, replaces and renames
 * them. The path functions only build paths; folders are created when writeFileAtomically() runs.
 * Setting a file aside tries one name after another, and errno tells setAsideFile() whether a name
 * was taken or the move is impossible, so no call that may change errno belongs between the rename
 * and that check.
 */
#include "tabs/model/WorkspaceFile.hpp"

#include "QuarnetConfig.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/files/RegularFiles.hpp"
#include "preview/model/GLibText.hpp"
#include "preview/model/JsonValues.hpp"

#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdio.h>
#include <unistd.h>

namespace quarnet {

namespace {

// Applies to folders that have to be created; existing ones keep their mode.
constexpr int privateFolderMode = 0700;
// The file holds the user's drafts; nobody else needs to read them.
constexpr int privateFileMode = 0600;

std::string timestamp() {
    const GUniquePtr<GDateTime> now(g_date_time_new_now_local());
    return adoptString(g_date_time_format(now.get(), "%Y%m%d-%H%M%S")).value_or("unknown");
}

// rename() without replacing: renameat2(RENAME_NOREPLACE) where the file system supports it,
// else a hard link (which fails on an existing name) and removing the old one, else a
// check and a plain rename. Leaves errno at EEXIST when the name is taken.
bool renameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These two mean the flag or the call is not supported. Any other error, such as EEXIST, is
    // final and is left in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (link(from.c_str(), to.c_str()) == 0) {
        return g_unlink(from.c_str()) == 0;
    }
    // link() also gives EPERM for a folder, which the plain rename below can still move.
    if (errno != EPERM && errno != EOPNOTSUPP) {
        return false;
    }
    // g_file_test() answers only yes or no, so errno is set by hand; without EEXIST,
    // setAsideFile() would give up instead of trying the next name.
    if (g_file_test(to.c_str(), G_FILE_TEST_EXISTS)) {
        errno = EEXIST;
        return false;
    }
    return g_rename(from.c_str(), to.c_str()) == 0;
}

} // namespace

std::filesystem::path dataDirectory() {
    return std::filesystem::path(g_get_user_data_dir()) / config::applicationID;
}

std::filesystem::path draftPath() {
    return dataDirectory() / "draft.css";
}

std::filesystem::path virtualDraftPath() {
    return dataDirectory() / "virtual-drafts.json";
}

std::filesystem::path localPageSecretPath() {
    return dataDirectory() / "local-pages.secret";
}

std::filesystem::path previewWorkspacePath() {
    return dataDirectory() / "Preview" / "preview-tabs.json";
}

WriteResult writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.parent_path();
    // A bare file name has an empty parent path, and there is no folder to create.
    if (!folder.empty() && g_mkdir_with_parents(folder.c_str(), privateFolderMode) != 0) {
        return {WriteOutcome::folderFailed, g_strerror(errno)};
    }
    const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                          G_FILE_SET_CONTENTS_DURABLE);
    GUniquePtr<GError> error;
    // The length is passed explicitly, so `bytes` needs no terminating zero and may contain zero
    // bytes.
    if (!g_file_set_contents_full(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                  flags, privateFileMode, outPointer(error))) {
        return {WriteOutcome::writeFailed, error ? error->message : ""};
    }
    return {};
}

// Drops the reason for a failure; readWorkspaceFile() calls readRegularFile() itself because it
// must tell a missing file from an unusable one.
std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
    return readRegularFile(path).bytes;
}

std::optional<std::filesystem::path> setAsideUnreadableFile(const std::filesystem::path& path) {
    return setAsideFile(path, "unreadable");
}

std::optional<std::filesystem::path> setAsideFile(const std::filesystem::path& path,
                                                  std::string_view label) {
    // With the label "more-tabs", preview-tabs.json becomes
    // "preview-tabs.json.more-tabs-<timestamp>", and the second attempt appends "-2". The part
    // after "preview-tabs.json." is longer than six characters and has hyphens, so
    // removeInterruptedSaves() does not take it for a temporary file.
    const std::string stem =
        path.filename().string() + "." + std::string(label) + "-" + timestamp();
    // Two failures within one second get distinct names.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string name = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        const std::filesystem::path target = path.parent_path() / name;
        if (renameWithoutReplacing(path, target)) {
            return target;
        }
        // Another name would not help against any other error, so the file stays where it is.
        if (errno != EEXIST) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::map<std::string, std::string>> decodeVirtualDrafts(std::string_view bytes) {
    const auto root = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (root.is_discarded()) {
        return std::nullopt;
    }
    return JsonValues::stringMap(root);
}

} // namespace quarnet
