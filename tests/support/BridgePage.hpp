#pragma once

#include "platform/GObjectPtr.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/SignalConnection.hpp"

#include <chrono>
#include <functional>
#include <gtk/gtk.h>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace quarnet::testing {

// A web view set up the way the preview sets one up: the page bridge injected at document end
// into the top frame in the bridge's private world, the "quarnet" handler in that world, an
// ephemeral network session and the local-page scheme. The view sits in a shown window so the
// page lays out and paints. Every wait iterates the main loop until a condition holds.
class BridgePage {
public:
    // With the bridge script as the application injects it, or with the given script text.
    explicit BridgePage(std::optional<std::string> bridgeSource = std::nullopt);
    ~BridgePage();
    BridgePage(const BridgePage&) = delete;
    BridgePage& operator=(const BridgePage&) = delete;

    // Loads url and waits for its readiness report and the end of the load. False on timeout.
    [[nodiscard]] bool load(const std::string& url);

    // Evaluates script in the bridge's world and waits for its value (none for undefined, a
    // thrown error or a timeout; lastError() tells which).
    std::optional<nlohmann::json> call(const std::string& script);
    // Runs an async function body in the bridge's world with string arguments.
    std::optional<nlohmann::json> callAsync(const std::string& body,
                                            const std::map<std::string, std::string>& arguments);
    // Evaluates script in the page's own world.
    std::optional<nlohmann::json> callInPage(const std::string& script);
    [[nodiscard]] const std::optional<std::string>& lastError() const { return error; }

    // The first report posted after this call (or already posted since `since`) that
    // satisfies the predicate.
    std::optional<nlohmann::json>
    waitForReport(const std::function<bool(const nlohmann::json&)>& predicate,
                  std::size_t since = 0,
                  std::chrono::milliseconds deadline = std::chrono::seconds(15));
    // The next report that carries a selector, posted after `since` messages.
    std::optional<nlohmann::json> waitForSelection(std::size_t since);
    // Selects through the bridge and waits for the report.
    std::optional<nlohmann::json> select(const std::string& selector, bool userAsked = false);

    // getComputedStyle(element)[property] as the page's own scripts see it.
    std::string computedStyle(const std::string& selector, const std::string& property,
                              const std::string& pseudoElement = {});

    // Waits until the page-world expression is true.
    [[nodiscard]] bool waitForPage(const std::string& condition,
                                   std::chrono::milliseconds deadline = std::chrono::seconds(15));

    // Makes the view's window the active one and focuses the page element, then waits until the
    // page sees the focus. Keyboard focus is shared with every other window on the display, so
    // the window is presented again until it holds it.
    [[nodiscard]] bool focusInPage(const std::string& elementExpression);

    [[nodiscard]] const std::vector<nlohmann::json>& messages() const { return received; }
    [[nodiscard]] WebKitWebView* view() const { return webView; }

    // A JSON string literal of text, for building call scripts.
    [[nodiscard]] static std::string quoted(const std::string& text);

private:
    // Starts a script call with the completion to give it and waits for the answer.
    std::optional<nlohmann::json> awaitAnswer(const std::function<void(ScriptCompletion)>& start);
    std::optional<nlohmann::json> evaluate(const std::string& world, const std::string& script);

    GObjectPtr<WebKitNetworkSession> session;
    GObjectPtr<WebKitUserContentManager> contentManager;
    GtkWidget* window = nullptr;
    WebKitWebView* webView = nullptr;
    std::vector<nlohmann::json> received;
    std::optional<std::string> error;
    bool finished = false;
    SignalConnection messageConnection;
    SignalConnection loadConnection;
};

// Test fixtures live here; QUARNET_FIXTURES is the tests/fixtures folder.
[[nodiscard]] std::string fixturePath(const std::string& relative);
// The bytes of a file, empty when it cannot be read.
[[nodiscard]] std::string fileText(const std::string& path);

} // namespace quarnet::testing
