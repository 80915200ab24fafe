/*
 * Drives a WebKit view for a test and turns its asynchronous answers into plain return values.
 * Data comes back on two paths: messages posted to the quarnet handler are appended to received,
 * and the result of a script reaches awaitAnswer through a completion. The waiting methods spin
 * the main loop with runUntil until the answer is there. Positions in received serve as bookmarks,
 * so a caller notes its size before acting and looks only at what came later.
 */
#include "tests/support/BridgePage.hpp"

#include "localization/CSSLocalization.hpp"
#include "platform/JavaScriptValue.hpp"
#include "platform/LocalPages.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WebKitDeleters.hpp"
#include "tests/support/MainLoop.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace quarnet::testing {

namespace {

constexpr auto scriptDeadline = std::chrono::seconds(15);

// What a script completion writes; shared so that a completion arriving after a timed-out
// wait (or after the page is gone) writes into something that still exists.
struct PendingAnswer {
    bool done = false;
    ScriptResult result;
};

} // namespace

std::string fixturePath(const std::string& relative) {
    return std::string(QUARNET_FIXTURES) + "/" + relative;
}

std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

BridgePage::BridgePage(std::optional<std::string> bridgeSource) {
    session = GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
    contentManager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());

    const std::string& world = bridgeWorldName();
    const std::string source =
        bridgeSource ? std::move(*bridgeSource) : CSSLocalization::bridgeSource();
    // ADD_FAILURE marks the test failed and carries on; the ASSERT macros return from the
    // function, which a constructor does not allow.
    if (source.empty()) {
        ADD_FAILURE() << "the page bridge script was not found";
    }
    GUniquePtr<WebKitUserScript> script(webkit_user_script_new_for_world(
        source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, world.c_str(), nullptr, nullptr));
    webkit_user_content_manager_add_script(contentManager.get(), script.get());

    // Connected before the handler is registered, so no message can arrive without a listener. The
    // signal detail has to match the registered name. Messages that toJson cannot convert take up
    // no index in received.
    messageConnection = connectSignal(contentManager.get(), "script-message-received::quarnet",
                                      [this](WebKitUserContentManager*, JSCValue* value) {
                                          if (auto json = toJson(value)) {
                                              received.push_back(std::move(*json));
                                          }
                                      });
    webkit_user_content_manager_register_script_message_handler(contentManager.get(), "quarnet",
                                                                world.c_str());

    // Both properties can only be set at construction, so the session and the manager have to
    // exist before the view.
    webView = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(),
                                           "user-content-manager", contentManager.get(), nullptr));
    installLocalPages(webkit_web_view_get_context(webView));
    loadConnection =
        connectSignal(webView, "load-changed", [this](WebKitWebView*, WebKitLoadEvent event) {
            // WebKit emits this after a failed load too, so the flag means ended, not succeeded;
            // load() therefore also asks for a ready report.
            if (event == WEBKIT_LOAD_FINISHED) {
                finished = true;
            }
        });

    window = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
    gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(webView));
    gtk_window_present(GTK_WINDOW(window));
}

// Both signal handlers capture this, so they are disconnected before the main loop runs once more
// at the end. The session and the content manager are members and outlive that last run.
BridgePage::~BridgePage() {
    messageConnection.disconnect();
    loadConnection.disconnect();
    webkit_user_content_manager_unregister_script_message_handler(contentManager.get(), "quarnet",
                                                                  bridgeWorldName().c_str());
    gtk_window_destroy(GTK_WINDOW(window));
    // Lets WebKit answer what is still pending for the view before the session goes.
    runFor(std::chrono::milliseconds(20));
}

// The size of received is noted before the load starts, so reports already there do not satisfy
// the wait: with 3 messages present, the search begins at index 3. The ready report and the end of
// the load may come in either order, as both are remembered.
bool BridgePage::load(const std::string& url) {
    finished = false;
    const std::size_t before = received.size();
    webkit_web_view_load_uri(webView, url.c_str());
    const bool ready = runUntil(
        [&] {
            if (!finished) {
                return false;
            }
            for (std::size_t index = before; index < received.size(); ++index) {
                if (received[index].value("ready", false)) {
                    return true;
                }
            }
            return false;
        },
        std::chrono::seconds(20));
    return ready;
}

// Every call overwrites error, so lastError() speaks for the latest script only, including those
// that waitForPage repeats.
std::optional<nlohmann::json>
BridgePage::awaitAnswer(const std::function<void(ScriptCompletion)>& start) {
    auto answer = std::make_shared<PendingAnswer>();
    start([answer](ScriptResult result) {
        answer->result = std::move(result);
        answer->done = true;
    });
    if (!runUntil([&] { return answer->done; }, scriptDeadline)) {
        error = "timeout";
        return std::nullopt;
    }
    error = answer->result.error;
    return answer->result.value;
}

std::optional<nlohmann::json> BridgePage::evaluate(const std::string& world,
                                                   const std::string& script) {
    return awaitAnswer(
        [&](ScriptCompletion done) { evaluateScript(webView, world, script, std::move(done)); });
}

std::optional<nlohmann::json> BridgePage::call(const std::string& script) {
    return evaluate(bridgeWorldName(), script);
}

std::optional<nlohmann::json> BridgePage::callInPage(const std::string& script) {
    return evaluate({}, script);
}

std::optional<nlohmann::json>
BridgePage::callAsync(const std::string& body,
                      const std::map<std::string, std::string>& arguments) {
    return awaitAnswer([&](ScriptCompletion done) {
        callAsyncFunction(webView, bridgeWorldName(), body, arguments, std::move(done));
    });
}

// Each pass rescans from since in order of arrival, so a matching report that is already there is
// returned without waiting for a new one.
std::optional<nlohmann::json>
BridgePage::waitForReport(const std::function<bool(const nlohmann::json&)>& predicate,
                          std::size_t since, std::chrono::milliseconds deadline) {
    std::optional<nlohmann::json> found;
    const bool ok = runUntil(
        [&] {
            for (std::size_t index = since; index < received.size(); ++index) {
                if (predicate(received[index])) {
                    found = received[index];
                    return true;
                }
            }
            return false;
        },
        deadline);
    return ok ? found : std::nullopt;
}

std::optional<nlohmann::json> BridgePage::waitForSelection(std::size_t since) {
    return waitForReport([](const nlohmann::json& report) { return report.contains("selector"); },
                         since);
}

std::optional<nlohmann::json> BridgePage::select(const std::string& selector, bool userAsked) {
    // Noted before the call, because the report may arrive while call() is itself spinning the
    // main loop for the script's answer; a later count would skip it.
    const std::size_t before = received.size();
    call("window.__quarnet.select(" + quoted(selector) + (userAsked ? ", true)" : ")"));
    return waitForSelection(before);
}

// An empty string stands for several outcomes: no element matches (the script then gives null,
// which is no JSON string), the script failed, or the property has no value.
std::string BridgePage::computedStyle(const std::string& selector, const std::string& property,
                                      const std::string& pseudoElement) {
    const auto value =
        callInPage("(() => { const element = document.querySelector(" + quoted(selector) + ");" +
                   " return element ? getComputedStyle(element, " +
                   (pseudoElement.empty() ? std::string("null") : quoted(pseudoElement)) +
                   ").getPropertyValue(" + quoted(property) + ") : null; })()");
    return value && value->is_string() ? value->get<std::string>() : std::string();
}

// The condition is evaluated again on each pass, so it should have no side effects. The double
// negation turns a truthy result such as 3 into true; an expression that throws gives no value and
// counts as not yet true.
bool BridgePage::waitForPage(const std::string& condition, std::chrono::milliseconds deadline) {
    return runUntil(
        [&] {
            const auto value = callInPage("!!(" + condition + ")");
            return value && value->is_boolean() && value->get<bool>();
        },
        deadline);
}

bool BridgePage::focusInPage(const std::string& elementExpression) {
    return runUntil([&] {
        if (!gtk_window_is_active(GTK_WINDOW(window))) {
            gtk_window_present(GTK_WINDOW(window));
            runFor(std::chrono::milliseconds(50));
            return false;
        }
        gtk_widget_grab_focus(GTK_WIDGET(webView));
        callInPage("(" + elementExpression + ").focus()");
        // activeElement alone can name the element while the view lacks keyboard focus, so
        // hasFocus() is asked as well. The expression is evaluated repeatedly and must yield the
        // same element each time.
        const auto focused = callInPage("document.activeElement === (" + elementExpression +
                                        ") && document.hasFocus()");
        return focused && focused->is_boolean() && focused->get<bool>();
    });
}

std::string BridgePage::quoted(const std::string& text) {
    // JSON escaping also makes a JavaScript string: a[href="x"] becomes "a[href=\"x\"]". dump()
    // throws on text that is not valid UTF-8.
    return nlohmann::json(text).dump();
}

} // namespace quarnet::testing
