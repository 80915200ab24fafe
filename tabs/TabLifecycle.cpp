// The tabs' lives: restoring them at start-up, adding, switching and removing them, and moving
// the working set of the controller in and out of a tab's state. Only the active tab's web
// view sits in the preview window and only its editor in the editor window; the others keep
// their documents, scroll positions and undo histories out of sight.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/PreviewHolder.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/LocalPages.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "preview/PageAddress.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "tabs/LocalPageKeys.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/AddressText.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tabs/model/WorkspaceReading.hpp"

#include <algorithm>
#include <glib.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

constexpr int editSegment = 1;
constexpr int browseSegment = 0;

// The workspace file as start-up finds it. A file that cannot be restored completely is
// renamed beside itself before anything is written, so the user's drafts in it survive the
// workspace that replaces it, and the preview window says where it is.
std::optional<PreviewWorkspace> readWorkspace(AppDelegate& controller) {
    const std::filesystem::path file = previewWorkspacePath();
    static_cast<void>(removeInterruptedSaves(file));
    WorkspaceReading reading = readWorkspaceFile(file);
    if (reading.kept) {
        controller.showKeptWorkspace(*reading.kept);
    }
    if (reading.workspace) {
        for (PreviewTabState& state : reading.workspace->tabs) {
            adoptLegacyLocalKeys(state, localFoldersOf(state));
        }
    }
    return std::move(reading.workspace);
}

std::unique_ptr<PreviewTab> makeTab(AppDelegate& controller, PreviewTabState state) {
    auto editor = std::make_unique<CSSEditorView>();
    controller.configureEditorView(*editor);
    return std::make_unique<PreviewTab>(std::move(state), controller.makePreviewView(),
                                        std::move(editor));
}

bool contains(const std::vector<std::unique_ptr<PreviewTab>>& tabs, const PreviewTab& tab) {
    return std::any_of(tabs.begin(), tabs.end(),
                       [&](const std::unique_ptr<PreviewTab>& each) { return each.get() == &tab; });
}

std::size_t widthIndex(std::int64_t saved) {
    const auto count = static_cast<std::int64_t>(previewWidthTitles().size());
    return static_cast<std::size_t>(
        std::clamp<std::int64_t>(saved, 0, std::max<std::int64_t>(count - 1, 0)));
}

std::optional<std::string> viewAddress(WebKitWebView* view) {
    const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    return uri && *uri ? std::optional<std::string>(pageAddress(uri)) : std::nullopt;
}

} // namespace

void AppDelegate::initializePreviewTabs(const std::optional<PreviewWorkspace>& given) {
    const std::optional<PreviewWorkspace> workspace = given ? given : readWorkspace(*this);
    std::vector<PreviewTabState> states =
        workspace ? restorableTabs(*workspace) : std::vector<PreviewTabState>();

    // Without a workspace the tab the windows were built with keeps the start-up draft;
    // otherwise it becomes the first restored tab, and the others follow it.
    if (tabs.empty()) {
        tabs.push_back(makePreviewTab(std::nullopt));
    }
    tabs.resize(1);
    for (std::size_t index = 0; index < states.size(); ++index) {
        if (index == 0) {
            tabs.front()->restore(std::move(states.front()));
        } else {
            tabs.push_back(makeTab(*this, std::move(states[index])));
        }
    }
    PreviewTab& first = *tabs.front();
    activeTab = &first;
    if (web != first.view.get() || code != first.editor.get()) {
        // Without windows the first tab's views are put in place here.
        web = first.view.get();
        code = first.editor.get();
        attachCodeEditor();
        if (auto* holder = dynamic_cast<PreviewHolder*>(previewViews.previewHolder)) {
            holder->show(GTK_WIDGET(web), std::nullopt);
        }
    }
    hydrateTab(first);

    if (workspace) {
        const auto selected =
            std::find_if(tabs.begin(), tabs.end(), [&](const std::unique_ptr<PreviewTab>& tab) {
                return tab->state.id == workspace->selected;
            });
        if (selected != tabs.end() && selected != tabs.begin()) {
            activateTab(**selected, SaveOutgoing::no);
            return;
        }
    }
    first.shown = true;
    refreshTabBar();
    loadTabIfNeeded(first);
}

std::unique_ptr<PreviewTab> AppDelegate::makePreviewTab(const std::optional<std::string>& opening) {
    PreviewTabState state;
    if (opening) {
        state.location = PreviewLocation{*opening, std::nullopt};
    }
    return makeTab(*this, std::move(state));
}

void AppDelegate::addPreviewTabAt(const PreviewLocation& location) {
    if (tabs.size() >= maxPreviewTabs || isShowingDialog()) {
        return;
    }
    PreviewTabState state;
    state.location = location;
    tabs.push_back(makeTab(*this, std::move(state)));
    activateTab(*tabs.back(), SaveOutgoing::yes);
}

void AppDelegate::addPreviewTab(const std::optional<std::string>& opening) {
    if (tabs.size() >= maxPreviewTabs || isShowingDialog()) {
        return;
    }
    tabs.push_back(makePreviewTab(opening));
    activateTab(*tabs.back(), SaveOutgoing::yes);
}

void AppDelegate::activateTab(PreviewTab& tab, SaveOutgoing saveOutgoing) {
    if (&tab == activeTab) {
        refreshTabBar();
        return;
    }
    if (!contains(tabs, tab)) {
        return;
    }
    // A field being edited in the editor window belongs to the outgoing tab.
    if (window) {
        gtk_window_set_focus(GTK_WINDOW(window->gobj()), nullptr);
    }
    if (saveOutgoing == SaveOutgoing::yes) {
        snapshotActiveTab();
    }
    // A pinned state must not stay on the page left behind. A page not yet committed has
    // none, and a call sent to a view whose page never started would wait for good.
    if (web && activeTab && activeTab->committed) {
        evaluateScript(web, bridgeWorldName(), resetVariantScript());
    }
    // Answers still on their way are for the outgoing page.
    forgetTabWork();
    PreviewTab* outgoing = activeTab;
    if (outgoing) {
        outgoing->recovering = false;
    }
    tab.sleepTimer.cancel();
    wakeTab(tab);

    {
        const UpdatingScope switching(*this);
        sourceRecords.clear();
        // The outgoing tab keeps its selection for its return; only the views let go of it.
        clearSelectionViews();
        hidePageNotice();

        activeTab = &tab;
        code = tab.editor.get();
        attachCodeEditor();
        placeActiveView();
        hydrateTab(tab);
        tab.shown = true;
        setEditorViewport(tab.editorOrigin);

        if (std::exchange(tab.invalidateEditorOnReturn, false)) {
            // The page navigated while out of sight: the copy open in the editor belongs to a
            // document that is gone, so the editor returns to the override CSS.
            if (tabState().activeSource && code) {
                leaveCopyForOverrides();
                code->setText(tabState().overrideCSS);
                code->clearUndoHistory();
                setEditorViewport(ScrollPoint{0, 0});
                refreshBraceWarning();
            }
            clearSelection();
        }
    }

    if (!tab.started) {
        loadTabIfNeeded(tab);
    } else if (tab.finished && tab.didNavigate) {
        completeActiveNavigation();
    } else if (tab.finished) {
        // The document is the one left here: it only needs the tab's CSS again.
        refreshSources();
        applyCSS();
    }
    // Otherwise the running navigation completes the tab when it finishes.

    if (outgoing && contains(tabs, *outgoing)) {
        scheduleTabSleep(*outgoing);
    }
    showLoadProgress(web);
    refreshNavigator();
    refreshFields();
    refreshFormatOffer();
    refreshTabBar();
    refreshChanges();
    persistDraft();
}

void AppDelegate::placeActiveView() {
    if (!activeTab) {
        return;
    }
    web = activeTab->view.get();
    // The holder lets go of the view it showed (its tab keeps it, or gave it back) for this one.
    if (auto* holder = dynamic_cast<PreviewHolder*>(previewViews.previewHolder)) {
        holder->show(GTK_WIDGET(web), previewWidthPreset(widthIndex(activeTab->state.width)));
    }
}

void AppDelegate::snapshotActiveTab() {
    if (!activeTab) {
        return;
    }
    cacheDocument();
    PreviewTab& tab = *activeTab;
    PreviewTabState& state = tab.state;
    if (tab.finished && web && !webkit_web_view_is_loading(web)) {
        if (const auto address = viewAddress(web)) {
            tab.remember(*address);
        }
    }
    if (code) {
        const TextRange selection = code->selection();
        state.selectionStart = selection.location;
        state.selectionLength = selection.length;
        tab.editorOrigin = code->viewportOrigin();
    }
    state.editorTitle = editorViews.editorTitle
                            ? std::optional<std::string>(editorViews.editorTitle->get_text())
                            : std::nullopt;
    state.windowTitle = windowTitle();
    if (previewViews.mode) {
        state.editing = isEditMode();
    }
    if (previewViews.widthPicker) {
        state.width = static_cast<std::int64_t>(previewViews.widthPicker->get_selected());
    }
}

void AppDelegate::hydrateTab(PreviewTab& tab) {
    PreviewTabState& state = tab.state;
    if (state.activeSource && !state.virtualCache.count(*state.activeSource)) {
        // A copy without its text would be replaced by the override CSS in the page and
        // saved under the copy's key: the editor shows the override CSS instead.
        state.activeSource.reset();
    }
    showSelectorText(state.selector);

    if (editorViews.editorTitle) {
        editorViews.editorTitle->set_text(state.editorTitle.value_or(L("ローカル追加 CSS")));
    }
    setWindowTitle(state.windowTitle.value_or(L("Quarnet — CSS エディタ")));
    setDocumentEdited(state.dirty);

    if (code) {
        const UpdatingScope filling(*this);
        const auto copy = state.activeSource ? state.virtualCache.find(*state.activeSource)
                                             : state.virtualCache.end();
        const std::string& text =
            copy != state.virtualCache.end() ? copy->second : state.overrideCSS;
        if (code->text() != text) {
            code->setText(text);
        }
        const std::int64_t length = code->length();
        const std::int64_t start = std::clamp<std::int64_t>(state.selectionStart, 0, length);
        const std::int64_t selected =
            std::clamp<std::int64_t>(state.selectionLength, 0, length - start);
        // A restored tab shows its selection the first time; later returns keep the scroll
        // position the user left.
        setEditorSelection(TextRange{start, selected},
                           selected > 0 && !tab.shown ? Reveal::yes : Reveal::no);
    }
    refreshBraceWarning();

    if (previewViews.mode) {
        previewViews.mode->selectSegment(state.editing ? editSegment : browseSegment);
    }
    if (previewViews.compare) {
        setActiveSilently(*previewViews.compare, state.enabled);
    }
    if (previewViews.widthPicker) {
        selectSilently(*previewViews.widthPicker, widthIndex(state.width));
    }
    changeWidth();

    followCSSFile();

    if (previewViews.address) {
        const auto shown = viewAddress(tab.view.get());
        if (shown) {
            previewViews.address->set_text(addressFieldText(*shown));
        } else if (state.location) {
            previewViews.address->set_text(addressFieldText(state.location->url));
        } else {
            previewViews.address->set_text("");
        }
    }
}

void AppDelegate::loadTabIfNeeded(PreviewTab& tab) {
    if (tab.started || &tab != activeTab) {
        return;
    }
    tab.started = true;
    tab.restoringDraft = true;
    const std::optional<PreviewLocation>& location = tab.state.location;
    if (!location) {
        loadDemo();
        return;
    }
    if (const auto webAddress = PreviewLocation::webURL(location->url);
        webAddress && !location->localRoot) {
        tab.localRoot.reset();
        if (previewViews.address) {
            previewViews.address->set_text(addressFieldText(*webAddress));
        }
        tab.startWebLoad(*this, *webAddress);
        return;
    }
    if (location->localRoot && PreviewLocation::allowsLocal(location->url, *location->localRoot)) {
        const auto file = filePath(location->url);
        const auto root = filePath(*location->localRoot);
        const auto local = file && root ? localPageURL(*file, *root) : std::nullopt;
        if (local) {
            tab.localRoot = root;
            if (previewViews.address) {
                previewViews.address->set_text(addressFieldText(location->url));
            }
            tab.startLoad(*local);
            return;
        }
    }
    // The folder no longer grants the file (moved, removed, no longer HTML).
    loadDemo();
}

void AppDelegate::removePreviewTab(PreviewTab& tab) {
    const auto found =
        std::find_if(tabs.begin(), tabs.end(),
                     [&](const std::unique_ptr<PreviewTab>& each) { return each.get() == &tab; });
    if (found == tabs.end()) {
        return;
    }
    const auto index = static_cast<std::size_t>(found - tabs.begin());
    // Kept alive until its view is out of the window and torn down.
    const std::unique_ptr<PreviewTab> removed = std::move(*found);
    tabs.erase(found);

    if (removed.get() == activeTab) {
        const bool becameEmpty = tabs.empty();
        if (becameEmpty) {
            tabs.push_back(makePreviewTab(std::nullopt));
        }
        activateTab(*tabs[std::min(index, tabs.size() - 1)], SaveOutgoing::no);
        if (becameEmpty && previewWindow) {
            previewWindow->hide();
        }
    }
    removed->tearDown();
    refreshTabBar();
    persistDraft();
}

PreviewTab* AppDelegate::tabFor(WebKitWebView* view) const {
    if (!view) {
        return nullptr;
    }
    for (const auto& tab : tabs) {
        if (tab->view.get() == view) {
            return tab.get();
        }
    }
    return nullptr;
}

} // namespace quarnet
