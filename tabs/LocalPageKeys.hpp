#pragma once

#include <filesystem>
#include <vector>

namespace quarnet {

struct PreviewTabState;

// Workspaces saved while local-page tokens were an unkeyed digest of the folder's path name
// the stylesheets of a local page by that old origin. The keys of the tab's virtual copies
// that start with the old origin of one of `folders` get the folder's current origin, so the
// saved copies belong to the page again.
void adoptLegacyLocalKeys(PreviewTabState& state,
                          const std::vector<std::filesystem::path>& folders);

// The folders whose pages a restored tab may show through the local-page scheme: its granted
// folder, and the sample page's.
[[nodiscard]] std::vector<std::filesystem::path> localFoldersOf(const PreviewTabState& state);

} // namespace quarnet
