// Files and addresses handed to Quarnet from outside: the command line, "Open With" in a file
// manager, or another launch that passes them on to the running instance.

#include "app/App.hpp"
#include "app/model/OpenRequests.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/TabLabel.hpp"

namespace quarnet {

bool AppDelegate::showsUntouchedSample() {
    if (tabs.size() != 1 || !activeTab || activeTab->state.location) {
        return false;
    }
    snapshotActiveTab();
    return !holdsEdits(activeTab->state);
}

void AppDelegate::openFiles(const std::vector<std::string>& uris) {
    if (!activeTab) {
        return;
    }
    const bool reuseFirst = showsUntouchedSample();
    const std::size_t room = maxPreviewTabs - tabs.size() + (reuseFirst ? 1 : 0);
    const OpenPlan plan = planOpening(uris, isShowingDialog() ? 0 : room);

    bool inFirstTab = reuseFirst;
    for (const PageToOpen& page : plan.pages) {
        if (inFirstTab) {
            inFirstTab = false;
            if (page.webAddress) {
                openWebPage(*page.webAddress);
            } else {
                openLocalPreview(*page.file, page.file->parent_path());
            }
            continue;
        }
        if (page.webAddress) {
            addPreviewTab(*page.webAddress);
        } else if (const auto url = fileURL(*page.file)) {
            addPreviewTabAt(PreviewLocation{*url, fileURL(page.file->parent_path())});
        }
    }
    if (!plan.pages.empty()) {
        showPreview();
    }
    if (plan.styleSheet) {
        showEditor();
        // As the load command does: a text with unsaved edits is replaced only when confirmed.
        confirmReplace(TrackedCallback<void()>(
            *this, [this, file = *plan.styleSheet, remembered = tabState().id] {
                if (activeTab && activeTab->state.id == remembered) {
                    readCSS(file);
                }
            }));
    }
    if (const std::string refusal = openRefusalText(plan); !refusal.empty()) {
        setStatus(refusal);
    }
}

} // namespace quarnet
