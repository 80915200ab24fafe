#include "preview/PreviewView.hpp"

#include "app/App.hpp"
#include "app/InspectorFieldState.hpp"
#include "localization/CSSLocalization.hpp"
#include "localization/ResourcePaths.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/SignalConnection.hpp"
#include "platform/WebKitDeleters.hpp"
#include "preview/PageAddress.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/AddressText.hpp"

#include <gtkmm/entry.h>
#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

constexpr const char* bridgeMessageHandler = "quarnet";

// The handlers makePreviewView connected, kept on the view itself: the view is made before
// the tab that will own it, and the handlers must live exactly as long as the view or until
// disconnectPreviewView.
using ViewConnections = std::vector<SignalConnection>;
constexpr const char* connectionsKey = "quarnet-preview-connections";
// Set on a view whose pages run the bridge.
constexpr const char* bridgeKey = "quarnet-bridge";

void keepWithView(WebKitWebView* view, ViewConnections connections) {
    g_object_set_data_full(G_OBJECT(view), connectionsKey,
                           new ViewConnections(std::move(connections)),
                           [](gpointer data) { delete static_cast<ViewConnections*>(data); });
}

// WebKitGTK reports one load-changed signal where the navigation delegate has a callback per
// step; a FINISHED that ends a failed load is no finish.
void loadChanged(AppDelegate& controller, WebKitWebView* view, WebKitLoadEvent event) {
    switch (event) {
    case WEBKIT_LOAD_STARTED:
        controller.didStartNavigation(view);
        break;
    case WEBKIT_LOAD_COMMITTED:
        controller.didCommitNavigation(view);
        break;
    case WEBKIT_LOAD_FINISHED:
        controller.didFinishNavigation(view);
        break;
    case WEBKIT_LOAD_REDIRECTED:
        break;
    }
}

// Titles often arrive after the load finished, and pages retitle themselves; the title of
// a page still loading is not the tab's yet (it is taken when the load finishes).
void titleChanged(AppDelegate& controller, WebKitWebView* view) {
    PreviewTab* tab = controller.tabFor(view);
    if (!tab || !tab->finished) {
        return;
    }
    const char* title = webkit_web_view_get_title(view);
    tab->pageTitle = title ? std::optional<std::string>(title) : std::nullopt;
    controller.refreshTabBar();
}

// After its load, the address of a page changes only by fragment and history navigations
// within the same document, which emit no load events.
void addressChanged(AppDelegate& controller, WebKitWebView* view) {
    PreviewTab* tab = controller.tabFor(view);
    const char* uri = webkit_web_view_get_uri(view);
    // A new load announces its address before it starts; that one is taken when it commits.
    if (!tab || !tab->finished || !uri || webkit_web_view_is_loading(view)) {
        return;
    }
    tab->remember(pageAddress(uri));
    if (view == controller.web && controller.previewViews.address &&
        !isBeingEdited(*controller.previewViews.address)) {
        controller.previewViews.address->set_text(addressFieldText(pageAddress(uri)));
    }
    controller.persistPreviewWorkspace();
}

} // namespace

GObjectPtr<WebKitWebView> AppDelegate::makePreviewView() {
    const auto manager =
        GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    const std::string& world = bridgeWorldName();
    // The bridge runs in a script world of its own: page scripts can neither reach it nor
    // post reports in its name, and iframes never run it.
    const std::string bridge = CSSLocalization::bridgeSource();
    if (!bridge.empty()) {
        const GUniquePtr<WebKitUserScript> script(webkit_user_script_new_for_world(
            bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, world.c_str(), nullptr, nullptr));
        webkit_user_content_manager_add_script(manager.get(), script.get());
    } else {
        g_warning("The page bridge %s is missing or unreadable: pages cannot be inspected",
                  (resourceDirectory() / "Bridge.js").c_str());
    }

    auto view = GObjectPtr<WebKitWebView>::ref(WEBKIT_WEB_VIEW(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", previewDataStore.get(),
                     "user-content-manager", manager.get(), nullptr)));
    g_object_set_data(G_OBJECT(view.get()), bridgeKey, GINT_TO_POINTER(bridge.empty() ? 0 : 1));
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view.get()), TRUE);

    ViewConnections connections;
    connections.push_back(
        connectSignal(manager.get(), "script-message-received::quarnet",
                      TrackedCallback<void(WebKitUserContentManager*, JSCValue*)>(
                          *this, [this](WebKitUserContentManager* sender, JSCValue* message) {
                              didReceiveScriptMessage(sender, message);
                          })));
    connections.push_back(
        connectSignal(view.get(), "load-changed",
                      TrackedCallback<void(WebKitWebView*, WebKitLoadEvent)>(
                          *this, [this](WebKitWebView* loading, WebKitLoadEvent event) {
                              loadChanged(*this, loading, event);
                          })));
    connections.push_back(connectSignal(
        view.get(), "load-failed",
        TrackedCallback<bool(WebKitWebView*, WebKitLoadEvent, const char*, GError*)>(
            *this, [this](WebKitWebView* failed, WebKitLoadEvent, const char*, GError* error) {
                didFailNavigation(failed, error);
                // Handled: WebKit would otherwise load its error page, a second load
                // cycle whose bridge reports as if it were the page.
                return true;
            })));
    connections.push_back(connectSignal(
        view.get(), "decide-policy",
        TrackedCallback<bool(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType)>(
            *this, [this](WebKitWebView* deciding, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type) {
                return decidePolicy(deciding, decision, static_cast<int>(type));
            })));
    connections.push_back(connectSignal(
        view.get(), "notify::title",
        TrackedCallback<void(WebKitWebView*, GParamSpec*)>(
            *this, [this](WebKitWebView* titled, GParamSpec*) { titleChanged(*this, titled); })));
    connections.push_back(connectSignal(
        view.get(), "notify::uri",
        TrackedCallback<void(WebKitWebView*, GParamSpec*)>(
            *this, [this](WebKitWebView* moved, GParamSpec*) { addressChanged(*this, moved); })));
    for (const char* loading : {"notify::estimated-load-progress", "notify::is-loading"}) {
        connections.push_back(connectSignal(
            view.get(), loading,
            TrackedCallback<void(WebKitWebView*, GParamSpec*)>(
                *this, [this](WebKitWebView* shown, GParamSpec*) { showLoadProgress(shown); })));
    }
    keepWithView(view.get(), std::move(connections));

    webkit_user_content_manager_register_script_message_handler(manager.get(), bridgeMessageHandler,
                                                                world.c_str());
    return view;
}

bool carriesBridge(WebKitWebView* view) {
    return view && g_object_get_data(G_OBJECT(view), bridgeKey) != nullptr;
}

void disconnectPreviewView(WebKitWebView* view) {
    if (!WEBKIT_IS_WEB_VIEW(view) || !g_object_get_data(G_OBJECT(view), connectionsKey)) {
        return;
    }
    // Replacing the data runs its destroy notify, which disconnects every handler.
    g_object_set_data(G_OBJECT(view), connectionsKey, nullptr);
    webkit_user_content_manager_unregister_script_message_handler(
        webkit_web_view_get_user_content_manager(view), bridgeMessageHandler,
        bridgeWorldName().c_str());
}

} // namespace quarnet
