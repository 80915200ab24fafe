/*
 * Starts the real controller in a throwaway environment, hands it to a callback and cleans up. The
 * environment variables are set before GTK and the controller start, since GLib caches the user
 * folders once they are asked for. The controller lives inside the application's scope, and its
 * folder is deleted only after both are gone. The waiting helpers drive the default main context
 * by hand.
 */
#include "ControllerBench.hpp"

#include "QuarnetConfig.hpp"
#include "app/App.hpp"
#include "localization/CSSLocalization.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

namespace quarnet::bench {

namespace {

using Clock = std::chrono::steady_clock;

// The controller keeps its workspace and drafts under the data folder: the benchmark gets
// folders of its own, never the user's.
std::filesystem::path privateFolders(const char* name) {
    std::string pattern =
        (std::filesystem::path(g_get_tmp_dir()) / (std::string(name) + "-XXXXXX")).string();
    // g_mkdtemp fills in the X's in place and returns the same buffer, so the result is copied
    // into a path before pattern goes out of scope.
    const char* created = g_mkdtemp(pattern.data());
    if (!created) {
        return {};
    }
    for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        g_setenv(variable, created, TRUE);
    }
    return created;
}

} // namespace

void settle() {
    // Stops at the first pass that finds nothing ready; the cap of 200 ends it when a source is
    // always ready.
    for (int iteration = 0; iteration < 200 && g_main_context_iteration(nullptr, FALSE);
         ++iteration) {
    }
}

bool iterateUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        // Polling without blocking lets the deadline be checked even when no event arrives; the
        // sleep keeps the loop from spinning.
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(1000);
    }
    return true;
}

void runFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    // The condition normally ends the wait: for 100 ms it holds just after 100, well before the
    // 200 ms deadline.
    static_cast<void>(iterateUntil([&] { return Clock::now() > end; }, duration * 2));
}

int runWithController(int argc, char** argv, const char* name,
                      const std::function<int(AppDelegate&, const std::filesystem::path&)>& run) {
    const std::filesystem::path folder = privateFolders(name);
    if (folder.empty()) {
        std::cerr << "no temporary folder\n";
        return 1;
    }
    if (geteuid() == 0) {
        // WebKit's bubblewrap sandbox cannot start as root inside a container.
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    CSSLocalization::initialize();
    gtk_disable_setlocale();
    std::error_code error;
    if (!gtk_init_check()) {
        std::cerr << name << " needs a display (run it under xvfb-run)\n";
        std::filesystem::remove_all(folder, error);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    int status = 0;
    {
        const auto application = Gtk::Application::create(
            std::string(config::applicationID) + ".Bench", Gio::Application::Flags::NON_UNIQUE);
        application->register_application();
        auto controller = std::make_unique<AppDelegate>(*application);
        // The benchmarks work in both windows at once.
        controller->windowsAfterFirstPage = false;
        controller->applicationDidFinishLaunching();
        settle();
        status = run(*controller, folder);
        // Destroyed while the application still exists; the settle after it runs work left ready
        // by then.
        controller.reset();
        settle();
    }
    benchmark::Shutdown();
    std::filesystem::remove_all(folder, error);
    return status;
}

} // namespace quarnet::bench
