/*
 * Runs one tab's page loads and records where the tab is. Each load started here takes a new
 * serial, which lets later events be matched to the newest navigation, and web loads also get a
 * timeout. A loaded address becomes the saved location only if it is a web address or a file the
 * granted folder allows. Tearing down closes the view once and blocks further loads.
 */
#include "tabs/PreviewTab.hpp"

#include "app/CSSEditorView.hpp"
#include "localization/CSSLocalization.hpp"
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

std::optional<std::filesystem::path> localRootOf(const PreviewTabState& state) {
    if (!state.location || !state.location->localRoot) {
        return std::nullopt;
    }
    return filePath(*state.location->localRoot);
}

} // namespace

// localRoot reads this->state because the parameter of that name has already been moved from; this
// relies on state being declared before localRoot in the class.
PreviewTab::PreviewTab(PreviewTabState state, GObjectPtr<WebKitWebView> view,
                       std::unique_ptr<CSSEditorView> editor)
    : state(std::move(state)), view(std::move(view)), editor(std::move(editor)),
      localRoot(localRootOf(this->state)) {}

PreviewTab::~PreviewTab() {
    // A tab already torn down on removal passes through here again; the closed flag keeps its view
    // from being closed twice.
    tearDown();
}

void PreviewTab::restore(PreviewTabState restored) {
    state = std::move(restored);
    localRoot = localRootOf(state);
}

void PreviewTab::remember(const std::string& url) {
    // The sample page is stored as no location, the same state that makes a restored tab load the
    // sample.
    if (const auto demo = CSSLocalization::demoURL(); demo && *demo == url) {
        state.location.reset();
        return;
    }
    if (auto web = PreviewLocation::webURL(url)) {
        state.location = PreviewLocation{*web, std::nullopt};
        return;
    }
    // An address that is neither web nor allowed under the granted folder leaves the previous
    // location in place.
    if (localRoot) {
        const auto root = fileURL(*localRoot);
        if (root && PreviewLocation::allowsLocal(url, *root)) {
            state.location = PreviewLocation{url, *root};
        }
    }
}

bool PreviewTab::matches(std::optional<std::int64_t> navigationSerial) const {
    // A missing serial on either side counts as a match; only two known, different serials are
    // told apart.
    return !navigation || !navigationSerial || *navigation == *navigationSerial;
}

void PreviewTab::startLoad(const std::string& viewURL) {
    if (!view || closed) {
        return;
    }
    navigation = ++serials.next;
    // A timer left from an earlier web load would otherwise stop this one.
    loadTimeout.cancel();
    webkit_web_view_load_uri(view.get(), viewURL.c_str());
}

void PreviewTab::startWebLoad(AppDelegate& controller, const std::string& url) {
    if (!view || closed) {
        return;
    }
    navigation = ++serials.next;
    requestedAddress = url;
    const auto request = GObjectPtr<WebKitURIRequest>::adopt(webkit_uri_request_new(url.c_str()));
    webkit_web_view_load_request(view.get(), request.get());
    // The timer is the tab's, so it goes with it; commit, failure and finish of this load
    // cancel it, and a later load replaces it.
    loadTimeout.schedule(requestTimeout, [&controller, this, url] {
        // The load is stopped in whichever tab timed out, but only the tab on show reports it, so
        // a hidden tab doesn't overwrite the status line.
        webkit_web_view_stop_loading(view.get());
        if (view.get() == controller.web) {
            controller.setStatus(L("読み込み失敗: %@", g_strerror(ETIMEDOUT)));
            controller.showLoadFailure(url, LoadFailure::timedOut, g_strerror(ETIMEDOUT));
        }
    });
}

void PreviewTab::tearDown() {
    // Done before the early return, so the timer and signal handlers go even when the tab has no
    // view. Handlers are dropped before the view closes, so closing doesn't call back into the tab
    // through them.
    loadTimeout.cancel();
    connections.clear();
    if (!view || std::exchange(closed, true)) {
        return;
    }
    disconnectPreviewView(view.get());
    closeWebView(view.get());
}

} // namespace quarnet
