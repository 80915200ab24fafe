// What a tab remembers of the addresses the user asks for, and how the active tab's page is
// finished once it has loaded: the address field, the stylesheet list, a restored virtual
// copy brought back into the new document, the CSS applied and the element selected again.

#include "app/App.hpp"
#include "app/InspectorFieldState.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/LocalPages.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"
#include "preview/PageAddress.hpp"
#include "preview/PreviewView.hpp"
#include "preview/TrackedCallback.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/PageRecords.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/AddressText.hpp"
#include "tabs/model/FileURL.hpp"

#include <gtkmm/entry.h>
#include <string>
#include <system_error>
#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// The file and granted folder a local page opens with: as asked, or, for a file reached
// through a symbolic link from outside the folder, the file where it really is, under its
// own folder. None when the file cannot be resolved at all.
struct LocalPage {
    std::filesystem::path file;
    std::filesystem::path root;
    std::string viewURL;
};

std::optional<LocalPage> localPage(const std::filesystem::path& file,
                                   const std::filesystem::path& root, std::error_code& error) {
    if (auto url = localPageURL(file, root)) {
        return LocalPage{file, root, std::move(*url)};
    }
    const std::filesystem::path resolved = std::filesystem::canonical(file, error);
    if (error) {
        return std::nullopt;
    }
    if (auto url = localPageURL(resolved, resolved.parent_path())) {
        return LocalPage{resolved, resolved.parent_path(), std::move(*url)};
    }
    error = std::make_error_code(std::errc::permission_denied);
    return std::nullopt;
}

} // namespace

void AppDelegate::rememberRequestedPreview(const std::string& url,
                                           const std::optional<std::filesystem::path>& root) {
    if (!activeTab) {
        return;
    }
    PreviewTab& tab = *activeTab;
    // This load is the user's: whatever the tab was restoring is over.
    tab.restoringDraft = false;
    tab.recovering = false;
    tab.finished = false;
    tab.pageTitle.reset();
    tab.localRoot = root;
    tab.remember(url);
    persistDraft();
    refreshTabBar();
}

void AppDelegate::openLocalPreview(const std::filesystem::path& file,
                                   const std::filesystem::path& root) {
    if (!activeTab) {
        return;
    }
    std::error_code error;
    const auto page = localPage(file, root, error);
    const auto url = page ? fileURL(page->file) : std::nullopt;
    if (!page || !url) {
        setStatus(L("読み込み失敗: %@", error ? error.message() : file.string()));
        return;
    }
    clearSelection();
    rememberRequestedPreview(*url, page->root);
    activeTab->startLoad(page->viewURL);
    if (previewViews.address) {
        previewViews.address->set_text(addressFieldText(*url));
    }
}

void AppDelegate::completeActiveNavigation() {
    if (!activeTab) {
        return;
    }
    PreviewTab& tab = *activeTab;
    const bool wasRestoring = std::exchange(tab.restoringDraft, false);
    tab.didNavigate = false;
    // The first page of the start has loaded: the windows may come now.
    if (windowsPending.isPending()) {
        showWindowsAfterFirstPage();
    }

    const char* shown = web ? webkit_web_view_get_uri(web) : nullptr;
    const std::optional<std::string> viewURL =
        shown && *shown ? std::optional<std::string>(shown) : std::nullopt;
    if (viewURL && previewViews.address && !isBeingEdited(*previewViews.address)) {
        previewViews.address->set_text(addressFieldText(pageAddress(*viewURL)));
    }

    // The copy's key names the document it was taken from (for local pages the local-scheme
    // address, stable across runs); a page that now lands elsewhere does not get it.
    if (wasRestoring && tabState().activeSource && viewURL &&
        !sheetKeyBelongsTo(*tabState().activeSource, *viewURL)) {
        showOverrides();
        clearSelection();
    }
    refreshSources();
    applyStoredCopies();

    if (wasRestoring && tabState().activeSource && web) {
        // The new document loads the stylesheet's own text first, so that the copy can take
        // its place; only then is the copy applied and the element selected again.
        TrackedCallback<void(const ScriptResult&)> restore(
            *this,
            [this, view = WeakRef<WebKitWebView>(web), generation = navigationGeneration,
             key = *tabState().activeSource, element = tabState().element](const ScriptResult&) {
                const GObjectPtr<WebKitWebView> asked = view.lock();
                if (!asked || asked.get() != web || generation != navigationGeneration ||
                    tabState().activeSource != key) {
                    return;
                }
                applyCSS();
                if (!element.empty() && tabState().element == element) {
                    eval(selectScript(element, UserAsked::no));
                }
            });
        callAsyncFunction(web, bridgeWorldName(), sourceBody(),
                          sourceArguments(*tabState().activeSource),
                          [restore = std::move(restore)](ScriptResult result) { restore(result); });
    } else if (wasRestoring) {
        applyCSS();
        if (!tabState().element.empty()) {
            eval(selectScript(tabState().element, UserAsked::no));
        }
    } else {
        applyCSS();
    }
    if (!carriesBridge(web)) {
        // Nothing on this page answers: say why instead of leaving every click silent.
        setStatus(L(
            "ページブリッジ (Bridge.js) を読み込めません。要素の選択と CSS の反映はできません。"));
    }
    checkUpstreamStylesheets();
    persistDraft();
}

} // namespace quarnet
