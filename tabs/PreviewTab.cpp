#include "tabs/PreviewTab.hpp"

#include <webkit/webkit.h>

#include "app/CSSEditorView.hpp"
#include "platform/GUniquePtr.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/model/PreviewLocation.hpp"

namespace quarnet {

namespace {

std::optional<std::filesystem::path> localRootOf(const PreviewTabState& state) {
    if (!state.location || !state.location->localRoot) {
        return std::nullopt;
    }
    GUniquePtr<char> path(g_filename_from_uri(state.location->localRoot->c_str(), nullptr, nullptr));
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(path.get());
}

std::string fileURI(const std::filesystem::path& path) {
    GUniquePtr<char> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri ? std::string(uri.get()) : std::string();
}

} // namespace

PreviewTab::PreviewTab(PreviewTabState state, GObjectPtr<WebKitWebView> view,
                       std::unique_ptr<CSSEditorView> editor)
    : state(std::move(state)), view(std::move(view)), editor(std::move(editor)),
      localRoot(localRootOf(this->state)) {}

PreviewTab::~PreviewTab() { tearDown(); }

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
        const std::string root = fileURI(*localRoot);
        if (PreviewLocation::allowsLocal(url, root)) {
            state.location = PreviewLocation{url, root};
        }
    }
}

bool PreviewTab::matches(std::optional<std::int64_t> navigationSerial) const {
    return !navigation || !navigationSerial || *navigation == *navigationSerial;
}

void PreviewTab::tearDown() {
    loadTimeout.cancel();
    connections.clear();
    if (view) {
        webkit_web_view_stop_loading(view.get());
    }
}

} // namespace quarnet
