#include "tabs/PreviewTab.hpp"

#include "app/CSSEditorView.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WebViewClosing.hpp"
#include "preview/PreviewView.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewLocation.hpp"

#include <cerrno>
#include <chrono>
#include <glib.h>
#include <memory>
#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// WebKitGTK has no request timeout of its own.
constexpr std::chrono::seconds requestTimeout{60};

// How long a removed page may take to answer the calls sent to it before its web process is
// ended regardless (a hung page answers nothing by itself).
constexpr std::chrono::seconds closingGrace{2};

// Ends a removed view's page once the calls already sent to it have answered. A web process
// that is still starting keeps those calls until it runs, and ending it then would strand
// them, and the view they hold, for good; a probe sent last answers after all of them (the
// page answers in order), so the process ends when the probe answers, or after the grace
// time at the latest. A view that never loaded has no process and nothing pending.
void closeWhenSettled(GObjectPtr<WebKitWebView> view) {
    webkit_web_view_stop_loading(view.get());
    if (!webkit_web_view_get_uri(view.get())) {
        closeWebView(view.get());
        return;
    }
    struct Closing {
        GObjectPtr<WebKitWebView> view;
        DeferredTask fallback;

        void close() {
            fallback.cancel();
            if (const GObjectPtr<WebKitWebView> closing = std::move(view)) {
                closeWebView(closing.get());
            }
        }
    };
    auto closing = std::make_shared<Closing>();
    closing->view = view;
    closing->fallback.schedule(closingGrace, [closing] { closing->close(); });
    evaluateScript(view.get(), bridgeWorldName(), "0",
                   [closing](ScriptResult) { closing->close(); });
}

std::optional<std::filesystem::path> localRootOf(const PreviewTabState& state) {
    if (!state.location || !state.location->localRoot) {
        return std::nullopt;
    }
    return filePath(*state.location->localRoot);
}

} // namespace

PreviewTab::PreviewTab(PreviewTabState state, GObjectPtr<WebKitWebView> view,
                       std::unique_ptr<CSSEditorView> editor)
    : state(std::move(state)), view(std::move(view)), editor(std::move(editor)),
      localRoot(localRootOf(this->state)) {}

PreviewTab::~PreviewTab() {
    tearDown();
}

void PreviewTab::remember(const std::string& url) {
    if (const auto demo = CSSLocalization::demoURL(); demo && *demo == url) {
        state.location.reset();
        return;
    }
    if (auto web = PreviewLocation::webURL(url)) {
        state.location = PreviewLocation{*web, std::nullopt};
        return;
    }
    if (localRoot) {
        const auto root = fileURL(*localRoot);
        if (root && PreviewLocation::allowsLocal(url, *root)) {
            state.location = PreviewLocation{url, *root};
        }
    }
}

bool PreviewTab::matches(std::optional<std::int64_t> navigationSerial) const {
    return !navigation || !navigationSerial || *navigation == *navigationSerial;
}

void PreviewTab::startLoad(const std::string& viewURL) {
    if (!view || closed) {
        return;
    }
    navigation = ++serials.next;
    loadTimeout.cancel();
    webkit_web_view_load_uri(view.get(), viewURL.c_str());
}

void PreviewTab::startWebLoad(AppDelegate& controller, const std::string& url) {
    if (!view || closed) {
        return;
    }
    navigation = ++serials.next;
    const auto request = GObjectPtr<WebKitURIRequest>::adopt(webkit_uri_request_new(url.c_str()));
    webkit_web_view_load_request(view.get(), request.get());
    // The timer is the tab's, so it goes with it; commit, failure and finish of this load
    // cancel it, and a later load replaces it.
    loadTimeout.schedule(requestTimeout, [&controller, this] {
        webkit_web_view_stop_loading(view.get());
        if (view.get() == controller.web) {
            controller.setStatus(L("読み込み失敗: %@", g_strerror(ETIMEDOUT)));
        }
    });
}

void PreviewTab::tearDown() {
    loadTimeout.cancel();
    connections.clear();
    if (!view || std::exchange(closed, true)) {
        return;
    }
    disconnectPreviewView(view.get());
    closeWhenSettled(view);
}

} // namespace quarnet
