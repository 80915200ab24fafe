#pragma once

#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/LocalPages.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/SignalConnection.hpp"
#include "tests/support/MainLoop.hpp"

#include <gtk/gtk.h>
#include <memory>
#include <optional>
#include <string>
#include <webkit/webkit.h>

namespace quarnet::testing {

// A web view with nothing injected, in a shown window, with an ephemeral session and the
// local-page scheme installed: the platform layer on its own against a real WebKit.
class PlainWebView {
public:
    PlainWebView() {
        session = GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
        webView = GObjectPtr<WebKitWebView>::ref(WEBKIT_WEB_VIEW(
            g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(), nullptr)));
        installLocalPages(webkit_web_view_get_context(webView.get()));
        loadChanged = connectSignal(webView.get(), "load-changed",
                                    [this](WebKitWebView*, WebKitLoadEvent event) {
                                        if (event == WEBKIT_LOAD_FINISHED) {
                                            finished = true;
                                        }
                                    });
        loadFailed =
            connectSignal(webView.get(), "load-failed",
                          [this](WebKitWebView*, WebKitLoadEvent, const char*, GError* error) {
                              failure = error->message;
                              return true; // no error page
                          });
        window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
        gtk_window_set_child(GTK_WINDOW(window), GTK_WIDGET(webView.get()));
        gtk_window_present(GTK_WINDOW(window));
    }

    ~PlainWebView() {
        loadChanged.disconnect();
        loadFailed.disconnect();
        gtk_window_destroy(GTK_WINDOW(window));
    }

    PlainWebView(const PlainWebView&) = delete;
    PlainWebView& operator=(const PlainWebView&) = delete;

    // Loads and waits for the end of the load; false when it failed or timed out.
    [[nodiscard]] bool loadURI(const std::string& uri) {
        return load([&] { webkit_web_view_load_uri(webView.get(), uri.c_str()); });
    }
    [[nodiscard]] bool loadHTML(const std::string& html, const std::string& baseURI) {
        return load(
            [&] { webkit_web_view_load_html(webView.get(), html.c_str(), baseURI.c_str()); });
    }
    [[nodiscard]] const std::optional<std::string>& loadFailure() const { return failure; }

    // Waits for the answer; a timeout reads as an error.
    ScriptResult evaluate(const std::string& world, const std::string& script) {
        return wait([&](ScriptCompletion completion) {
            evaluateScript(webView.get(), world, script, std::move(completion));
        });
    }
    ScriptResult callAsync(const std::string& world, const std::string& body,
                           const std::map<std::string, std::string>& arguments = {}) {
        return wait([&](ScriptCompletion completion) {
            callAsyncFunction(webView.get(), world, body, arguments, std::move(completion));
        });
    }

    [[nodiscard]] WebKitWebView* view() const { return webView.get(); }

    // Takes the view out of its window and out of this fixture, for tests that end it.
    [[nodiscard]] GObjectPtr<WebKitWebView> detachView() {
        loadChanged.disconnect();
        loadFailed.disconnect();
        gtk_window_set_child(GTK_WINDOW(window), nullptr);
        return std::move(webView);
    }

private:
    template <typename Start> bool load(Start&& start) {
        finished = false;
        failure.reset();
        start();
        return runUntil([&] { return finished; }) && !failure;
    }

    template <typename Start> ScriptResult wait(Start&& start) {
        // Shared, so an answer arriving after a timed-out wait writes into something alive.
        auto answer = std::make_shared<std::optional<ScriptResult>>();
        start([answer](ScriptResult result) { *answer = std::move(result); });
        if (!runUntil([&] { return answer->has_value(); })) {
            return {std::nullopt, std::string("timeout")};
        }
        return std::move(**answer);
    }

    GObjectPtr<WebKitNetworkSession> session;
    GObjectPtr<WebKitWebView> webView;
    GtkWidget* window = nullptr;
    SignalConnection loadChanged;
    SignalConnection loadFailed;
    bool finished = false;
    std::optional<std::string> failure;
};

} // namespace quarnet::testing
