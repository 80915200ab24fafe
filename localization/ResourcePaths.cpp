#include "localization/ResourcePaths.hpp"

#include "QuarnetConfig.hpp"

#include <cstdlib>
#include <system_error>

namespace quarnet {

namespace {

constexpr const char* buildTreeMarker = "quarnet-build-tree";
constexpr int markerSearchDepth = 3;

bool runsFromBuildTree() {
    static const bool fromBuildTree = [] {
        std::error_code error;
        const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
        return !error && isBuildTreeExecutable(executable);
    }();
    return fromBuildTree;
}

std::filesystem::path chosenDirectory(const char* overrideVariable, const char* buildTree,
                                      const char* installed) {
    if (const char* value = std::getenv(overrideVariable); value && *value) {
        return value;
    }
    return runsFromBuildTree() ? buildTree : installed;
}

} // namespace

bool isBuildTreeExecutable(const std::filesystem::path& executable) {
    std::filesystem::path folder = executable.parent_path();
    for (int level = 0; level <= markerSearchDepth && !folder.empty(); ++level) {
        std::error_code error;
        if (std::filesystem::is_regular_file(folder / buildTreeMarker, error)) {
            return true;
        }
        if (folder == folder.root_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return false;
}

std::filesystem::path resourceDirectory() {
    return chosenDirectory("QUARNET_RESOURCE_DIR", config::sourceResources,
                           config::installResources);
}

std::filesystem::path localeDirectory() {
    return chosenDirectory("QUARNET_LOCALE_DIR", config::buildLocale, config::installLocale);
}

} // namespace quarnet
