#pragma once

// The command line: every switch Quarnet knows is registered in one table here, with what
// it does when given. Switches that answer by themselves (--version, --self-test) end the
// process before the application registers with the session; the others leave a request
// for the launch to follow.

#include <deque>
#include <optional>
#include <string>
#include <vector>

typedef struct _GVariantDict GVariantDict;

namespace Gtk {
class Application;
} // namespace Gtk

namespace quarnet {

// What this process was asked for beyond opening the files and addresses it was given.
struct LaunchRequest {
    // Start a new preview tab once the windows are up (the desktop entry's action).
    bool newTab = false;
    // Run the checks on the sample page in a hidden preview instead of the application.
    bool liveTest = false;
    // The temporary data folder the live checks work in, removed when they end.
    std::optional<std::string> temporaryHome;
};

// Registers the switches and the "[URL|FILE…]" parameter text on the application and
// answers them when the command line is read. The request lives as long as the returned
// object, which must outlive the application's run.
class CommandLine {
public:
    explicit CommandLine(Gtk::Application& application);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    [[nodiscard]] const LaunchRequest& request() const { return launchRequest; }

private:
    // The exit status when a switch answered by itself; none to go on launching.
    [[nodiscard]] std::optional<int> handleOptions(GVariantDict* options);

    Gtk::Application& application;
    LaunchRequest launchRequest;
    // GLib keeps pointers into these: a deque never moves what it holds.
    std::deque<std::string> switchDescriptions;
    std::string tabArgument;
};

} // namespace quarnet
