// Start-up, reopening, window closing and termination. Closing the preview window quits,
// as on any desktop whose applications end with their main window; the editor window is
// only hidden, so its text and undo history come back with the CSS エディタ button.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/CSSFileTransfers.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/CSSFileText.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tabs/model/WorkspaceReading.hpp"

#include <chrono>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// The windows wait this long at most for the first page.
constexpr std::chrono::milliseconds firstPageWait{1500};

std::string draftText(const std::filesystem::path& file) {
    if (auto bytes = readWholeFile(file)) {
        if (auto text = cssFileText(std::move(*bytes))) {
            return *text;
        }
    }
    return L("/* Quarnet — この CSS はプレビュー内だけに適用されます。 */\n");
}

std::map<std::string, std::string> virtualDrafts(const std::filesystem::path& file) {
    const auto bytes = readWholeFile(file);
    return bytes ? decodeVirtualDrafts(*bytes).value_or(std::map<std::string, std::string>())
                 : std::map<std::string, std::string>();
}

} // namespace

void AppDelegate::restoreSession() {
    // The tabs come first and the active one starts loading its page before the windows are
    // built: the page's web process starts meanwhile.
    if (tabs.empty()) {
        tabs.push_back(makePreviewTab(std::nullopt));
        activeTab = tabs.front().get();
        web = activeTab->view.get();
        code = activeTab->editor.get();
    }
    const std::string draft = draftText(draftURL());
    if (code) {
        const UpdatingScope filling(*this);
        code->setText(draft);
    }
    tabState().overrideCSS = editorText();
    tabState().virtualCache = virtualDrafts(virtualDraftURL());
    initializePreviewTabs(std::nullopt);

    setupMenu();
    setupWindow();
    // gtkmm takes a hidden window out of its application, which would end the process
    // and cost the window its menu bar and shortcuts; a hidden window here is only out of
    // sight, so it stays.
    for (Gtk::ApplicationWindow* shown : {window.get(), previewWindow.get()}) {
        if (!shown) {
            continue;
        }
        shown->signal_hide().connect(
            sigc::track_obj([this, shown] { application.add_window(*shown); }, *this));
    }
    // The windows show the active tab as the start left it, its selection scrolled into view
    // as a tab's is the first time it is shown.
    {
        const UpdatingScope filling(*this);
        placeActiveView();
        activeTab->shown = false;
        hydrateTab(*activeTab);
        activeTab->shown = true;
    }
    refreshTabBar();
    refreshNavigator();
    if (untoldKeptWorkspace) {
        const KeptWorkspace kept = *untoldKeptWorkspace;
        showKeptWorkspace(kept);
    }
}

void AppDelegate::applicationDidFinishLaunching() {
    restoreSession();
    if (windowsAfterFirstPage) {
        // Nothing comes on screen before the first page has loaded, or a moment after the
        // start at the latest: the page's load runs through this process (its local pages,
        // its navigation answers), and the windows' first frames would hold it up for longer
        // than the page takes.
        windowsPending.schedule(firstPageWait, [this] { showWindowsAfterFirstPage(); });
        // Meanwhile the preview window gets its renderer: GTK's GL renderer compiles its
        // shaders when it is made (a quarter of a second without a GPU), which would otherwise
        // stand between the page's load and its first paint.
        if (previewWindow) {
            gtk_widget_realize(GTK_WIDGET(previewWindow->gobj()));
        }
    } else {
        showEditor();
        showPreview();
        if (web) {
            gtk_widget_grab_focus(GTK_WIDGET(web));
        }
    }
    probeFirstPaint();
}

void AppDelegate::showWindowsAfterFirstPage() {
    if (!std::exchange(windowsAfterFirstPage, false)) {
        return;
    }
    windowsPending.cancel();
    showPreview();
    if (web) {
        gtk_widget_grab_focus(GTK_WIDGET(web));
    }
    if (!previewWindow || !window) {
        showEditor();
        return;
    }
    // The editor window follows once the preview has drawn its first frame, so that the page
    // paints first; the preview stays the window the user works in.
    gtk_widget_add_tick_callback(
        GTK_WIDGET(previewWindow->gobj()),
        [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
            auto& controller = *static_cast<AppDelegate*>(data);
            // The first tick comes before the first frame is drawn, the second after it.
            if (++controller.previewFramesAtStart < 2) {
                return G_SOURCE_CONTINUE;
            }
            if (controller.window && !controller.window->get_visible()) {
                controller.showEditor();
                controller.showPreview();
            }
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

bool AppDelegate::applicationShouldHandleReopen() {
    if (!window) {
        return false;
    }
    // The launch's own activation, or another one while the first page loads: the windows
    // come as soon as it has loaded, a moment at the latest.
    if (windowsPending.isPending()) {
        return true;
    }
    windowsAfterFirstPage = false;
    showEditor();
    showPreview();
    return true;
}

bool AppDelegate::windowShouldClose(Gtk::ApplicationWindow& closing) {
    persistPreviewWorkspace();
    saveWindowSizes();
    if (&closing == previewWindow.get()) {
        // Quitting saves the workspace once more, after the pending work is cancelled.
        application.quit();
    } else {
        closing.hide();
    }
    // Handled: GTK must not destroy the window; quitting ends both.
    return true;
}

void AppDelegate::applicationWillTerminate() {
    forgetTabWork();
    windowsPending.cancel();
    if (window) {
        persistPreviewWorkspace();
        finishWorkspaceWrites();
        // A write that failed after the save above had found its bytes already on their way
        // has not been tried again: the last chance is now.
        if (!lastWorkspaceData) {
            persistPreviewWorkspace();
        }
    }
    finishWorkspaceWrites();
    finishCSSFileWrites();
}

std::filesystem::path AppDelegate::draftURL() const {
    return draftPath();
}

std::filesystem::path AppDelegate::virtualDraftURL() const {
    return virtualDraftPath();
}

} // namespace quarnet
