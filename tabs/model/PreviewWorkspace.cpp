#include "tabs/model/PreviewWorkspace.hpp"

#include <algorithm>

namespace quarnet {

std::vector<PreviewTabState> restorableTabs(const PreviewWorkspace& workspace) {
    const auto count = std::min(workspace.tabs.size(), maxPreviewTabs);
    return {workspace.tabs.begin(), workspace.tabs.begin() + static_cast<std::ptrdiff_t>(count)};
}

} // namespace quarnet
