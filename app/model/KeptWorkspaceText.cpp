/*
 * Picks one of four messages from two facts: why the workspace was not fully restored, and whether
 * the old file could be kept under another name. Without a path the message says so and the name
 * stays unused.
 */
#include "app/model/KeptWorkspaceText.hpp"

#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"

namespace quarnet {

std::string keptWorkspaceText(const KeptWorkspace& kept) {
    std::string name;
    if (kept.path) {
        // File names on Linux are plain bytes in any encoding; GLib converts them to displayable
        // UTF-8 and allocates the result, which the pointer releases.
        const GUniquePtr<char> display(g_filename_display_basename(kept.path->c_str()));
        name = display ? display.get() : "";
    }
    switch (kept.reason) {
    case KeptWorkspace::Reason::tooManyTabs:
        return kept.path ? L("タブが %@ 個を超えていたため、%@ 個のタブを復元していません。元の"
                             "ワークスペースファイルは「%@」として残してあります。",
                             maxPreviewTabs, kept.droppedTabs, name)
                         : L("タブが %@ 個を超えていたため、%@ 個のタブを復元していません。元の"
                             "ワークスペースファイルを別名で残すことはできませんでした。",
                             maxPreviewTabs, kept.droppedTabs);
    case KeptWorkspace::Reason::unreadable:
        break;
    }
    return kept.path ? L("前回のタブを復元できませんでした。ワークスペースファイルは「%@」として"
                         "残してあります。",
                         name)
                     : L("前回のタブを復元できませんでした。ワークスペースファイルを別名で残す"
                         "ことはできませんでした。");
}

} // namespace quarnet
