// The program's entry: one GtkApplication, unique in the session under its id, so that
// launching Quarnet again hands what it was given (files, addresses, a new tab) to the
// running instance; and one controller, created at start-up and alive until the process ends.

#include "QuarnetConfig.hpp"
#include "app/App.hpp"
#include "app/CommandLine.hpp"
#include "app/LiveTest.hpp"
#include "changes/model/ChangesCommand.hpp"
#include "localization/CSSLocalization.hpp"

#include <adwaita.h>
#include <csignal>
#include <cstdlib>
#include <giomm/file.h>
#include <glib-unix.h>
#include <gtkmm/application.h>
#include <gtkmm/init.h>
#include <memory>
#include <string>
#include <vector>

namespace {

gboolean quitApplication(gpointer application) {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    quarnet::CSSLocalization::initialize();
    // Exporting the saved changes needs no window, no display and no running instance.
    if (const auto status = quarnet::runChangesCommand(argc, argv)) {
        return *status;
    }
    gtk_disable_setlocale();

    // Made through the C API: gtkmm's own constructor opens the display at once, and
    // --version, --self-test and --help must answer without one (a packager's build host).
    // GTK opens the display when the application starts.
    Gtk::init_gtkmm_internals();
    const Glib::RefPtr<Gtk::Application> application =
        Glib::wrap(gtk_application_new(quarnet::config::applicationID, G_APPLICATION_HANDLES_OPEN));
    const quarnet::CommandLine commandLine(*application);

    std::unique_ptr<quarnet::AppDelegate> controller;
    std::unique_ptr<quarnet::LiveTest> liveTest;
    int liveStatus = EXIT_SUCCESS;
    application->signal_startup().connect([&] {
        adw_init();
        // Hidden windows keep the application running; closing the preview window or
        // Quit ends it.
        application->hold();
        controller = std::make_unique<quarnet::AppDelegate>(*application);
        if (commandLine.request().liveTest) {
            // The live checks run in hidden windows, which stay hidden.
            controller->windowsAfterFirstPage = false;
            controller->restoreSession();
            liveTest = std::make_unique<quarnet::LiveTest>(*controller, [&](bool held) {
                liveStatus = held ? EXIT_SUCCESS : EXIT_FAILURE;
                application->quit();
            });
            liveTest->start();
            return;
        }
        // The windows come up at start-up, whatever the launch asks for next: a desktop
        // that starts Quarnet through D-Bus may go straight to opening files or an action.
        controller->applicationDidFinishLaunching();
    });
    application->signal_activate().connect([&] {
        if (!controller || liveTest) {
            return;
        }
        controller->applicationShouldHandleReopen();
        if (commandLine.request().newTab) {
            controller->newPreviewTab();
        }
    });
    application->signal_open().connect(
        [&](const std::vector<Glib::RefPtr<Gio::File>>& files, const Glib::ustring&) {
            if (!controller || liveTest) {
                return;
            }
            std::vector<std::string> uris;
            for (const auto& file : files) {
                uris.push_back(file->get_uri());
            }
            controller->openFiles(uris);
        });
    // Before GTK's own shutdown, while the windows are whole.
    application->signal_shutdown().connect(
        [&] {
            if (controller) {
                controller->applicationWillTerminate();
            }
        },
        false);

    const guint terminateSource = g_unix_signal_add(SIGTERM, quitApplication, application->gobj());
    const guint interruptSource = g_unix_signal_add(SIGINT, quitApplication, application->gobj());
    const int status = application->run(argc, argv);
    g_source_remove(terminateSource);
    g_source_remove(interruptSource);
    liveTest.reset();
    controller.reset();
    return status == EXIT_SUCCESS ? liveStatus : status;
}
