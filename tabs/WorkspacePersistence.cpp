// Saving every tab to the workspace file. Saves follow every applied edit, so an unchanged
// workspace costs its encoding only: identical bytes are not written again. The file is written
// on the writer's own thread: waiting for a slow disk after each edit would stall typing.

#include "app/App.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/BackgroundWriter.hpp"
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
    if (!workspaceWriter) {
        workspaceWriter = std::make_unique<BackgroundWriter>(
            // Replaced in one step, after the bytes reached the disk: a crash leaves the
            // previous file or this one, never a part of either.
            [file = previewWorkspacePath()](const std::string& written) {
                return writeFileAtomically(file, written).succeeded();
            },
            [this](bool written) {
                if (!written) {
                    // The next save writes again, even with the same bytes.
                    lastWorkspaceData.reset();
                    setStatus(L("下書きの自動保存に失敗しました。CSS を保存してください。"));
                }
            });
    }
    lastWorkspaceData = bytes;
    workspaceWriter->submit(std::move(bytes));
}

void AppDelegate::finishWorkspaceWrites() {
    if (workspaceWriter) {
        workspaceWriter->flush();
    }
}

} // namespace quarnet
