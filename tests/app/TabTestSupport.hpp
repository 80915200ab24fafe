#pragma once

// The tab and workspace tests drive the real controller with several real web views: fixture
// pages served by a local HTTP server or read from the fixture folder, evaluated in whichever
// tab's view a test asks about, and restarts that start a second controller on the files the
// first one left in the data folder.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "stylesheets/model/VirtualRecord.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/entry.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>
#include <webkit/webkit.h>

namespace quarnet::testing {

class TabFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        server = std::make_unique<TestHTTPServer>(fixtureFolder());
    }

    void TearDown() override {
        restarted.reset();
        retired.clear();
        AppFixture::TearDown();
        server.reset();
    }

    [[nodiscard]] static std::filesystem::path fixtureFolder() {
        return std::filesystem::path(QUARNET_FIXTURES) / "tabs";
    }

    // The controller of the current run: the fixture's own until the first restart.
    [[nodiscard]] AppDelegate& app() { return restarted ? *restarted : controller(); }

    [[nodiscard]] PreviewTab& tab(std::size_t index) { return *app().tabs.at(index); }

    // Launches and waits until the first tab's page has loaded and been completed.
    void start() {
        launch();
        ASSERT_TRUE(waitForPage(*app().activeTab));
    }

    // Quits the current run as the application does when it terminates, ends its pages, and
    // starts a new controller on the same data folder. The old controller stays (hidden and
    // silent) until the test ends, as the fixture owns it.
    void restart() {
        AppDelegate& old = app();
        old.applicationWillTerminate();
        old.window->hide();
        old.previewWindow->hide();
        for (const auto& each : old.tabs) {
            each->tearDown();
        }
        if (restarted) {
            retired.push_back(std::move(restarted));
        }
        restarted = std::make_unique<AppDelegate>(application());
        restarted->windowsAfterFirstPage = false;
        restarted->applicationDidFinishLaunching();
    }

    // The tab's load has finished, its document committed, and the navigation is complete.
    [[nodiscard]] static bool pageDone(const PreviewTab& tab) {
        return tab.started && tab.finished && tab.committed && !tab.didNavigate &&
               !webkit_web_view_is_loading(tab.view.get());
    }

    [[nodiscard]] bool waitForPage(const PreviewTab& tab) {
        return runUntil([&] { return pageDone(tab); });
    }

    // Types the address into the active tab's field, presses Return and waits for the page.
    [[nodiscard]] bool openInActiveTab(const std::string& url) {
        app().previewViews.address->set_text(url);
        app().navigate();
        PreviewTab& shown = *app().activeTab;
        return runUntil([&] { return pageDone(shown) && viewURL(shown.view.get()) == url; });
    }

    [[nodiscard]] static std::string viewURL(WebKitWebView* view) {
        const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
        return uri ? uri : "";
    }

    // Evaluates in a view, in the bridge's world or (empty) the page's own, and waits.
    std::optional<nlohmann::json> evaluate(WebKitWebView* view, const std::string& script,
                                           const std::string& world = "") {
        struct Answer {
            bool arrived = false;
            std::optional<nlohmann::json> value;
        };
        const auto answer = std::make_shared<Answer>();
        evaluateScript(view, world, script, [answer](ScriptResult result) {
            answer->arrived = true;
            answer->value = std::move(result.value);
        });
        EXPECT_TRUE(runUntil([&] { return answer->arrived; })) << script;
        return answer->value;
    }

    [[nodiscard]] std::string computedStyle(WebKitWebView* view, const std::string& selector,
                                            const std::string& property) {
        const auto answer = evaluate(view, "getComputedStyle(document.querySelector(" +
                                               nlohmann::json(selector).dump() + "))[" +
                                               nlohmann::json(property).dump() + "]");
        return answer && answer->is_string() ? answer->get<std::string>() : std::string();
    }

    // Waits until the page in view shows the property with that value.
    [[nodiscard]] bool waitForStyle(WebKitWebView* view, const std::string& selector,
                                    const std::string& property, const std::string& value) {
        return runUntil([&] { return computedStyle(view, selector, property) == value; });
    }

    // Puts text into the active editor as one undoable edit, which is applied at once.
    void edit(const std::string& text) { app().replaceCode(text, Undo::record); }

    // Opens the page's linked stylesheet (named `file`) as a virtual copy in the active tab.
    [[nodiscard]] bool openLinkedCopy(const std::string& file) {
        std::optional<VirtualRecord> record;
        const bool listed = runUntil([&] {
            for (const SourceRecord& source : app().sourceRecords) {
                if (source.name && source.name->ends_with("/" + file) && source.readable) {
                    record = VirtualRecord::from(source);
                }
            }
            return record.has_value();
        });
        if (!listed) {
            return false;
        }
        app().openVirtual(*record);
        return runUntil([&] { return app().tabState().activeSource == record->key; });
    }

    // Selects an element as a click in edit mode does, and waits for its report.
    [[nodiscard]] bool selectInPage(const std::string& selector) {
        static_cast<void>(evaluate(
            app().web, "window.__quarnet.select(" + nlohmann::json(selector).dump() + ", true)",
            bridgeWorldName()));
        return runUntil(
            [&] { return !app().tabState().element.empty() && !app().matched.empty(); });
    }

    // Whether the bridge in view has an element selected (its outline is shown).
    [[nodiscard]] bool pageShowsSelection(WebKitWebView* view) {
        const auto overlay =
            evaluate(view, "window.__quarnet?.inspectOverlay()", bridgeWorldName());
        return overlay && overlay->is_object() && overlay->value("visible", false);
    }

    // The workspace file once the controller's writes have finished.
    [[nodiscard]] std::optional<PreviewWorkspace> savedWorkspace() {
        app().finishWorkspaceWrites();
        const auto bytes = fileBytes(previewWorkspacePath());
        return bytes ? decodeWorkspace(*bytes) : std::nullopt;
    }

    std::unique_ptr<TestHTTPServer> server;

private:
    std::unique_ptr<AppDelegate> restarted;
    std::vector<std::unique_ptr<AppDelegate>> retired;
};

} // namespace quarnet::testing
