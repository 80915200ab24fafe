#pragma once

// The workspace file as start-up finds it. Whatever start-up cannot restore completely is
// renamed beside itself before the first save could replace it, and the caller learns where,
// to tell the user.

#include "platform/files/RegularFiles.hpp"
#include "tabs/model/PreviewWorkspace.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>

namespace quarnet {

struct KeptWorkspace {
    enum class Reason {
        // Not a regular file, unreadable, or not a workspace the app can decode.
        unreadable,
        // More tabs than the app holds; the first maxPreviewTabs are restored.
        tooManyTabs,
    };
    Reason reason = Reason::unreadable;
    // Where the file is now; none when it could not be moved.
    std::optional<std::filesystem::path> path;
    // Tabs of the file that were not restored (tooManyTabs).
    std::size_t droppedTabs = 0;
};

struct WorkspaceReading {
    // The workspace to restore; none when there is no usable file.
    std::optional<PreviewWorkspace> workspace;
    // Set when the file was kept aside for the user.
    std::optional<KeptWorkspace> kept;
};

// Reads and decodes the workspace file without blocking on what is not a regular file. A
// missing file is no workspace; anything else that cannot be restored completely is kept.
[[nodiscard]] WorkspaceReading readWorkspaceFile(const std::filesystem::path& file);

// Removes the temporary files an interrupted atomic save of `file` left beside it ("<name>."
// and six random letters or digits, the pattern of g_file_set_contents): only regular files,
// never the file itself and never one kept aside. Answers how many were removed.
std::size_t removeInterruptedSaves(const std::filesystem::path& file);

// Whether a file name is one of those temporary files of `file`.
[[nodiscard]] bool isInterruptedSaveName(const std::string& name,
                                         const std::filesystem::path& file);

} // namespace quarnet
