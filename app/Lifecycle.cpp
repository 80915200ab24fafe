// Start-up, reopening, window closing and termination. Closing the preview window quits,
// as on any desktop whose applications end with their main window; the editor window is
// only hidden, so its text and undo history come back with the CSS エディタ button.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/CSSFileTransfers.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/CSSFileText.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceFile.hpp"

#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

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

    const std::string draft = draftText(draftURL());
    if (code) {
        const UpdatingScope filling(*this);
        code->setText(draft);
    }
    tabState().overrideCSS = editorText();
    tabState().virtualCache = virtualDrafts(virtualDraftURL());

    initializePreviewTabs(std::nullopt);
    refreshNavigator();
}

void AppDelegate::applicationDidFinishLaunching() {
    restoreSession();
    showEditor();
    showPreview();
    if (web) {
        gtk_widget_grab_focus(GTK_WIDGET(web));
    }
}

bool AppDelegate::applicationShouldHandleReopen() {
    if (!window) {
        return false;
    }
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
