// The installed program as a packager and a desktop run it: a second process for every
// launch, on a private session bus and data folder. --version, --help, --self-test and
// --live-test answer with their exit codes; files and addresses given on the command line
// open in the new instance or, when Quarnet already runs, in the running one, which the
// workspace it saves shows.

#include "QuarnetConfig.hpp"
#include "localization/ResourcePaths.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <csignal>
#include <fstream>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// The tests start the built executable as child processes and judge it from outside: by exit
// status, by captured output and by the workspace file it leaves in the data folder. The fixture
// gives each test a session bus, a temporary folder and an HTTP server, and points the children at
// the bus and folder through environment variables. Launches that end by themselves go through
// run(), which collects their output; instances that stay go through start() and are listed until
// TearDown stops them. Waits run through runUntil, which ends when a condition holds or the time
// is up.
struct Outcome {
    // Stays -1 when the process could not be spawned or was ended by a signal, a value no exit
    // code (0 to 255) can take.
    int status = -1;
    std::string out;
    std::string error;
};

// Creates missing parent folders first and replaces a file that exists, which the damaged
// Bridge.js below relies on.
void writeFile(const std::filesystem::path& file, std::string_view text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion only leaves the function it stands in, so this wrapper is what makes
        // SetUp stop when the bus did not start.
        ASSERT_NO_FATAL_FAILURE(startBus());
        char pattern[] = "/tmp/quarnet-launch-XXXXXX";
        // g_mkdtemp writes the final name over the X's in place, so the pattern has to be a
        // writable array.
        ASSERT_NE(g_mkdtemp(pattern), nullptr);
        home = pattern;
        server = std::make_unique<testing::TestHTTPServer>(home / "site");
        writeFile(home / "site" / "index.html", "<!doctype html><title>Site</title><h1>Site</h1>");
    }

    void TearDown() override {
        // Instances end first, while their bus, server and folder still exist. A test may have
        // stopped one already, which stop() allows for.
        for (const GObjectPtr<GSubprocess>& instance : instances) {
            stop(instance.get());
        }
        instances.clear();
        server.reset();
        // The daemon has forked away from the test, so its printed pid is the handle to it. The
        // check matters: kill() with pid 0 would signal the test's own process group.
        if (busProcess > 0) {
            kill(busProcess, SIGTERM);
        }
        // With an error_code, a file that cannot be removed does not throw out of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // Prepares the environment of a child, with both output streams piped for run(); start()
    // replaces those flags. The extra pairs come last and so override the defaults. An empty value
    // removes the variable: {"DISPLAY", ""} leaves the child with no DISPLAY at all, not with an
    // empty one.
    [[nodiscard]] GObjectPtr<GSubprocessLauncher>
    launcher(const std::vector<std::pair<std::string, std::string>>& environment) const {
        auto made = GObjectPtr<GSubprocessLauncher>::adopt(
            g_subprocess_launcher_new(static_cast<GSubprocessFlags>(
                G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
        // Data, state and configuration share one folder that is not created here, so a test can
        // tell from its absence that a launch wrote to none of them.
        const std::string data = (home / "data").string();
        for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
            g_subprocess_launcher_setenv(made.get(), variable, data.c_str(), TRUE);
        }
        g_subprocess_launcher_setenv(made.get(), "DBUS_SESSION_BUS_ADDRESS", busAddress.c_str(),
                                     TRUE);
        // The memory backend keeps settings inside the child process, apart from the user's stored
        // ones.
        g_subprocess_launcher_setenv(made.get(), "GSETTINGS_BACKEND", "memory", TRUE);
        g_subprocess_launcher_setenv(made.get(), "NO_AT_BRIDGE", "1", TRUE);
        // WebKit's sandbox is turned off only when the tests run as root, as they may in a
        // container; for other users it stays on.
        if (geteuid() == 0) {
            g_subprocess_launcher_setenv(made.get(), "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS",
                                         "1", TRUE);
        }
        for (const auto& [name, value] : environment) {
            if (value.empty()) {
                g_subprocess_launcher_unsetenv(made.get(), name.c_str());
            } else {
                g_subprocess_launcher_setenv(made.get(), name.c_str(), value.c_str(), TRUE);
            }
        }
        return made;
    }

    // Puts the program first and ends the list with the null that spawning requires. The pointers
    // lead into args, which therefore has to outlive their use; both callers hold theirs until the
    // spawn has returned.
    [[nodiscard]] static std::vector<const char*>
    commandLine(const std::vector<std::string>& args) {
        std::vector<const char*> argv{QUARNET_EXECUTABLE};
        for (const std::string& argument : args) {
            argv.push_back(argument.c_str());
        }
        argv.push_back(nullptr);
        return argv;
    }

    // Runs Quarnet to its end and answers its exit status and output.
    Outcome run(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        GUniquePtr<GError> error;
        std::vector<const char*> argv = commandLine(args);
        const auto process = GObjectPtr<GSubprocess>::adopt(g_subprocess_launcher_spawnv(
            launcher(environment).get(), argv.data(), outPointer(error)));
        EXPECT_TRUE(process) << (error ? error->message : "");
        if (!process) {
            return {};
        }
        // The callback writes into this local through a bare pointer, which is why a forced exit
        // below is followed by another wait for the callback.
        struct Answer {
            bool done = false;
            GUniquePtr<char> out;
            GUniquePtr<char> error;
        } answer;
        // Both pipes are read while the process runs. Waiting for its exit first could hang, since
        // a child blocks once it has filled a pipe that nobody empties.
        g_subprocess_communicate_utf8_async(
            process.get(), nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto& answer = *static_cast<Answer*>(data);
                g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result,
                                                     outPointer(answer.out),
                                                     outPointer(answer.error), nullptr);
                answer.done = true;
            },
            &answer);
        if (!runUntil([&] { return answer.done; }, std::chrono::seconds(60))) {
            // Killing the process closes its ends of the pipes, which lets the pending read
            // finish. The status then reads -1, beside the failure added here.
            g_subprocess_force_exit(process.get());
            runUntil([&] { return answer.done; });
            ADD_FAILURE() << "quarnet did not end";
        }
        Outcome outcome;
        // The exit queries are valid only for a process that has been waited for. Death by a
        // signal is not an exit and gives -1.
        g_subprocess_wait(process.get(), nullptr, nullptr);
        outcome.status = g_subprocess_get_if_exited(process.get())
                             ? g_subprocess_get_exit_status(process.get())
                             : -1;
        // The pointers are still null when reading failed; that becomes empty text.
        outcome.out = answer.out ? answer.out.get() : "";
        outcome.error = answer.error ? answer.error.get() : "";
        return outcome;
    }

    // Starts an instance that goes on running until the test stops it.
    GSubprocess* start(const std::vector<std::string>& args) {
        std::vector<const char*> argv = commandLine(args);
        auto made = launcher({});
        // Its output would fill the pipe of an instance nobody reads.
        g_subprocess_launcher_set_flags(made.get(), G_SUBPROCESS_FLAGS_NONE);
        GUniquePtr<GError> error;
        GSubprocess* process =
            g_subprocess_launcher_spawnv(made.get(), argv.data(), outPointer(error));
        EXPECT_NE(process, nullptr) << (error ? error->message : "");
        // The list owns the reference and the caller only borrows the pointer, until TearDown
        // clears the list. A failed spawn leaves a null entry, for which stop() answers -1.
        instances.push_back(GObjectPtr<GSubprocess>::adopt(process));
        return process;
    }

    // Ends an instance as the session does, with SIGTERM; answers its exit status.
    static int stop(GSubprocess* process) {
        if (!process) {
            return -1;
        }
        bool ended = false;
        g_subprocess_wait_async(
            process, nullptr,
            [](GObject*, GAsyncResult*, gpointer data) { *static_cast<bool*>(data) = true; },
            &ended);
        // GIO gives no identifier once it has seen the process end: there is nothing left to
        // signal, and only the wait has to be delivered. This is the path TearDown takes for an
        // instance its test has stopped.
        if (!g_subprocess_get_identifier(process)) {
            runUntil([&] { return ended; });
        } else {
            g_subprocess_send_signal(process, SIGTERM);
            if (!runUntil([&] { return ended; }, std::chrono::seconds(30))) {
                g_subprocess_force_exit(process);
                runUntil([&] { return ended; });
            }
        }
        // Zero means that the program handled SIGTERM and exited by itself. One that the signal
        // killed outright, or that had to be forced after 30 seconds, gives -1.
        return g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
    }

    // The workspace the instance saved last; none before it saved one.
    [[nodiscard]] std::optional<PreviewWorkspace> workspace() const {
        // The file is read afresh at each call, so a condition polled by runUntil sees every later
        // save.
        const auto bytes = testing::fileBytes(home / "data" / config::applicationID / "Preview" /
                                              "preview-tabs.json");
        return bytes ? decodeWorkspace(*bytes) : std::nullopt;
    }

    // The addresses of the saved tabs, "" for the sample page.
    [[nodiscard]] std::vector<std::string> savedLocations() const {
        std::vector<std::string> locations;
        // No saved workspace gives an empty list, while a single sample page gives {""}. Waiting
        // for {""} is therefore also waiting for the first save.
        if (const auto saved = workspace()) {
            for (const PreviewTabState& tab : saved->tabs) {
                locations.push_back(tab.location ? tab.location->url : "");
            }
        }
        return locations;
    }

    // Waits until the saved workspace shows exactly these tabs.
    [[nodiscard]] bool savesTabs(const std::vector<std::string>& locations) const {
        // Order counts as well as content. The wait ends at the first match, so it does not show
        // that the tabs stay that way.
        return runUntil([&] { return savedLocations() == locations; }, std::chrono::seconds(30));
    }

    [[nodiscard]] std::string fileURLOf(const std::filesystem::path& file) const {
        return fileURL(file).value_or("");
    }

    // A session bus of the test's own, so that no Quarnet of the user's session answers.
    void startBus() {
        // As the daemon forks, the spawned process ends and g_spawn_sync returns while the bus
        // runs on. Both print options write to descriptor 1, the address on the first line and the
        // pid after it, the order in which they are read below.
        const char* argv[] = {"dbus-daemon",       "--session",     "--fork",
                              "--print-address=1", "--print-pid=1", nullptr};
        GUniquePtr<char> out;
        GUniquePtr<GError> error;
        int status = 0;
        ASSERT_TRUE(g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                                 nullptr, nullptr, outPointer(out), nullptr, &status,
                                 outPointer(error)))
            << (error ? error->message : "");
        std::istringstream lines(out.get());
        std::getline(lines, busAddress);
        lines >> busProcess;
        ASSERT_FALSE(busAddress.empty());
        ASSERT_GT(busProcess, 0);
    }

    std::string busAddress;
    // Zero until startBus() has read a pid; TearDown then has no daemon to end.
    pid_t busProcess = 0;
    std::filesystem::path home;
    std::unique_ptr<testing::TestHTTPServer> server;
    std::vector<GObjectPtr<GSubprocess>> instances;
};

TEST_F(LaunchTest, VersionAndHelpAnswerWithoutADisplay) {
    // Removing both variables takes away the X11 and the Wayland display, even when the test
    // itself runs on one.
    const Outcome version = run({"--version"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("Quarnet ") + config::version + "\n");

    const Outcome help = run({"--help"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(help.status, 0);
    for (const char* listed : {"[URL|FILE…]", "--version", "--new-tab", "--self-test",
                               "--live-test", "--print-changes", "--tab"}) {
        EXPECT_NE(help.out.find(listed), std::string::npos) << listed << "\n" << help.out;
    }
    // --tab belongs to --print-changes.
    const Outcome alone = run({"--tab", "2"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    // Wrong use of the command line answers 2, distinct from the 1 of a live test that ran and
    // failed.
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.error.find("--print-changes"), std::string::npos) << alone.error;
}

TEST_F(LaunchTest, SelfTestRunsTheModelChecksWithoutADisplay) {
    const Outcome outcome = run({"--self-test"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(outcome.status, 0) << outcome.out << outcome.error;
    // At least one passed check is required, since a run that checked nothing would show no
    // failure mark either.
    EXPECT_NE(outcome.out.find("✓"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("✗"), std::string::npos) << outcome.out;
    // Temporary files only: nothing of the user's.
    EXPECT_FALSE(std::filesystem::exists(home / "data"));
}

TEST_F(LaunchTest, LiveTestHoldsWithTheRealResourcesAndFailsWithABrokenBridge) {
    const Outcome held = run({"--live-test"});
    EXPECT_EQ(held.status, 0) << held.out << held.error;
    EXPECT_EQ(held.out.find("✗"), std::string::npos) << held.out;
    EXPECT_FALSE(std::filesystem::exists(home / "data"));

    // A full copy with one damaged file ties the failure to the bridge, the intact resources
    // having passed just before. The script breaks off in the middle of an assignment, a syntax
    // error, so none of it runs and window.__quarnet is not set by it.
    const std::filesystem::path broken = home / "resources";
    std::filesystem::copy(resourceDirectory(), broken, std::filesystem::copy_options::recursive);
    writeFile(broken / "Bridge.js", "(function () { window.__quarnet = ");
    const Outcome failed = run({"--live-test"}, {{"QUARNET_RESOURCE_DIR", broken.string()}});
    EXPECT_EQ(failed.status, 1) << failed.out << failed.error;
    EXPECT_NE(failed.out.find("✗"), std::string::npos) << failed.out;
}

TEST_F(LaunchTest, ANewInstanceOpensAnHTMLFileInTheUntouchedFirstTabAndAURLBeside) {
    const std::filesystem::path page = home / "site" / "index.html";
    const std::string address = server->url("/index.html");
    GSubprocess* instance = start({page.string(), address});
    // Two arguments make exactly two tabs: the file takes over the sample page's tab, so no ""
    // stands in front.
    EXPECT_TRUE(savesTabs({fileURLOf(page), address}))
        << ::testing::PrintToString(savedLocations());
    EXPECT_EQ(stop(instance), 0);
}

TEST_F(LaunchTest, TheRunningInstanceOpensWhatALaterLaunchIsGiven) {
    GSubprocess* first = start({});
    // The first save shows that the instance is up. Without this wait the second launch might find
    // none to hand its files to.
    ASSERT_TRUE(savesTabs({""}));
    const std::filesystem::path page = home / "site" / "index.html";
    const std::filesystem::path sheet = home / "site" / "style.css";
    writeFile(sheet, "h1 { color: green; }\n");

    // Relative paths are the launching process's own: GIO makes them absolute before they
    // travel to the running instance.
    const Outcome second = run({server->url("/index.html"), page.string(), sheet.string()});
    // run() has seen the second process end, so it passed its arguments on and did not stay as an
    // instance of its own.
    EXPECT_EQ(second.status, 0) << second.error;
    // Three arguments leave two tabs: the address replaces the sample page, the HTML file gets a
    // tab beside it and the style sheet adds none.
    ASSERT_TRUE(savesTabs({server->url("/index.html"), fileURLOf(page)}))
        << ::testing::PrintToString(savedLocations());
    // The style sheet went into the active tab's editor as its file.
    EXPECT_TRUE(runUntil([&] {
        // The sheet may be saved later than the tabs, hence a wait of its own. The size is checked
        // before tabs[1] is read, because each poll may meet a different workspace.
        const auto saved = workspace();
        return saved && saved->tabs.size() == 2 && saved->tabs[1].cssFile == fileURLOf(sheet) &&
               saved->tabs[1].overrideCSS == "h1 { color: green; }\n";
    }));
    EXPECT_EQ(stop(first), 0);
    // Only start() adds to this list, so the launch made through run() leaves it at one.
    EXPECT_EQ(instances.size(), 1u);
}

TEST_F(LaunchTest, NoMoreThanSixteenTabsOpenAndTheRestIsRefused) {
    std::vector<std::string> pages;
    std::vector<std::string> expected;
    // Eighteen pages go past the limit by two: with 16 tabs allowed, page0 to page15 are expected,
    // and page16 and page17 are given but must not appear.
    for (int index = 0; index < 18; ++index) {
        const std::filesystem::path page =
            home / "site" / ("page" + std::to_string(index) + ".html");
        writeFile(page, "<!doctype html><title>" + std::to_string(index) + "</title>");
        pages.push_back(page.string());
        if (index < static_cast<int>(maxPreviewTabs)) {
            expected.push_back(fileURLOf(page));
        }
    }
    // Something that is neither a page nor a style sheet is refused by name, too.
    pages.push_back((home / "site" / "notes.txt").string());
    // Nineteen arguments go in. notes.txt is only named, never written to disk, and must leave no
    // trace among the tabs.
    GSubprocess* instance = start(pages);
    EXPECT_TRUE(savesTabs(expected)) << savedLocations().size();
    EXPECT_EQ(stop(instance), 0);
}

TEST_F(LaunchTest, NewTabOpensATabInTheRunningInstance) {
    GSubprocess* first = start({});
    ASSERT_TRUE(savesTabs({""}));
    const Outcome second = run({"--new-tab"});
    EXPECT_EQ(second.status, 0) << second.error;
    // Unlike a page given to open, --new-tab does not take over the untouched sample page: {""}
    // becomes {"", ""}.
    EXPECT_TRUE(savesTabs({"", ""})) << ::testing::PrintToString(savedLocations());
    EXPECT_EQ(stop(first), 0);
}

} // namespace
} // namespace quarnet
