// Saving every tab to the workspace file. Saves follow every applied edit, so an unchanged
// workspace costs its encoding only: identical bytes are not written again.

#include "app/App.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"

namespace quarnet {

void AppDelegate::persistPreviewWorkspace() {
    if (!activeTab) {
        return;
    }
    snapshotActiveTab();
    PreviewWorkspace workspace;
    workspace.tabs.reserve(tabs.size());
    for (const auto& tab : tabs) {
        workspace.tabs.push_back(tab->state);
    }
    workspace.selected = activeTab->state.id;

    std::string bytes = encodeWorkspace(workspace);
    if (bytes == lastWorkspaceData) {
        return;
    }
    // Replaced in one step, after the bytes reached the disk: a crash leaves the previous
    // file or this one, never a part of either.
    if (!writeFileAtomically(previewWorkspacePath(), bytes).succeeded()) {
        // lastWorkspaceData stays as it was, so the next save tries again.
        setStatus(L("下書きの自動保存に失敗しました。CSS を保存してください。"));
        return;
    }
    lastWorkspaceData = std::move(bytes);
}

} // namespace quarnet
