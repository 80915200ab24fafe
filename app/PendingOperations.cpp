// Operations whose full behaviour lands with their subsystem. Each line is removed here
// when its subsystem file defines the operation; keep one definition per line.

#include <gtkmm/box.h>

#include <webkit/webkit.h>

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "tabs/PreviewTab.hpp"

namespace quarnet {

// Preview states, rule targeting, element actions.

// Inspector.

// Stylesheet sources and virtual copies.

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
