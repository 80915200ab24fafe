/*
 * Drops a preview web view in six passes and prints to stderr how many references remain and how
 * often a pending script was answered. Passes differ in whether a page is loaded, whether the main
 * loop runs first, and whether a close is requested. The counts are printed, not asserted.
 */
#include "preview/PreviewView.hpp"
#include "tests/app/TabTestSupport.hpp"
#include "platform/WeakRef.hpp"
#include "platform/WebViewClosing.hpp"
#include "platform/LocalPages.hpp"
namespace quarnet { namespace {
using testing::runUntil;
class TabRefExperimentTest : public testing::TabFixture {};
TEST_F(TabRefExperimentTest, Refs) {
    start();
    for (int variant = 0; variant < 6; ++variant) {
        auto view = app().makePreviewView();
        const WeakRef<WebKitWebView> weak(view.get());
        auto answered = std::make_shared<int>(0);
        const auto local = localPageURL(fixtureFolder() / "page.html", fixtureFolder());
        if (variant < 4) webkit_web_view_load_uri(view.get(), local->c_str());
        if (variant == 1 || variant == 3) runUntil([&]{ return false; }, std::chrono::milliseconds(50));
        evaluateScript(view.get(), bridgeWorldName(), "1", [answered](ScriptResult r) { ++*answered; fprintf(stderr, "answer %s\n", r.error ? r.error->c_str() : "ok"); });
        disconnectPreviewView(view.get());
        webkit_web_view_stop_loading(view.get());
        if (variant == 5) webkit_web_view_try_close(view.get());
        auto held = view;
        // The callback owns a heap copy of the reference, so the view outlives both resets below
        // until the callback deletes it.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer d) -> gboolean { auto* v = static_cast<GObjectPtr<WebKitWebView>*>(d); webkit_web_view_terminate_web_process(v->get()); delete v; return G_SOURCE_REMOVE; }, new GObjectPtr<WebKitWebView>(held), nullptr);
        held.reset();
        view.reset();
        runUntil([&] { return weak.expired(); }, std::chrono::seconds(5));
        auto l = weak.lock();
        // The lock taken above holds a reference of its own, hence the subtraction.
        fprintf(stderr, "variant %d after: %d answered %d\n", variant, l ? G_OBJECT(l.get())->ref_count - 1 : 0, *answered);
    }
}
}}
