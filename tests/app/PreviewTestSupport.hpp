#pragma once

// The preview tests drive the real controller against real pages: fixture pages served by a
// local HTTP server, evaluated in the real web view, with every wait iterating the main loop.

#include "app/App.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "tabs/PreviewTab.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <jsc/jsc.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <webkit/webkit.h>

namespace quarnet::testing {

class PreviewFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server = std::make_unique<TestHTTPServer>(std::string(QUARNET_FIXTURES) + "/preview");
    }

    void TearDown() override {
        AppFixture::TearDown();
        server.reset();
    }

    // Launches the app, lets its first page settle, and opens the fixture page at `path`
    // through the address field; true once the new document's bridge is up and its
    // readiness report has been taken.
    [[nodiscard]] bool openPage(const std::string& path) {
        launch();
        settle();
        return navigateTo(server->url(path));
    }

    // Types the address and presses Return, then waits for the bridge of the new document.
    [[nodiscard]] bool navigateTo(const std::string& url) {
        const auto before = documentID();
        controller().previewViews.address->set_text(url);
        controller().navigate();
        return runUntil([&] { return pageSettled(url) && documentID() && documentID() != before; });
    }

    // Waits until the active view is no longer loading (the first page of a launch).
    void settle() {
        static_cast<void>(runUntil(
            [&] { return controller().web && !webkit_web_view_is_loading(controller().web); },
            std::chrono::seconds(10)));
    }

    [[nodiscard]] bool pageSettled(const std::string& url) {
        PreviewTab* tab = controller().activeTab;
        const char* shown = controller().web ? webkit_web_view_get_uri(controller().web) : nullptr;
        return tab && tab->finished && controller().activeTab->committed && shown && url == shown;
    }

    // Evaluates in the bridge's world of the active view and waits for the answer.
    std::optional<nlohmann::json> inBridge(const std::string& script) {
        return evaluate(bridgeWorldName(), script);
    }
    // Evaluates in the page's own world, as the page's scripts would.
    std::optional<nlohmann::json> inPage(const std::string& script) { return evaluate("", script); }

    [[nodiscard]] std::optional<std::string> documentID() {
        const auto answer = inBridge("window.__quarnet?.documentID");
        return answer && answer->is_string()
                   ? std::optional<std::string>(answer->get<std::string>())
                   : std::nullopt;
    }

    // getComputedStyle as the page itself sees it.
    [[nodiscard]] std::string computedStyle(const std::string& selector,
                                            const std::string& property) {
        const auto answer =
            inPage("getComputedStyle(document.querySelector(" + nlohmann::json(selector).dump() +
                   "))[" + nlohmann::json(property).dump() + "]");
        return answer && answer->is_string() ? answer->get<std::string>() : std::string();
    }

    // Every evaluation answers in order, so one round trip lets the answers of the calls sent
    // before it arrive first.
    void roundTrip() { static_cast<void>(inBridge("0")); }

    [[nodiscard]] std::string status() const { return controller().editorViews.status->get_text(); }

    // Every status shown while waiting counts: a later message may replace it within
    // the same main-loop turn.
    [[nodiscard]] bool waitForStatus(const std::string& text) {
        bool seen = status() == text;
        sigc::connection watch =
            controller().editorViews.status->property_label().signal_changed().connect(
                [&] { seen = seen || status() == text; });
        const bool found = runUntil([&] { return seen; });
        watch.disconnect();
        return found;
    }

    // A message as the bridge's handler would deliver it, for the acceptance tests.
    void deliver(WebKitUserContentManager* manager, const nlohmann::json& body) {
        const auto context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
        const auto value = GObjectPtr<JSCValue>::adopt(
            jsc_value_new_from_json(context.get(), body.dump().c_str()));
        controller().didReceiveScriptMessage(manager, value.get());
    }
    void deliver(const nlohmann::json& body) {
        deliver(webkit_web_view_get_user_content_manager(controller().web), body);
    }

    [[nodiscard]] std::string pageURL() const {
        const char* uri = webkit_web_view_get_uri(controller().web);
        return uri ? uri : "";
    }

    std::unique_ptr<TestHTTPServer> server;

private:
    std::optional<nlohmann::json> evaluate(const std::string& world, const std::string& script) {
        // Shared with the completion, which may outlive a wait that timed out.
        struct Answer {
            bool arrived = false;
            std::optional<nlohmann::json> value;
        };
        const auto answer = std::make_shared<Answer>();
        evaluateScript(controller().web, world, script, [answer](ScriptResult result) {
            answer->arrived = true;
            answer->value = std::move(result.value);
        });
        EXPECT_TRUE(runUntil([&] { return answer->arrived; })) << script;
        return answer->value;
    }
};

} // namespace quarnet::testing
