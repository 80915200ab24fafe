#pragma once

#include <filesystem>

namespace quarnet {

// Where Bridge.js, the sample page and the compiled catalogues are found. A program started
// from the build tree uses the source tree's resources and the build's catalogues, so it runs
// without being installed; an installed one uses the install prefix. QUARNET_RESOURCE_DIR and
// QUARNET_LOCALE_DIR, when set, override either.
[[nodiscard]] std::filesystem::path resourceDirectory();
[[nodiscard]] std::filesystem::path localeDirectory();

// Whether the executable lies in a build tree: the build's marker file sits in its folder or
// in one of the three folders above it.
[[nodiscard]] bool isBuildTreeExecutable(const std::filesystem::path& executable);

} // namespace quarnet
