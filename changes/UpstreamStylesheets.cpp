// A site changes under the user: when a page has loaded, the stylesheets the tab has edited
// copies of are read again from the page and compared with the text each copy started from.
// What changed is said in the status line and offered for a rebase in the changes window.

#include "app/App.hpp"
#include "changes/model/StylesheetChanges.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"
#include "preview/TrackedCallback.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "tabs/PreviewTab.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

std::optional<std::string> answeredText(const ScriptResult& result) {
    if (!result.value || !result.value->is_object()) {
        return std::nullopt;
    }
    const auto text = result.value->find("text");
    return text != result.value->end() && text->is_string()
               ? std::optional<std::string>(text->get<std::string>())
               : std::nullopt;
}

// The answers of one check, gathered for one message.
struct UpstreamCheck {
    std::size_t waiting = 0;
    std::vector<std::string> updated;
};

std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

} // namespace

void AppDelegate::checkUpstreamStylesheets() {
    const char* shown = web ? webkit_web_view_get_uri(web) : nullptr;
    if (!activeTab || !activeTab->committed || !shown) {
        return;
    }
    std::vector<std::string> keys;
    for (const auto& [key, text] : tabState().virtualCache) {
        if (sheetKeyBelongsTo(key, shown)) {
            keys.push_back(key);
        }
    }
    if (keys.empty()) {
        return;
    }
    const auto check = std::make_shared<UpstreamCheck>();
    check->waiting = keys.size();
    for (const std::string& key : keys) {
        TrackedCallback<void(const ScriptResult&)> answer(
            *this, [this, check, key, view = WeakRef<WebKitWebView>(web), tab = activeTab,
                    generation = navigationGeneration](const ScriptResult& result) {
                --check->waiting;
                const GObjectPtr<WebKitWebView> asked = view.lock();
                if (!asked || asked.get() != web || activeTab != tab ||
                    generation != navigationGeneration) {
                    return;
                }
                if (const auto text = answeredText(result)) {
                    tab->pageSheetTexts[key] = *text;
                    const auto base = tab->state.virtualBase.find(key);
                    const auto copy = tab->state.virtualCache.find(key);
                    const std::optional<std::string> edited =
                        tab->state.activeSource == key ? std::optional<std::string>(editorText())
                        : copy != tab->state.virtualCache.end()
                            ? std::optional<std::string>(copy->second)
                            : std::nullopt;
                    // Only an edited copy has edits to keep; an untouched one is the old text.
                    if (base != tab->state.virtualBase.end() && *text != base->second && edited &&
                        *edited != base->second) {
                        check->updated.push_back(stylesheetTitle(key));
                    }
                }
                if (check->waiting == 0) {
                    if (!check->updated.empty()) {
                        setStatus(L("元の CSS が更新されました: %@", listed(check->updated)));
                    }
                    refreshChanges();
                }
            });
        callAsyncFunction(web, bridgeWorldName(), sourceBody(), sourceArguments(key),
                          [answer = std::move(answer)](ScriptResult result) { answer(result); });
    }
}

} // namespace quarnet
