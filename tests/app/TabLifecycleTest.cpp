// Tabs as independent previews: their own documents, drafts, undo histories, selections and
// widths, what a tab finds when it comes back, and what goes when a tab is removed.

#include "app/model/ControlItems.hpp"
#include "app/widgets/PreviewHolder.hpp"
#include "platform/WeakRef.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <gtkmm/dropdown.h>
#include <optional>

namespace quarnet {
namespace {

using testing::runUntil;

class TabLifecycleTest : public testing::TabFixture {
protected:
    [[nodiscard]] GtkWidget* shownView() {
        auto* holder = dynamic_cast<PreviewHolder*>(app().previewViews.previewHolder);
        return holder ? holder->view() : nullptr;
    }
    [[nodiscard]] std::optional<int> shownWidth() {
        auto* holder = dynamic_cast<PreviewHolder*>(app().previewViews.previewHolder);
        return holder ? holder->viewWidth() : std::nullopt;
    }
};

TEST_F(TabLifecycleTest, TwoTabsOnOneAddressKeepTheirOwnDraftsPagesAndUndoHistories) {
    start();
    const std::string url = server->url("/page.html");
    ASSERT_TRUE(openInActiveTab(url));
    const std::string draft = app().editorText();
    edit("h1 { color: rgb(1, 1, 1); }");

    app().addPreviewTab(url);
    ASSERT_EQ(app().tabs.size(), 2u);
    ASSERT_EQ(app().activeTab, &tab(1));
    ASSERT_TRUE(waitForPage(tab(1)));
    // A new tab starts without the styles of the other.
    EXPECT_EQ(app().editorText(), "");
    EXPECT_EQ(computedStyle(tab(1).view.get(), "h1", "color"), "rgb(10, 20, 30)");
    edit("h1 { color: rgb(2, 2, 2); }");

    ASSERT_TRUE(waitForStyle(tab(1).view.get(), "h1", "color", "rgb(2, 2, 2)"));
    EXPECT_EQ(computedStyle(tab(0).view.get(), "h1", "color"), "rgb(1, 1, 1)");

    // Undo in the second tab takes back only its own edit.
    ASSERT_TRUE(app().code->canUndo());
    app().code->undo();
    ASSERT_TRUE(waitForStyle(tab(1).view.get(), "h1", "color", "rgb(10, 20, 30)"));
    EXPECT_EQ(computedStyle(tab(0).view.get(), "h1", "color"), "rgb(1, 1, 1)");

    app().selectPreviewTab(0);
    ASSERT_EQ(app().activeTab, &tab(0));
    EXPECT_EQ(app().editorText(), "h1 { color: rgb(1, 1, 1); }");
    EXPECT_EQ(tab(1).state.overrideCSS, "");
    ASSERT_TRUE(app().code->canUndo());
    app().code->undo();
    EXPECT_EQ(app().editorText(), draft);
    EXPECT_FALSE(tab(1).editor->canUndo());
}

TEST_F(TabLifecycleTest, SwitchingBackShowsTheSameDocumentWithItsSelectionAndWidth) {
    start();
    ASSERT_TRUE(openInActiveTab(server->url("/page.html")));
    edit("h1 { color: rgb(1, 1, 1); }\np { color: rgb(2, 2, 2); }");
    static_cast<void>(evaluate(app().web, "window.leftHere = 42"));
    app().code->select(TextRange{5, 7});
    app().previewViews.widthPicker->set_selected(2);
    ASSERT_EQ(shownWidth(), previewWidthPreset(2));
    WebKitWebView* firstView = app().web;

    app().addPreviewTab(std::nullopt);
    ASSERT_TRUE(waitForPage(tab(1)));
    EXPECT_EQ(app().previewViews.widthPicker->get_selected(), 0u);
    EXPECT_EQ(shownView(), GTK_WIDGET(tab(1).view.get()));

    app().selectPreviewTab(0);
    EXPECT_EQ(app().web, firstView);
    EXPECT_EQ(shownView(), GTK_WIDGET(firstView));
    // Still the document left behind, not a reload of it.
    EXPECT_EQ(evaluate(firstView, "window.leftHere"), nlohmann::json(42));
    EXPECT_EQ(server->requestCount("/page.html"), 1);
    EXPECT_EQ(app().code->selection(), (TextRange{5, 7}));
    EXPECT_EQ(app().previewViews.widthPicker->get_selected(), 2u);
    EXPECT_EQ(shownWidth(), previewWidthPreset(2));
    EXPECT_EQ(computedStyle(firstView, "p", "color"), "rgb(2, 2, 2)");
    EXPECT_EQ(app().previewViews.address->get_text().raw(), server->url("/page.html"));
}

TEST_F(TabLifecycleTest, TheSelectorFieldShowsTheSelectionAfterASwitchAndARestart) {
    start();
    ASSERT_TRUE(openInActiveTab(server->url("/page.html")));
    // The page's own rule for the element is opened in a copy of its stylesheet.
    ASSERT_TRUE(selectInPage("#title"));
    ASSERT_TRUE(runUntil([&] { return app().tabState().activeSource.has_value(); }));
    Gtk::Entry& field = *app().editorViews.selector;
    ASSERT_TRUE(runUntil([&] { return !field.get_text().empty(); }));
    const std::string shown = field.get_text();

    app().addPreviewTab(std::nullopt);
    ASSERT_TRUE(waitForPage(tab(1)));
    app().selectPreviewTab(0);
    EXPECT_TRUE(runUntil([&] { return pageShowsSelection(app().web); }));
    EXPECT_EQ(app().editorViews.selector->get_text().raw(), shown);

    restart();
    ASSERT_TRUE(waitForPage(*app().activeTab));
    EXPECT_TRUE(runUntil([&] { return pageShowsSelection(app().web); }));
    static_cast<void>(evaluate(app().web, "0", bridgeWorldName()));
    EXPECT_EQ(app().editorViews.selector->get_text().raw(), shown);
}

TEST_F(TabLifecycleTest, ATabThatNavigatedOutOfSightReturnsWithItsOverrideCSSAndNoSelection) {
    start();
    ASSERT_TRUE(openInActiveTab(server->url("/page.html")));
    edit("p { color: rgb(7, 7, 7); }");
    ASSERT_TRUE(openLinkedCopy("style.css"));
    edit("h1 { color: rgb(8, 8, 8); }");
    ASSERT_TRUE(selectInPage("#title"));

    app().addPreviewTab(std::nullopt);
    ASSERT_TRUE(waitForPage(tab(1)));
    // The first tab's page moves on by itself, out of sight.
    static_cast<void>(evaluate(tab(0).view.get(), "location.href = '/other.html'"));
    ASSERT_TRUE(runUntil([&] {
        return tab(0).finished && viewURL(tab(0).view.get()) == server->url("/other.html");
    }));

    app().selectPreviewTab(0);
    EXPECT_FALSE(app().tabState().activeSource);
    EXPECT_EQ(app().editorText(), "p { color: rgb(7, 7, 7); }");
    EXPECT_FALSE(app().code->canUndo());
    EXPECT_TRUE(app().tabState().element.empty());
    EXPECT_TRUE(app().tabState().selector.empty());
    EXPECT_FALSE(tab(0).invalidateEditorOnReturn);
    // The copy's text is kept for when its page comes back.
    EXPECT_EQ(app().tabState().virtualCache.size(), 1u);
    EXPECT_TRUE(waitForStyle(app().web, "#note", "color", "rgb(7, 7, 7)"));
}

TEST_F(TabLifecycleTest, RemovingTabsActivatesTheNeighbourAndTheLastOneLeavesAFreshTab) {
    start();
    app().addPreviewTab(std::nullopt);
    app().addPreviewTab(std::nullopt);
    ASSERT_EQ(app().tabs.size(), 3u);
    PreviewTab* second = &tab(1);
    PreviewTab* third = &tab(2);

    // The active middle tab gives way to the one that followed it.
    app().selectPreviewTab(1);
    const WeakRef<WebKitWebView> removedView(second->view.get());
    app().removePreviewTab(*second);
    ASSERT_EQ(app().tabs.size(), 2u);
    EXPECT_EQ(app().activeTab, third);
    // Torn down: its view is let go of entirely, pending calls and all.
    EXPECT_TRUE(runUntil([&] { return removedView.expired(); }));

    // The active last tab gives way to the one before it.
    app().removePreviewTab(*third);
    EXPECT_EQ(app().activeTab, &tab(0));

    PreviewTab* only = &tab(0);
    app().removePreviewTab(*only);
    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_NE(app().activeTab, only);
    EXPECT_EQ(app().activeTab, &tab(0));
    EXPECT_EQ(app().web, tab(0).view.get());
    EXPECT_EQ(app().code, tab(0).editor.get());
    EXPECT_FALSE(app().previewWindow->get_visible());
    EXPECT_EQ(app().editorText(), "");
    EXPECT_TRUE(waitForPage(tab(0)));
}

TEST_F(TabLifecycleTest, ClosingAnInactiveTabEndsItsPageAndLeavesTheActiveOne) {
    start();
    ASSERT_TRUE(openInActiveTab(server->url("/page.html")));
    app().addPreviewTab(server->url("/other.html"));
    ASSERT_TRUE(waitForPage(tab(1)));
    PreviewTab& first = tab(0);
    GObjectPtr<WebKitWebView> kept(first.view);
    // A call that never answers by itself: only ending the page answers it.
    const auto answered = std::make_shared<bool>(false);
    callAsyncFunction(kept.get(), "", "await new Promise(() => {})", {},
                      [answered](ScriptResult) { *answered = true; });

    app().closePreviewTab(0);
    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_EQ(app().activeTab, &tab(0));
    EXPECT_EQ(app().tabFor(kept.get()), nullptr);
    EXPECT_TRUE(runUntil([&] { return *answered; }));
    EXPECT_EQ(viewURL(app().web), server->url("/other.html"));
}

} // namespace
} // namespace quarnet
