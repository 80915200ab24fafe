#include "platform/WebViewClosing.hpp"

#include "platform/DeferredTask.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/ScriptEvaluation.hpp"

#include <chrono>
#include <memory>
#include <utility>

namespace quarnet {

namespace {

// How long a closing page may take to answer the calls sent to it before its web process is
// ended regardless (a hung page answers nothing by itself).
constexpr std::chrono::seconds closingGrace{2};

void endWebProcess(WebKitWebView* view) {
    markPageEnded(view);
    webkit_web_view_stop_loading(view);
    webkit_web_view_terminate_web_process(view);
}

// One closing view, until its process ended: the probe's answer or the grace time, whichever
// comes first, ends it; the other then finds nothing left to do.
struct Closing {
    GObjectPtr<WebKitWebView> view;
    DeferredTask fallback;

    void end() {
        fallback.cancel();
        if (const GObjectPtr<WebKitWebView> closing = std::move(view)) {
            endWebProcess(closing.get());
        }
    }
};

} // namespace

void closeWebView(WebKitWebView* view) {
    if (!WEBKIT_IS_WEB_VIEW(view)) {
        return;
    }
    webkit_web_view_stop_loading(view);
    // A view that never loaded has no web process, and so nothing pending.
    if (!webkit_web_view_get_uri(view)) {
        endWebProcess(view);
        return;
    }
    // The page answers in order: the probe, sent last, answers after every call before it.
    auto closing = std::make_shared<Closing>();
    closing->view = GObjectPtr<WebKitWebView>::ref(view);
    closing->fallback.schedule(closingGrace, [closing] { closing->end(); });
    evaluateScript(view, bridgeWorldName(), "0", [closing](ScriptResult) { closing->end(); });
}

} // namespace quarnet
