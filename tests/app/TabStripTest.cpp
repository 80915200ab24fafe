// The tab strip and the tab commands: labels and tooltips, the "+" button, keeping the active
// tab in view, and closing with or without asking.

#include "localization/CSSLocalization.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>

namespace quarnet {
namespace {

using testing::runUntil;

class TabStripTest : public testing::TabFixture {
protected:
    // What a click with the pointer ends in (a toggle button toggles first, as on screen).
    static void click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

    [[nodiscard]] std::string label(std::size_t index) {
        return app().previewViews.previewTabButtons.at(index)->get_label();
    }

    // Tabs that are listed but not loaded, as a restored workspace has them.
    void addUnloadedTabs(std::size_t count) {
        for (std::size_t made = 0; made < count; ++made) {
            app().tabs.push_back(app().makePreviewTab(std::nullopt));
        }
        app().refreshTabBar();
    }

    [[nodiscard]] std::vector<bool> buttonStates() {
        std::vector<bool> states;
        for (Gtk::ToggleButton* button : app().previewViews.previewTabButtons) {
            states.push_back(button->get_active());
        }
        return states;
    }

    // Whether the active tab's button lies inside the visible part of the strip.
    [[nodiscard]] bool activeTabInView() {
        const auto active =
            std::find_if(app().tabs.begin(), app().tabs.end(),
                         [&](const auto& each) { return each.get() == app().activeTab; });
        Gtk::Widget* item =
            app().previewViews.previewTabButtons.at(active - app().tabs.begin())->get_parent();
        graphene_rect_t bounds;
        if (!gtk_widget_compute_bounds(
                item->gobj(), GTK_WIDGET(app().previewViews.previewTabs->gobj()), &bounds)) {
            return false;
        }
        const auto adjustment = app().previewViews.previewTabScroll->get_hadjustment();
        if (bounds.size.width <= 0 || adjustment->get_page_size() <= 0) {
            return false; // not laid out yet
        }
        return bounds.origin.x >= adjustment->get_value() &&
               bounds.origin.x + bounds.size.width <=
                   adjustment->get_value() + adjustment->get_page_size() + 0.5;
    }
};

TEST_F(TabStripTest, LabelsShortenLongTitlesAndTooltipsNameTheAddress) {
    start();
    addUnloadedTabs(2);
    const std::string twentyFive = "あいうえおかきくけこさしすせそたちつてとなにぬねの";
    tab(0).pageTitle = twentyFive;
    tab(1).pageTitle = twentyFive + "はひふへほ";
    tab(2).state.location = PreviewLocation{"https://example.com/a/b.html", std::nullopt};
    app().refreshTabBar();

    EXPECT_EQ(label(0), twentyFive);
    EXPECT_EQ(label(1), twentyFive + "…");
    EXPECT_EQ(label(2), "example.com");
    EXPECT_EQ(app().previewViews.previewTabButtons[1]->get_tooltip_text().raw(),
              twentyFive + "はひふへほ");
    EXPECT_EQ(app().previewViews.previewTabButtons[2]->get_tooltip_text().raw(),
              "https://example.com/a/b.html");
    EXPECT_EQ(app().previewViews.previewTabCloseButtons[2]->get_label(), "×");
    EXPECT_EQ(app().previewViews.previewTabCloseButtons[2]->get_tooltip_text().raw(),
              L("「%@」タブを閉じる", std::string("example.com")));
    EXPECT_EQ(buttonStates(), (std::vector<bool>{true, false, false}));
}

TEST_F(TabStripTest, ButtonsSelectTheirTabAndTheActiveOneStaysOnAlsoWhenClickedAgain) {
    start();
    addUnloadedTabs(2);
    click(*app().previewViews.previewTabButtons.at(2));
    EXPECT_EQ(app().activeTab, &tab(2));
    EXPECT_EQ(buttonStates(), (std::vector<bool>{false, false, true}));

    click(*app().previewViews.previewTabButtons.at(2));
    EXPECT_EQ(app().activeTab, &tab(2));
    EXPECT_EQ(buttonStates(), (std::vector<bool>{false, false, true}));

    // A stale index does nothing but put the strip right again.
    app().selectPreviewTab(7);
    app().selectPreviewTab(-1);
    EXPECT_EQ(app().activeTab, &tab(2));
    EXPECT_EQ(buttonStates(), (std::vector<bool>{false, false, true}));
}

TEST_F(TabStripTest, TheAddButtonStopsAtSixteenTabsAndTheActiveTabIsScrolledIntoView) {
    start();
    addUnloadedTabs(maxPreviewTabs - 2);
    EXPECT_TRUE(app().previewViews.addTabButton->get_sensitive());
    application().activate_action("new-preview-tab");
    ASSERT_EQ(app().tabs.size(), maxPreviewTabs);
    EXPECT_FALSE(app().previewViews.addTabButton->get_sensitive());
    EXPECT_TRUE(runUntil([&] { return activeTabInView(); }));
    const auto strip = app().previewViews.previewTabScroll->get_hadjustment();
    // The strip is wider than the window: the last tab is seen only after scrolling.
    EXPECT_GT(strip->get_upper(), strip->get_page_size());
    EXPECT_GT(strip->get_value(), 0);

    app().newPreviewTab();
    app().addPreviewTab(std::string("https://example.com/"));
    EXPECT_EQ(app().tabs.size(), maxPreviewTabs);

    app().selectPreviewTab(0);
    EXPECT_TRUE(runUntil([&] { return activeTabInView(); }));
    EXPECT_EQ(app().previewViews.previewTabScroll->get_hadjustment()->get_value(), 0);

    // Closing any one tab makes room again.
    click(*app().previewViews.previewTabCloseButtons.at(5));
    EXPECT_EQ(app().tabs.size(), maxPreviewTabs - 1);
    EXPECT_EQ(app().activeTab, &tab(0));
    EXPECT_TRUE(app().previewViews.addTabButton->get_sensitive());
}

TEST_F(TabStripTest, NewTabFocusesTheAddressFieldWithItsTextSelected) {
    start();
    app().window->present();
    application().activate_action("new-preview-tab");
    ASSERT_EQ(app().tabs.size(), 2u);
    EXPECT_EQ(app().activeTab, &tab(1));
    ASSERT_TRUE(runUntil([&] { return app().previewWindow->is_active(); }));
    int start = 0;
    int end = 0;
    EXPECT_TRUE(app().previewViews.address->get_selection_bounds(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, app().previewViews.address->get_text_length());
    EXPECT_GT(end, 0);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(app().previewWindow->gobj()));
    EXPECT_TRUE(focus &&
                gtk_widget_is_ancestor(focus, GTK_WIDGET(app().previewViews.address->gobj())));
}

TEST_F(TabStripTest, ClosingAsksOnlyForATabWithEditsAndCancelKeepsIt) {
    start();
    // The first tab holds the default draft, a comment, and nothing unsaved.
    ASSERT_FALSE(app().tabState().dirty);
    app().addPreviewTab(std::nullopt);
    ASSERT_EQ(app().tabs.size(), 2u);

    // Comments alone are no edits: the tab goes without a question.
    app().closePreviewTab(0);
    EXPECT_EQ(openDialog(), nullptr);
    ASSERT_EQ(app().tabs.size(), 1u);

    app().addPreviewTab(std::nullopt);
    edit("h1 { color: red; }");
    application().activate_action("close-preview-tab");
    Gtk::MessageDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->get_transient_for(), app().previewWindow.get());
    EXPECT_EQ(dialog->property_text().get_value().raw(), L("編集中のタブを閉じますか？"));
    // While it asks, tab commands wait.
    app().newPreviewTab();
    app().selectPreviewTab(0);
    EXPECT_EQ(app().tabs.size(), 2u);
    EXPECT_EQ(app().activeTab, &tab(1));

    // Return answers with the default, "キャンセル": the tab and its draft stay.
    EXPECT_TRUE(pressReturnInDialog());
    ASSERT_TRUE(runUntil([&] { return openDialog() == nullptr; }));
    ASSERT_EQ(app().tabs.size(), 2u);
    EXPECT_EQ(app().editorText(), "h1 { color: red; }");

    app().closeActivePreviewTab();
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_EQ(app().activeTab, &tab(0));
}

} // namespace
} // namespace quarnet
