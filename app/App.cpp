#include "app/App.hpp"

#include "app/CSSEditorView.hpp"
#include "app/CSSFileWatch.hpp"
#include "app/Dialogs.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "changes/ChangesWindow.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/BackgroundWriter.hpp"
#include "platform/LocalPageSecret.hpp"
#include "platform/LocalPages.hpp"
#include "preview/Downloads.hpp"
#include "stylesheets/CSSSourcePicker.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tabs/model/WorkspaceReading.hpp"

#include <gtkmm/applicationwindow.h>
#include <webkit/webkit.h>

namespace quarnet {

AppDelegate::AppDelegate(Gtk::Application& application)
    : application(application), previewDataStore(GObjectPtr<WebKitNetworkSession>::adopt(
                                    webkit_network_session_new_ephemeral())),
      virtualRequest(freshUUID()) {
    // Local pages are served through our own scheme; the default context is the one every
    // preview view uses, and installing twice does nothing. Its origins are keyed with the
    // user's secret, before any folder is granted.
    setLocalPageSecret(loadLocalPageSecret(localPageSecretPath()).value_or(randomSecret()));
    installLocalPages(webkit_web_context_get_default());
    downloadRefusal = refuseDownloads(previewDataStore.get(),
                                      [this] { setStatus(L("この種類の URL は開けません")); });
}

AppDelegate::~AppDelegate() {
    // An open picker holds a dialog count on this controller; let it go first.
    cssPicker.reset();
    // Open dialogs count themselves on this controller and would answer into it; end them
    // while it is still whole.
    closeDialogs(*this);
    for (GObjectPtr<GtkWindow>* owned : {&shortcutsWindow, &aboutWindow}) {
        if (*owned) {
            gtk_window_destroy(owned->get());
        }
    }
    aboutGuard.reset();
}

PreviewTabState& AppDelegate::tabState() {
    g_assert(activeTab);
    return activeTab->state;
}

const PreviewTabState& AppDelegate::tabState() const {
    g_assert(activeTab);
    return activeTab->state;
}

std::optional<std::filesystem::path> AppDelegate::cssFile() const {
    const std::optional<std::string>& url = tabState().cssFile;
    return url ? filePath(*url) : std::nullopt;
}

void AppDelegate::bindCSSFile(const std::optional<std::filesystem::path>& file,
                              std::optional<std::string> fileBytes) {
    tabState().cssFile = file ? fileURL(*file) : std::nullopt;
    activeTab->boundFileBytes = file ? std::move(fileBytes) : std::nullopt;
    activeTab->boundFileMissing = false;
    followCSSFile();
}

} // namespace quarnet
