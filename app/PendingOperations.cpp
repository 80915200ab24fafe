// Operations whose full behaviour lands with their subsystem. Each line is removed here
// when its subsystem file defines the operation; keep one definition per line.

#include <gtkmm/box.h>

#include <webkit/webkit.h>

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "tabs/PreviewTab.hpp"

namespace quarnet {

// Page bridge and navigation.
GObjectPtr<WebKitWebView> AppDelegate::makePreviewView() {
    return GObjectPtr<WebKitWebView>::ref(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", previewDataStore.get(), nullptr)));
}
void AppDelegate::applyCSS() {
    pending.cancel();
    refreshBraceWarning();
    cacheDocument();
    persistPreviewWorkspace();
}
void AppDelegate::eval(const std::string&, std::function<void(const ScriptResult&)>) {}
void AppDelegate::navigate() {}
void AppDelegate::loadDemo() {}
void AppDelegate::reloadPage() {}
void AppDelegate::openHTML() {}
void AppDelegate::clearPreviewCache() {}
void AppDelegate::didStartNavigation(WebKitWebView*) {}
void AppDelegate::didCommitNavigation(WebKitWebView*) {}
void AppDelegate::didFinishNavigation(WebKitWebView*) {}
void AppDelegate::didFailNavigation(WebKitWebView*, const GError*, LoadFailurePhase) {}
bool AppDelegate::decidePolicy(WebKitWebView*, WebKitPolicyDecision*, int) { return false; }
void AppDelegate::persistDraft() { persistPreviewWorkspace(); }
void AppDelegate::didReceiveScriptMessage(WebKitUserContentManager*, JSCValue*) {}
void AppDelegate::receivePageMessage(const SelectionReport&) {}
void AppDelegate::selectTyped() {}

// Preview states, rule targeting, element actions.
std::string AppDelegate::variantSelector() const { return selectedElement; }
void AppDelegate::changePreviewVariant() {}
void AppDelegate::revealVariantRule(VirtualTrigger) {}
void AppDelegate::resetPreviewVariant() {}
void AppDelegate::changeMode() {}
void AppDelegate::toggleSpacing() {}
void AppDelegate::toggleCSS() {}
void AppDelegate::changeWidth() {}
void AppDelegate::clearSelection() {}
void AppDelegate::selectMatchRow() {}
void AppDelegate::pickMatch() {}
void AppDelegate::showOverrides() {}
void AppDelegate::showElementMenu(const SelectionReport&) {}
void AppDelegate::copySelector() {}
void AppDelegate::copyElementPath() {}
void AppDelegate::copyElementSelector(const std::string&) {}
void AppDelegate::focusRelatedCSS() {}
void AppDelegate::clearElement() {}
void AppDelegate::exitEditMode() {}
void AppDelegate::pickAncestor() {}
void AppDelegate::openContextRule(const MatchRecord&) {}

// Inspector.
void AppDelegate::refreshFields() {}
void AppDelegate::controlTextDidChange(const std::string&) {}
void AppDelegate::editProperty(const std::string&) {}
void AppDelegate::applyProperty(const std::string&, std::optional<std::string>) {}
void AppDelegate::changeUnit(const std::string&) {}
void AppDelegate::changeQuickColor(const std::string&) {}
void AppDelegate::pickColor(const std::string&) {}

// Stylesheet sources and virtual copies.
void AppDelegate::refreshSources() {}
void AppDelegate::pickSource() {}
void AppDelegate::showCSSPicker() {}
void AppDelegate::cacheDocument() {
    (activeSource ? virtualCache[*activeSource] : overrideCSS) = editorText();
}
void AppDelegate::openVirtual(const VirtualRecord&, VirtualLoad, VirtualTrigger) {}
void AppDelegate::finishVirtualSelection(const VirtualRecord&, const std::string&) {}

// Tabs and the workspace.
void AppDelegate::initializePreviewTabs(const std::optional<PreviewWorkspace>&) {
    auto tab = std::make_unique<PreviewTab>(PreviewTabState(), std::move(firstWebView), std::move(firstEditor));
    tab->state.overrideCSS = overrideCSS;
    tab->state.virtualCache = virtualCache;
    activeTab = tab.get();
    tabs.push_back(std::move(tab));
}
PreviewTab* AppDelegate::tabFor(WebKitWebView* view) const {
    for (const auto& tab : tabs) {
        if (tab->view.get() == view) {
            return tab.get();
        }
    }
    return nullptr;
}
PreviewTab* AppDelegate::tabFor(WebKitUserContentManager* manager) const {
    for (const auto& tab : tabs) {
        if (webkit_web_view_get_user_content_manager(tab->view.get()) == manager) {
            return tab.get();
        }
    }
    return nullptr;
}
std::unique_ptr<PreviewTab> AppDelegate::makePreviewTab(const std::optional<std::string>&) {
    auto editor = std::make_unique<CSSEditorView>();
    configureEditorView(*editor);
    return std::make_unique<PreviewTab>(PreviewTabState(), makePreviewView(), std::move(editor));
}
void AppDelegate::addPreviewTab(const std::optional<std::string>&) {}
void AppDelegate::activateTab(PreviewTab&, SaveOutgoing) {}
void AppDelegate::snapshotActiveTab() {}
void AppDelegate::hydrateTab(PreviewTab&) {}
void AppDelegate::loadTabIfNeeded(PreviewTab&) {}
void AppDelegate::removePreviewTab(PreviewTab&) {}
void AppDelegate::rememberRequestedPreview(const std::string&, const std::optional<std::filesystem::path>&) {}
void AppDelegate::openLocalPreview(const std::filesystem::path&, const std::filesystem::path&) {}
void AppDelegate::completeActiveNavigation() {}
void AppDelegate::persistPreviewWorkspace() {}
Gtk::Widget* AppDelegate::makeTabBar() { return Gtk::make_managed<Gtk::Box>(); }
void AppDelegate::refreshTabBar() {}
void AppDelegate::newPreviewTab() {}
void AppDelegate::selectPreviewTab(int) {}
void AppDelegate::closeActivePreviewTab() {}
void AppDelegate::closePreviewTab(int) {}
void AppDelegate::requestClosePreviewTab(PreviewTab&) {}

} // namespace quarnet
