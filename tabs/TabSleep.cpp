// Tabs that give their page back: a tab out of sight for a while lets its web view and web
// process go, and so does a tab whose web process ended by itself; showing it again loads its
// page the way a restored tab's page loads, with its drafts, copies, selection and width, while
// its editor and undo history never went anywhere. A page still loading, or one whose form the
// user typed into, is kept awake: sleeping would lose what it has not finished or what the user
// entered.

#include "app/App.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"
#include "preview/PageAddress.hpp"
#include "preview/TrackedCallback.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "tabs/PreviewTab.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// Whether the page is settled: loaded and not loading again.
bool isSettled(const PreviewTab& tab) {
    return tab.started && tab.finished && tab.view && !webkit_web_view_is_loading(tab.view.get());
}

PreviewTab* tabWithID(const AppDelegate& controller, const std::string& id) {
    const auto found = std::find_if(controller.tabs.begin(), controller.tabs.end(),
                                    [&](const auto& tab) { return tab->state.id == id; });
    return found == controller.tabs.end() ? nullptr : found->get();
}

// The address the page shows now, kept in the tab so that it comes back there.
void rememberShownAddress(PreviewTab& tab) {
    const char* uri = tab.view ? webkit_web_view_get_uri(tab.view.get()) : nullptr;
    if (tab.finished && uri && *uri && !webkit_web_view_is_loading(tab.view.get())) {
        tab.remember(pageAddress(uri));
    }
}

} // namespace

void AppDelegate::scheduleTabSleep(PreviewTab& tab) {
    if (tab.asleep || !tab.view || &tab == activeTab) {
        return;
    }
    // The timer is the tab's: it goes with the tab.
    tab.sleepTimer.schedule(tabSleepDelay, [this, &tab] { considerTabSleep(tab); });
}

void AppDelegate::considerTabSleep(PreviewTab& tab) {
    if (tab.asleep || !tab.view || &tab == activeTab || !tab.started) {
        return; // on show, or without a page to give back
    }
    if (!isSettled(tab)) {
        scheduleTabSleep(tab); // still loading: asked again later
        return;
    }
    // The page says whether the user typed into one of its forms; only a plain "no" lets it go.
    TrackedCallback<void(const ScriptResult&)> answered(
        *this, [this, id = tab.state.id,
                view = WeakRef<WebKitWebView>(tab.view.get())](const ScriptResult& result) {
            PreviewTab* asked = tabWithID(*this, id);
            const GObjectPtr<WebKitWebView> answering = view.lock();
            if (!asked || !answering || asked->view.get() != answering.get() ||
                asked == activeTab || asked->asleep) {
                return;
            }
            if (result.value == nlohmann::json(false) && isSettled(*asked)) {
                putTabToSleep(*asked);
            } else {
                scheduleTabSleep(*asked);
            }
        });
    evaluateScript(tab.view.get(), bridgeWorldName(), userInputScript(),
                   [answered = std::move(answered)](ScriptResult result) { answered(result); });
}

void AppDelegate::putTabToSleep(PreviewTab& tab) {
    if (&tab == activeTab || !tab.view) {
        return;
    }
    rememberShownAddress(tab);
    tab.releaseView();
    tab.asleep = true;
    persistPreviewWorkspace();
}

void AppDelegate::wakeTab(PreviewTab& tab) {
    if (!tab.asleep) {
        return;
    }
    tab.adoptView(makePreviewView());
}

void AppDelegate::webProcessEnded(WebKitWebView* view) {
    PreviewTab* tab = tabFor(view);
    if (!tab) {
        return;
    }
    // A page that had loaded is loaded again; one that ended while loading may end again
    // when it loads, so it waits for the user's reload.
    const bool reload = isSettled(*tab) && !tab->recovering;
    tab->releaseView();
    tab->asleep = true;
    if (tab != activeTab) {
        return; // loaded again when it is shown
    }
    forgetPageAnswers();
    clearSelectionViews();
    wakeTab(*tab);
    placeActiveView();
    if (reload) {
        tab->recovering = true;
        loadTabIfNeeded(*tab);
    } else {
        tab->recovering = false;
        setStatus(L("ページの表示プロセスが終了しました。↻ で読み込み直せます。"));
    }
    refreshTabBar();
}

} // namespace quarnet
