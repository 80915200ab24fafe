// Start-up, from exec to the sample page painted: the application against a minimal WebKitGTK
// window that opens the same page, in turns (the order alternates from pair to pair), each a
// process of its own on the same display, so with the same renderer. "Painted" is the page's
// own first contentful paint (performance.getEntriesByName('first-contentful-paint')), on the
// epoch's clock, written by each process to a file the benchmark names (the application writes
// it when QUARNET_FIRST_PAINT_FILE is set). Every run of the application starts on empty data
// folders of its own, as on a fresh machine. The row's time is the application's median; its
// counters the minimal window's median and the median of the per-pair ratios.
//
//     build/bench/startup-bench                    # (./dev bench runs it under Xvfb)
//     build/bench/startup-bench --minimal-window URL FILE   # the minimal window alone

#include "localization/CSSLocalization.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtk/gtk.h>
#include <iostream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <webkit/webkit.h>

extern char** environ;

namespace quarnet::bench {

namespace {

using namespace std::chrono_literals;

// The page's own record of its first contentful paint, on the epoch's clock.
constexpr const char* firstPaintScript =
    "(() => { const paint = performance.getEntriesByName('first-contentful-paint')[0];"
    " return paint ? performance.timeOrigin + paint.startTime : null; })()";

constexpr int pairs = 9;

double epochMilliseconds() {
    return std::chrono::duration<double, std::milli>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// ---- The minimal window ---------------------------------------------------------------------

struct MinimalWindow {
    WebKitWebView* view = nullptr;
    std::string file;
    bool asking = false;
};

void askForPaint(MinimalWindow& window) {
    if (window.asking) {
        return;
    }
    window.asking = true;
    webkit_web_view_evaluate_javascript(
        window.view, firstPaintScript, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            auto& window = *static_cast<MinimalWindow*>(data);
            window.asking = false;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source),
                                                                         result, nullptr);
            if (value && jsc_value_is_number(value)) {
                std::ofstream(window.file) << std::fixed << jsc_value_to_double(value) << "\n";
            }
            if (value) {
                g_object_unref(value);
            }
        },
        &window);
}

// A window holding a web view that loads the page, as small as a WebKitGTK program gets, the
// size of the application's preview.
int runMinimalWindow(const char* url, const char* file) {
    gtk_init();
    MinimalWindow window;
    window.file = file;
    GtkWidget* shell = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(shell), 1020, 900);
    window.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    gtk_window_set_child(GTK_WINDOW(shell), GTK_WIDGET(window.view));
    gtk_window_present(GTK_WINDOW(shell));
    webkit_web_view_load_uri(window.view, url);
    g_timeout_add(
        5,
        [](gpointer data) -> gboolean {
            askForPaint(*static_cast<MinimalWindow*>(data));
            return G_SOURCE_CONTINUE;
        },
        &window);
    while (true) {
        g_main_context_iteration(nullptr, TRUE);
    }
}

// ---- The runs -------------------------------------------------------------------------------

enum class Program { application, minimalWindow };

struct Launch {
    std::string applicationPath;
    std::string selfPath;
    std::string pageURL;
};

Launch launch;

std::optional<double> readPaint(const std::filesystem::path& file) {
    std::ifstream in(file);
    double value = 0;
    if (in >> value && value > 0) {
        return value;
    }
    return std::nullopt;
}

// Milliseconds from exec to the page painted, or none when it never painted.
std::optional<double> runOnce(Program program) {
    std::string pattern =
        (std::filesystem::path(g_get_tmp_dir()) / "quarnet-startup-bench-XXXXXX").string();
    const char* created = g_mkdtemp(pattern.data());
    if (!created) {
        return std::nullopt;
    }
    const std::filesystem::path folder(created);
    const std::filesystem::path paint = folder / "first-paint";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (!variable.starts_with("XDG_DATA_HOME=") && !variable.starts_with("XDG_STATE_HOME=") &&
            !variable.starts_with("XDG_CONFIG_HOME=") && !variable.starts_with("XDG_CACHE_HOME=")) {
            environment.push_back(variable);
        }
    }
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        environment.push_back(std::string(name) + "=" + folder.string());
    }
    environment.push_back("QUARNET_FIRST_PAINT_FILE=" + paint.string());
    std::vector<char*> envp;
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> arguments;
    if (program == Program::application) {
        arguments = {launch.applicationPath};
    } else {
        arguments = {launch.selfPath, "--minimal-window", launch.pageURL, paint.string()};
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const double start = epochMilliseconds();
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
        std::filesystem::remove_all(folder);
        return std::nullopt;
    }
    std::optional<double> painted;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!(painted = readPaint(paint)) && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            child = 0; // it ended without painting
            break;
        }
        std::this_thread::sleep_for(2ms);
    }
    if (child != 0) {
        kill(child, SIGTERM);
        int status = 0;
        const auto ending = std::chrono::steady_clock::now() + 10s;
        while (waitpid(child, &status, WNOHANG) != child) {
            if (std::chrono::steady_clock::now() > ending) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                break;
            }
            std::this_thread::sleep_for(5ms);
        }
    }
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (!painted) {
        return std::nullopt;
    }
    return *painted - start;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void startup(benchmark::State& state) {
    std::vector<double> application;
    std::vector<double> minimal;
    std::vector<double> ratios;
    int pair = 0;
    for (auto _ : state) {
        // The order alternates, so that neither program always starts on a warmer machine.
        const bool applicationFirst = pair++ % 2 == 0;
        const auto first =
            runOnce(applicationFirst ? Program::application : Program::minimalWindow);
        const auto second =
            runOnce(applicationFirst ? Program::minimalWindow : Program::application);
        if (!first || !second) {
            state.SkipWithError("a program did not paint the page");
            return;
        }
        const double app = applicationFirst ? *first : *second;
        const double window = applicationFirst ? *second : *first;
        application.push_back(app);
        minimal.push_back(window);
        ratios.push_back(app / window);
        state.SetIterationTime(app / 1000.0);
    }
    state.counters["application_ms"] = median(application);
    state.counters["minimal_window_ms"] = median(minimal);
    state.counters["ratio"] = median(ratios);
}

} // namespace

} // namespace quarnet::bench

int main(int argc, char** argv) {
    using namespace quarnet::bench;
    if (argc == 4 && std::strcmp(argv[1], "--minimal-window") == 0) {
        return runMinimalWindow(argv[2], argv[3]);
    }
    if (geteuid() == 0) {
        // WebKit's bubblewrap sandbox cannot start as root inside a container.
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY")) {
        std::cerr << "startup-bench needs a display (run it under xvfb-run)\n";
        return 1;
    }
    quarnet::CSSLocalization::initialize();
    const auto page = quarnet::CSSLocalization::demoURL();
    if (!page) {
        std::cerr << "the sample page is missing\n";
        return 1;
    }
    launch = Launch{QUARNET_APPLICATION_PATH, std::filesystem::canonical("/proc/self/exe").string(),
                    *page};
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("Startup/SamplePagePainted", startup)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(pairs);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
