/*
 * Picks a data folder by trying sources in a fixed order: the environment variable, the build
 * tree's path when the marker file is found, the folder relative to the executable, then the
 * configured absolute path. The executable's path and the build tree answer are worked out once
 * and kept in static locals, while the environment is read on every call. Only the folder relative
 * to the executable is checked for existence; the other paths are returned as they are.
 */
#include "localization/ResourcePaths.hpp"

#include "QuarnetConfig.hpp"

#include <cstdlib>
#include <system_error>

namespace quarnet {

namespace {

constexpr const char* buildTreeMarker = "quarnet-build-tree";
constexpr int markerSearchDepth = 3;

const std::filesystem::path& executablePath() {
    static const std::filesystem::path executable = [] {
        std::error_code error;
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        // An empty path stands for an unreadable link; it rules out the build tree and the
        // relative folder, leaving the configured path.
        return error ? std::filesystem::path() : path;
    }();
    return executable;
}

bool runsFromBuildTree() {
    static const bool fromBuildTree =
        !executablePath().empty() && isBuildTreeExecutable(executablePath());
    return fromBuildTree;
}

// An installed executable finds its data next to itself first, so a staged or moved
// prefix works; the configured absolute folder is the fallback.
std::filesystem::path installedDirectory(const char* relative, const char* absolute) {
    if (!executablePath().empty()) {
        std::error_code error;
        const auto beside = (executablePath().parent_path() / relative).lexically_normal();
        if (std::filesystem::is_directory(beside, error)) {
            return beside;
        }
    }
    return absolute;
}

std::filesystem::path chosenDirectory(const char* overrideVariable, const char* buildTree,
                                      const char* relative, const char* installed) {
    // A variable set to an empty string counts as unset.
    if (const char* value = std::getenv(overrideVariable); value && *value) {
        return value;
    }
    return runsFromBuildTree() ? std::filesystem::path(buildTree)
                               : installedDirectory(relative, installed);
}

} // namespace

bool isBuildTreeExecutable(const std::filesystem::path& executable) {
    std::filesystem::path folder = executable.parent_path();
    // Level 0 is the executable's own folder, so four folders are tested: for /p/build/a/b/c/app a
    // marker in /p/build is still found, at level 3.
    for (int level = 0; level <= markerSearchDepth && !folder.empty(); ++level) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / buildTreeMarker, error)) {
            return true;
        }
        // The parent of the root is the root itself, so going on would only test it again.
        if (folder == folder.root_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return false;
}

std::filesystem::path resourceDirectory() {
    return chosenDirectory("QUARNET_RESOURCE_DIR", config::sourceResources,
                           config::relativeResources, config::installResources);
}

std::filesystem::path localeDirectory() {
    return chosenDirectory("QUARNET_LOCALE_DIR", config::buildLocale, config::relativeLocale,
                           config::installLocale);
}

} // namespace quarnet
