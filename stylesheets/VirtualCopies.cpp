// Editing one of the page's own stylesheets as a virtual copy: folding the editor text back
// into its store, fetching the page's text, choosing between it and the draft, switching the
// editor, and locating the selected rule in the copy. A fetch answers late; it is applied
// only while everything it was asked for still holds.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"
#include "preview/TrackedCallback.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/PageRecords.hpp"
#include "tabs/PreviewTab.hpp"

#include <algorithm>
#include <functional>
#include <gtkmm/label.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

std::optional<std::string> pageURL(WebKitWebView* view) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri ? std::optional<std::string>(uri) : std::nullopt;
}

// Everything an answer to one fetch depends on, taken when the fetch starts.
struct VirtualFetch {
    WeakRef<WebKitWebView> view;
    PreviewTab* tab = nullptr;
    std::optional<std::string> url;
    std::int64_t generation = 0;
    std::string token;
    VirtualLoad load = VirtualLoad::cacheFirst;
    VirtualTrigger trigger = VirtualTrigger::user;
    VirtualRecord record;
    std::function<void()> whenLocated;
};

// The text of the page's answer, or the message to show instead; none when the answer is to
// be dropped without a word.
struct FetchedText {
    std::optional<std::string> text;
    std::optional<std::string> message;
};

FetchedText readAnswer(const ScriptResult& result) {
    if (result.error) {
        return {std::nullopt, L("CSS を取得できません: %@", *result.error)};
    }
    if (!result.value || !result.value->is_object()) {
        return {};
    }
    const nlohmann::json& answer = *result.value;
    if (const auto error = answer.find("error"); error != answer.end() && error->is_string()) {
        return {std::nullopt, error->get<std::string>()};
    }
    if (const auto text = answer.find("text"); text != answer.end() && text->is_string()) {
        return {text->get<std::string>(), std::nullopt};
    }
    return {};
}

} // namespace

void AppDelegate::cacheDocument() {
    (tabState().activeSource ? tabState().virtualCache[*tabState().activeSource]
                             : tabState().overrideCSS) = editorText();
}

void AppDelegate::applyStoredCopies() {
    const std::optional<std::string> shown = pageURL(web);
    if (!shown) {
        return;
    }
    for (const auto& entry : tabState().virtualCache) {
        const std::string& key = entry.first;
        if (key == tabState().activeSource || !sheetKeyBelongsTo(key, *shown)) {
            continue;
        }
        // The copy takes its original's place once the page has the original's text (its
        // base for relative URLs); by then the text sent is the tab's latest.
        TrackedCallback<void(const ScriptResult&)> swap(
            *this, [this, view = WeakRef<WebKitWebView>(web), generation = navigationGeneration,
                    key](const ScriptResult&) {
                const GObjectPtr<WebKitWebView> asked = view.lock();
                if (!asked || asked.get() != web || generation != navigationGeneration ||
                    tabState().activeSource == key) {
                    return;
                }
                if (const auto copy = tabState().virtualCache.find(key);
                    copy != tabState().virtualCache.end()) {
                    // Kept under no token: the copy's first edit sends it whole.
                    eval(setVirtualScript(key, copy->second, 0));
                }
            });
        callAsyncFunction(web, bridgeWorldName(), sourceBody(), sourceArguments(key),
                          [swap = std::move(swap)](ScriptResult result) { swap(result); });
    }
}

void AppDelegate::openVirtual(const VirtualRecord& record, VirtualLoad load, VirtualTrigger trigger,
                              std::function<void()> whenLocated) {
    // A pending inspector edit was meant for the text the editor shows now.
    forgetElementWork();
    const std::string name = virtualCopyName(record);

    if (tabState().activeSource == record.key && load == VirtualLoad::cacheFirst) {
        // The copy is already in the editor: its undo history and any typing not yet
        // applied stay; only the rule and the source line follow the record.
        if (trigger == VirtualTrigger::user) {
            showEditor();
            if (code) {
                code->grabFocus();
            }
        }
        finishVirtualSelection(record, name);
        if (whenLocated && targetRule()) {
            whenLocated();
        }
        return;
    }

    if (!web) {
        return;
    }
    setStatus(L("CSS の仮想コピーを準備中…"));
    VirtualFetch fetch{WeakRef<WebKitWebView>(web),
                       activeTab,
                       pageURL(web),
                       navigationGeneration,
                       virtualRequest,
                       load,
                       trigger,
                       record,
                       std::move(whenLocated)};

    TrackedCallback<void(const ScriptResult&)> completion(
        *this, [this, fetch = std::move(fetch)](const ScriptResult& result) {
            const GObjectPtr<WebKitWebView> view = fetch.view.lock();
            const bool tabAlive =
                std::any_of(tabs.begin(), tabs.end(), [&](const std::unique_ptr<PreviewTab>& tab) {
                    return tab.get() == fetch.tab && tab->view.get() == view.get();
                });
            if (!view || !tabAlive || web != view.get() || activeTab != fetch.tab ||
                pageURL(view.get()) != fetch.url || navigationGeneration != fetch.generation ||
                virtualRequest != fetch.token) {
                return;
            }

            const FetchedText fetched = readAnswer(result);
            if (fetched.message) {
                setStatus(*fetched.message);
            }
            if (!fetched.text) {
                return;
            }

            // Whatever the editor holds now is kept under the copy or override it belongs to.
            cacheDocument();
            PreviewTab& tab = *fetch.tab;
            tab.pageSheetTexts[fetch.record.key] = *fetched.text;
            const auto draft = tabState().virtualCache.find(fetch.record.key);
            const bool fromPage =
                fetch.load == VirtualLoad::reload || draft == tabState().virtualCache.end();
            // A returning copy shows its draft, not the page's text of the moment.
            std::string text = fromPage ? *fetched.text : draft->second;
            // What the copy starts from is what its changes are measured against: the page's
            // own text, also when the copy is shown formatted. A draft from before bases were
            // kept gets one only while it still equals the page's text.
            const bool startsFromPage =
                fromPage ||
                (!tabState().virtualBase.contains(fetch.record.key) && text == *fetched.text);
            // A copy the tab shows formatted comes back formatted, a fresh text included.
            if (const auto choice = tabState().formatChoices.find(fetch.record.key);
                choice != tabState().formatChoices.end() && choice->second) {
                text = toUtf8(CSSFormatting::format(toUtf16(text)).text);
            }
            if (fetch.trigger == VirtualTrigger::automatic &&
                !virtualRule(toUtf16(text), fetch.record)) {
                setStatus(L("元の CSS で該当箇所を特定できません。編集中の内容は保持しています。"));
                return;
            }
            if (startsFromPage) {
                tabState().virtualBase[fetch.record.key] = *fetched.text;
            }
            showVirtualText(fetch.record, text);
            if (fetch.trigger == VirtualTrigger::user && fetch.record.selector) {
                showEditor();
                if (code) {
                    code->grabFocus();
                }
            }
            finishVirtualSelection(fetch.record, virtualCopyName(fetch.record));
            if (fetch.whenLocated && targetRule()) {
                fetch.whenLocated();
            }
        });

    // The bridge's private world: the page cannot stand in for window.__quarnet there.
    callAsyncFunction(
        web, bridgeWorldName(), sourceBody(), sourceArguments(record.key),
        [completion = std::move(completion)](ScriptResult result) { completion(result); });
}

void AppDelegate::showVirtualText(const VirtualRecord& record, const std::string& text) {
    tabState().activeSource = record.key;
    bindCSSFile(std::nullopt);
    tabState().context.reset();
    if (editorViews.editorTitle) {
        editorViews.editorTitle->set_text(L("仮想 CSS"));
    }
    replaceCode(text, Undo::discardHistory);
    setWindowTitle(virtualWindowTitle(virtualCopyName(record)));
}

void AppDelegate::finishVirtualSelection(const VirtualRecord& record, const std::string& source) {
    if (record.selector) {
        tabState().selector = *record.selector;
        showSelectorText(tabState().selector);
        tabState().context = record.context;
        tabState().occurrence = record.occurrence;
        std::string line;
        if (const auto rule = targetRule()) {
            selectRuleInEditor(*rule, Reveal::yes);
            refreshNavigator();
            const auto number = CSSDocument::selectorLine(editorText16(), *rule);
            line = L("仮想コピー: %@ • %@ 行付近 • 元ファイルは変更しません", source, number);
        } else {
            line = L("仮想コピーを開きました。元テキストとの正確な規則対応を確認できないため、"
                     "自動選択しません。");
        }
        if (editorViews.sourceInfo) {
            editorViews.sourceInfo->set_text(line);
        }
    } else if (editorViews.sourceInfo) {
        editorViews.sourceInfo->set_text(L("仮想コピー: %@ • 元ファイルは変更しません", source));
    }
    refreshFields();
    persistDraft();
}

} // namespace quarnet
