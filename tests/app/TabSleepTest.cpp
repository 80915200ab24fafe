// Tabs that give their page back: a tab out of sight sleeps (its web view and web process go)
// unless its page is loading or holds the user's input, and comes back intact when shown; a web
// process that ends by itself takes only its own tab's page with it.

#include "app/widgets/ItemPicker.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <chrono>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>

namespace quarnet {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;

class TabSleepTest : public testing::TabFixture {
protected:
    // Opens a second tab on the sample page, which sends the first out of sight.
    void hideFirstTab() {
        app().addPreviewTab(std::nullopt);
        ASSERT_EQ(app().activeTab, &tab(1));
        ASSERT_TRUE(waitForPage(tab(1)));
    }

    // Lets the first tab decide whether to sleep, and waits until it has.
    [[nodiscard]] bool considered(PreviewTab& hidden) {
        app().considerTabSleep(hidden);
        return runUntil([&] { return hidden.asleep || hidden.sleepTimer.isPending(); });
    }
};

TEST_F(TabSleepTest, AHiddenTabSleepsAndComesBackWithItsDraftsCopySelectionWidthAndHistory) {
    start();
    app().tabSleepDelay = 20ms;
    ASSERT_TRUE(openInActiveTab(server->url("/page.html")));
    edit("p { color: rgb(1, 1, 1); }");
    ASSERT_TRUE(openLinkedCopy("style.css"));
    const std::string copy = "h1 { color: rgb(3, 3, 3); }\np { color: rgb(40, 50, 60); }\n";
    edit(copy);
    ASSERT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(3, 3, 3)"));
    // The heading's winning rule is the copy's, so selecting it keeps the copy in the editor.
    ASSERT_TRUE(selectInPage("#title"));
    app().previewViews.widthPicker->set_selected(2);
    app().code->select(TextRange{5, 5});
    const auto key = app().tabState().activeSource;

    hideFirstTab();
    ASSERT_TRUE(runUntil([&] { return tab(0).asleep; }));
    EXPECT_EQ(tab(0).view.get(), nullptr) << "the sleeping tab gave back its web view";

    app().selectPreviewTab(0);
    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_FALSE(tab(0).asleep);
    EXPECT_EQ(app().tabState().activeSource, key);
    EXPECT_EQ(app().editorText(), copy);
    EXPECT_TRUE(app().code->canUndo()) << "the editor and its history stayed";
    EXPECT_EQ(app().code->selection(), (TextRange{5, 5}));
    EXPECT_EQ(app().previewViews.widthPicker->get_selected(), 2u);
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(3, 3, 3)"));
    EXPECT_TRUE(waitForStyle(app().web, "p", "color", "rgb(1, 1, 1)"));
    EXPECT_TRUE(runUntil([&] { return pageShowsSelection(app().web); }));

    // Undo goes on where it was, and the reloaded page follows it.
    app().code->undo();
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(10, 20, 30)"));
}

TEST_F(TabSleepTest, APageStillLoadingOrHoldingTheUsersInputStaysAwake) {
    start();
    // Only the test asks the tabs to decide.
    app().tabSleepDelay = std::chrono::hours(1);
    server->setNoAnswer("/never.png");
    app().previewViews.address->set_text(server->url("/slow.html"));
    app().navigate();
    ASSERT_TRUE(runUntil([&] { return tab(0).committed; }));
    const std::string form = server->url("/form.html");
    app().addPreviewTab(form);
    ASSERT_TRUE(waitForPage(tab(1)));
    app().considerTabSleep(tab(0));
    EXPECT_FALSE(tab(0).asleep) << "a loading page stays";
    EXPECT_TRUE(tab(0).sleepTimer.isPending()) << "and is asked again later";

    // A form the user typed into stays.
    static_cast<void>(evaluate(app().web, "document.getElementById('name').focus()"));
    gtk_widget_grab_focus(GTK_WIDGET(app().web));
    webkit_web_view_execute_editing_command_with_argument(app().web, "InsertText", "入力");
    ASSERT_TRUE(runUntil([&] {
        return evaluate(app().web, "window.__quarnet.userInput", bridgeWorldName()) ==
               nlohmann::json(true);
    }));
    app().addPreviewTab(form);
    ASSERT_TRUE(waitForPage(tab(2)));
    tab(1).sleepTimer.cancel();
    ASSERT_TRUE(considered(tab(1)));
    EXPECT_FALSE(tab(1).asleep);
    EXPECT_EQ(evaluate(tab(1).view.get(), "document.getElementById('name').value"),
              nlohmann::json("入力"));

    // The same page without the user's input sleeps.
    app().addPreviewTab(std::nullopt);
    ASSERT_TRUE(waitForPage(tab(3)));
    tab(2).sleepTimer.cancel();
    ASSERT_TRUE(considered(tab(2)));
    EXPECT_TRUE(tab(2).asleep);
}

TEST_F(TabSleepTest, AWebProcessThatEndsLeavesEveryOtherTabWorking) {
    start();
    app().tabSleepDelay = std::chrono::hours(1);
    const std::string url = server->url("/page.html");
    ASSERT_TRUE(openInActiveTab(url));
    edit("h1 { color: rgb(1, 1, 1); }");
    app().addPreviewTab(url);
    ASSERT_TRUE(waitForPage(tab(1)));
    edit("h1 { color: rgb(2, 2, 2); }");
    ASSERT_TRUE(waitForStyle(tab(1).view.get(), "h1", "color", "rgb(2, 2, 2)"));

    // The hidden tab's process ends: only that tab lets its page go.
    webkit_web_view_terminate_web_process(tab(0).view.get());
    ASSERT_TRUE(runUntil([&] { return tab(0).asleep; }));
    edit("h1 { color: rgb(5, 5, 5); }");
    EXPECT_TRUE(waitForStyle(tab(1).view.get(), "h1", "color", "rgb(5, 5, 5)"));
    ASSERT_TRUE(selectInPage("#note"));

    app().selectPreviewTab(0);
    ASSERT_TRUE(waitForPage(tab(0)));
    EXPECT_TRUE(waitForStyle(tab(0).view.get(), "h1", "color", "rgb(1, 1, 1)"));

    // The process of the tab on show ends: its page loads again at once, with its CSS.
    WebKitWebView* ended = tab(0).view.get();
    webkit_web_view_terminate_web_process(ended);
    ASSERT_TRUE(runUntil([&] { return tab(0).view.get() != ended && pageDone(tab(0)); }));
    EXPECT_EQ(app().web, tab(0).view.get());
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(1, 1, 1)"));
    EXPECT_EQ(app().editorViews.status->get_text().raw(),
              L("ページの表示プロセスが終了したため、ページを読み込み直しました。"));
    EXPECT_EQ(computedStyle(tab(1).view.get(), "h1", "color"), "rgb(5, 5, 5)");
}

} // namespace
} // namespace quarnet
