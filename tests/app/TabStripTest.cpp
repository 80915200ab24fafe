// The tab strip and the tab commands: an AdwTabBar over an AdwTabView, one page per tab, with
// its labels and tooltips, the "+" button, selecting, reordering and closing with or without
// asking.

#include "localization/CSSLocalization.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <adwaita.h>
#include <functional>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>

namespace quarnet {
namespace {

using testing::runUntil;

class TabStripTest : public testing::TabFixture {
protected:
    [[nodiscard]] AdwTabView* view() { return app().previewViews.tabView; }

    [[nodiscard]] AdwTabPage* page(std::size_t index) {
        return adw_tab_view_get_nth_page(view(), static_cast<int>(index));
    }

    [[nodiscard]] std::string label(std::size_t index) {
        return adw_tab_page_get_title(page(index));
    }

    [[nodiscard]] std::string tooltip(std::size_t index) {
        return adw_tab_page_get_tooltip(page(index));
    }

    // Tabs that are listed but not loaded, as a restored workspace has them.
    void addUnloadedTabs(std::size_t count) {
        for (std::size_t made = 0; made < count; ++made) {
            app().tabs.push_back(app().makePreviewTab(std::nullopt));
        }
        app().refreshTabBar();
    }

    // The strip shows one page per tab, in the tabs' order, the active one selected.
    [[nodiscard]] ::testing::AssertionResult pagesFollowTabs() {
        if (adw_tab_view_get_n_pages(view()) != static_cast<int>(app().tabs.size())) {
            return ::testing::AssertionFailure()
                   << adw_tab_view_get_n_pages(view()) << " pages for " << app().tabs.size();
        }
        for (std::size_t index = 0; index < app().tabs.size(); ++index) {
            if (tab(index).stripPage.get() != page(index)) {
                return ::testing::AssertionFailure() << "page " << index;
            }
        }
        if (adw_tab_view_get_selected_page(view()) != app().activeTab->stripPage.get()) {
            return ::testing::AssertionFailure() << "selected page";
        }
        return ::testing::AssertionSuccess();
    }

    // What the close button of a page does.
    void clickClose(std::size_t index) { adw_tab_view_close_page(view(), page(index)); }
};

void collectWidgets(GtkWidget* root, const std::function<void(GtkWidget*)>& visit) {
    visit(root);
    for (GtkWidget* child = gtk_widget_get_first_child(root); child;
         child = gtk_widget_get_next_sibling(child)) {
        collectWidgets(child, visit);
    }
}

TEST_F(TabStripTest, LabelsShortenLongTitlesAndTooltipsNameTheAddress) {
    start();
    addUnloadedTabs(2);
    const std::string twentyFive = "あいうえおかきくけこさしすせそたちつてとなにぬねの";
    tab(0).pageTitle = twentyFive;
    tab(1).pageTitle = twentyFive + "はひふへほ";
    tab(2).state.location = PreviewLocation{"https://example.com/a/b.html?x=1&y=<2>", std::nullopt};
    app().refreshTabBar();

    ASSERT_TRUE(pagesFollowTabs());
    EXPECT_EQ(label(0), twentyFive);
    EXPECT_EQ(label(1), twentyFive + "…");
    EXPECT_EQ(label(2), "example.com");
    EXPECT_EQ(tooltip(1), twentyFive + "はひふへほ");
    // Tooltips are markup: the address reads as it is.
    EXPECT_EQ(tooltip(2), "https://example.com/a/b.html?x=1&amp;y=&lt;2&gt;");

    // Screen readers read the strip as a list of tabs, each named by its label, the active one
    // selected.
    int listsRead = 0;
    int tabsRead = 0;
    std::vector<std::string> names;
    collectWidgets(GTK_WIDGET(app().previewViews.tabBar), [&](GtkWidget* widget) {
        const GtkAccessibleRole role = gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widget));
        listsRead += role == GTK_ACCESSIBLE_ROLE_TAB_LIST && gtk_widget_get_mapped(widget);
        tabsRead += role == GTK_ACCESSIBLE_ROLE_TAB && gtk_widget_get_mapped(widget);
        if (std::string(G_OBJECT_TYPE_NAME(widget)) == "AdwTab") {
            char* problem = gtk_test_accessible_check_property(
                GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL, label(names.size()).c_str());
            names.push_back(problem ? problem : "");
            g_free(problem);
        }
    });
    EXPECT_GE(listsRead, 1);
    EXPECT_EQ(tabsRead, 3);
    // Each close button says which tab it closes.
    std::vector<std::string> closeTexts;
    collectWidgets(GTK_WIDGET(app().previewViews.tabBar), [&](GtkWidget* widget) {
        if (GTK_IS_BUTTON(widget) && gtk_widget_has_css_class(widget, "tab-close-button")) {
            const char* text = gtk_widget_get_tooltip_text(widget);
            closeTexts.push_back(text ? text : "");
        }
    });
    EXPECT_EQ(closeTexts,
              (std::vector<std::string>{L("「%@」タブを閉じる", twentyFive),
                                        L("「%@」タブを閉じる", twentyFive + "はひふへほ"),
                                        L("「%@」タブを閉じる", std::string("example.com"))}));
    EXPECT_EQ(names, (std::vector<std::string>{"", "", ""}));
}

TEST_F(TabStripTest, ChoosingAPageSelectsItsTabUnlessADialogIsOpen) {
    start();
    addUnloadedTabs(2);
    adw_tab_view_set_selected_page(view(), page(2));
    EXPECT_EQ(app().activeTab, &tab(2));
    EXPECT_TRUE(pagesFollowTabs());

    // Ctrl+Page_Up in the strip goes through the same path.
    adw_tab_view_select_previous_page(view());
    EXPECT_EQ(app().activeTab, &tab(1));

    // A stale index does nothing but put the strip right again.
    app().selectPreviewTab(7);
    app().selectPreviewTab(-1);
    EXPECT_EQ(app().activeTab, &tab(1));
    EXPECT_TRUE(pagesFollowTabs());

    app().about();
    ASSERT_TRUE(app().isShowingDialog());
    adw_tab_view_set_selected_page(view(), page(0));
    EXPECT_EQ(app().activeTab, &tab(1));
    EXPECT_TRUE(pagesFollowTabs());
}

TEST_F(TabStripTest, DraggingATabReordersTheTabs) {
    start();
    addUnloadedTabs(2);
    const std::string first = tab(0).state.id;
    ASSERT_TRUE(adw_tab_view_reorder_page(view(), page(0), 2));
    EXPECT_EQ(tab(2).state.id, first);
    EXPECT_EQ(app().activeTab, &tab(2));
    EXPECT_TRUE(pagesFollowTabs());
}

TEST_F(TabStripTest, TheAddButtonStopsAtSixteenTabs) {
    start();
    addUnloadedTabs(maxPreviewTabs - 2);
    EXPECT_TRUE(app().previewViews.addTabButton->get_sensitive());
    application().activate_action("new-preview-tab");
    ASSERT_EQ(app().tabs.size(), maxPreviewTabs);
    EXPECT_FALSE(app().previewViews.addTabButton->get_sensitive());
    EXPECT_TRUE(pagesFollowTabs());

    app().newPreviewTab();
    app().addPreviewTab(std::string("https://example.com/"));
    EXPECT_EQ(app().tabs.size(), maxPreviewTabs);

    app().selectPreviewTab(0);
    // Closing any one tab with its close button makes room again.
    clickClose(5);
    EXPECT_TRUE(runUntil([&] { return app().tabs.size() == maxPreviewTabs - 1; }));
    EXPECT_EQ(app().activeTab, &tab(0));
    EXPECT_TRUE(app().previewViews.addTabButton->get_sensitive());
    EXPECT_TRUE(pagesFollowTabs());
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

    // The page's close button asks the same question; its page stays with the tab.
    clickClose(1);
    ASSERT_TRUE(runUntil([&] { return openDialog() != nullptr; }));
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::CANCEL));
    ASSERT_EQ(app().tabs.size(), 2u);
    EXPECT_TRUE(pagesFollowTabs());

    app().closeActivePreviewTab();
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    ASSERT_EQ(app().tabs.size(), 1u);
    EXPECT_EQ(app().activeTab, &tab(0));
    EXPECT_TRUE(pagesFollowTabs());
}

} // namespace
} // namespace quarnet
