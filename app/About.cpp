// The About window: libadwaita's, with the version, the licence, the credits and what
// Quarnet is for.

#include "QuarnetConfig.hpp"
#include "app/App.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/TrackedCallback.hpp"

#include <adwaita.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <sigc++/adaptors/track_obj.h>

namespace quarnet {

namespace {

std::string aboutText() {
    return L("プレビュー専用の CSS 編集スタジオ\n元サイトへの保存・公開機能はありません。\nCSS "
             "の下書きはこのコンピュータに自動保存されます。");
}

} // namespace

void AppDelegate::about() {
    if (aboutWindow) {
        gtk_window_present(aboutWindow.get());
        return;
    }
    Gtk::Window* parent = application.get_active_window();
    if (!parent) {
        parent = previewWindow ? previewWindow.get() : window.get();
    }
    GtkWidget* made = adw_about_window_new();
    AdwAboutWindow* about = ADW_ABOUT_WINDOW(made);
    adw_about_window_set_application_name(about, "Quarnet");
    adw_about_window_set_application_icon(about, config::applicationID);
    adw_about_window_set_version(about, config::version);
    adw_about_window_set_developer_name(about, L("Quarnet の開発者").c_str());
    adw_about_window_set_license_type(about, GTK_LICENSE_GPL_3_0);
    adw_about_window_set_comments(about, aboutText().c_str());
    const std::string developers = L("Quarnet の開発者");
    const char* credits[] = {developers.c_str(), nullptr};
    adw_about_window_set_developers(about, credits);
    gtk_window_set_modal(GTK_WINDOW(made), TRUE);
    if (parent) {
        gtk_window_set_transient_for(GTK_WINDOW(made), parent->gobj());
    }
    aboutWindow = GObjectPtr<GtkWindow>::ref(GTK_WINDOW(made));
    // Counts as a dialog while it is open: tab commands wait, as for any modal window.
    aboutGuard = std::make_unique<DialogGuard>(*this);
    connectSignal(made, "close-request",
                  TrackedCallback<bool(GtkWindow*)>(*this,
                                                    [this](GtkWindow*) {
                                                        aboutGuard.reset();
                                                        // Destroyed by GTK as it closes; the
                                                        // reference goes with the guard.
                                                        aboutWindow.reset();
                                                        return false;
                                                    }))
        .release();
    gtk_window_present(GTK_WINDOW(made));
}

} // namespace quarnet
