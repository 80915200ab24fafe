#include "tabs/model/WorkspaceReading.hpp"

#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"

#include <algorithm>
#include <glib/gstdio.h>
#include <sys/stat.h>

namespace quarnet {

namespace {

// g_file_set_contents names its temporary file "<name>.XXXXXX", filled by g_mkstemp.
constexpr std::size_t temporarySuffixLength = 6;

KeptWorkspace keep(const std::filesystem::path& file, KeptWorkspace::Reason reason,
                   std::size_t droppedTabs = 0) {
    return {reason,
            setAsideFile(file,
                         reason == KeptWorkspace::Reason::tooManyTabs ? "more-tabs" : "unreadable"),
            droppedTabs};
}

} // namespace

WorkspaceReading readWorkspaceFile(const std::filesystem::path& file) {
    const FileContents contents = readRegularFile(file);
    if (!contents.bytes) {
        if (contents.failure.problem == FileProblem::missing) {
            return {};
        }
        // A pipe, a device, a folder or a link that leads nowhere: renamed all the same, so
        // the next save writes a file of ours instead of into it or over it.
        return {std::nullopt, keep(file, KeptWorkspace::Reason::unreadable)};
    }
    auto workspace = decodeWorkspace(*contents.bytes);
    if (!workspace) {
        return {std::nullopt, keep(file, KeptWorkspace::Reason::unreadable)};
    }
    if (workspace->tabs.size() > maxPreviewTabs) {
        // The next save writes only the tabs restored: the file keeps the others.
        const std::size_t dropped = workspace->tabs.size() - maxPreviewTabs;
        return {std::move(workspace), keep(file, KeptWorkspace::Reason::tooManyTabs, dropped)};
    }
    return {std::move(workspace), std::nullopt};
}

bool isInterruptedSaveName(const std::string& name, const std::filesystem::path& file) {
    const std::string prefix = file.filename().string() + ".";
    if (name.size() != prefix.size() + temporarySuffixLength || !name.starts_with(prefix)) {
        return false;
    }
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char character) { return g_ascii_isalnum(character); });
}

std::size_t removeInterruptedSaves(const std::filesystem::path& file) {
    std::size_t removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), error)) {
        const std::filesystem::path& path = entry.path();
        if (!isInterruptedSaveName(path.filename().string(), file)) {
            continue;
        }
        // Not through a link: only files the save itself created go.
        GStatBuf status;
        if (g_lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            g_unlink(path.c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

} // namespace quarnet
