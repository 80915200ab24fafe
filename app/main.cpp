// The program's entry: one GtkApplication, unique in the session under its id, so that
// launching Quarnet again activates the running instance, which shows both windows again;
// and one controller, created at start-up and alive until the process ends.

#include "QuarnetConfig.hpp"
#include "app/App.hpp"
#include "changes/model/ChangesCommand.hpp"
#include "localization/CSSLocalization.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <glib-unix.h>
#include <gtkmm/application.h>
#include <memory>
#include <string>
#include <utility>

namespace {

gboolean quitApplication(gpointer application) {
    g_application_quit(G_APPLICATION(application));
    return G_SOURCE_CONTINUE;
}

struct LaunchSwitch {
    const char* name;
    std::string description;
};

} // namespace

int main(int argc, char** argv) {
    quarnet::CSSLocalization::initialize();
    // Exporting the saved changes needs no window, no display and no running instance.
    if (const auto status = quarnet::runChangesCommand(argc, argv)) {
        return *status;
    }
    gtk_disable_setlocale();

    const auto application = Gtk::Application::create(quarnet::config::applicationID);

    // The self-check runs are not part of this build. Their switches are still known, so a
    // script that passes one gets a clear answer rather than "Unknown option".
    const LaunchSwitch launchSwitches[] = {
        {"self-test", quarnet::L("組み込みのセルフチェックを実行します")},
        {"live-test", quarnet::L("ライブページでの組み込みのセルフチェックを実行します")},
    };
    for (const LaunchSwitch& launchSwitch : launchSwitches) {
        g_application_add_main_option(G_APPLICATION(application->gobj()), launchSwitch.name, 0,
                                      G_OPTION_FLAG_NONE, G_OPTION_ARG_NONE,
                                      launchSwitch.description.c_str(), nullptr);
    }
    application->signal_handle_local_options().connect(
        [&launchSwitches](const Glib::RefPtr<Glib::VariantDict>& options) {
            for (const LaunchSwitch& launchSwitch : launchSwitches) {
                if (options->contains(launchSwitch.name)) {
                    std::puts(
                        quarnet::L("このビルドには組み込みのセルフチェックは含まれていません。")
                            .c_str());
                    return EXIT_SUCCESS;
                }
            }
            return -1; // go on launching
        },
        false);

    std::unique_ptr<quarnet::AppDelegate> controller;
    bool launched = false;
    application->signal_startup().connect([&] {
        // Hidden windows keep the application running; only quitting ends it.
        application->hold();
        controller = std::make_unique<quarnet::AppDelegate>(*application);
    });
    application->signal_activate().connect([&] {
        if (!controller) {
            return;
        }
        if (!std::exchange(launched, true)) {
            controller->applicationDidFinishLaunching();
        } else {
            controller->applicationShouldHandleReopen();
        }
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
    controller.reset();
    return status;
}
