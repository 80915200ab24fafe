#include "tabs/model/PreviewWorkspace.hpp"

#include "tabs/model/UUIDText.hpp"

#include <algorithm>
#include <set>

namespace quarnet {

std::vector<PreviewTabState> restorableTabs(const PreviewWorkspace& workspace) {
    const auto count = std::min(workspace.tabs.size(), maxPreviewTabs);
    std::vector<PreviewTabState> tabs(workspace.tabs.begin(),
                                      workspace.tabs.begin() + static_cast<std::ptrdiff_t>(count));
    // Tabs are found again by their id (a close confirmation, the active tab), so an id the
    // file repeats, as a hand-copied entry would, goes to its first tab only.
    std::set<std::string> seen;
    for (PreviewTabState& tab : tabs) {
        while (!seen.insert(tab.id).second) {
            tab.id = freshUUID();
        }
    }
    return tabs;
}

} // namespace quarnet
