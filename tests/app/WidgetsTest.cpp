// The windows' own controls on their own: pop-ups that act on every choice, the linked
// mode buttons and the match table.

#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "tests/support/MainLoop.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/listview.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>
#include <gtkmm/window.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// Searches depth first, testing the root itself before its children, so a root of the wanted type
// is its own result. Subtypes match too. The pointer is borrowed from the widget tree, and nullptr
// means that no widget below the root has the type.
GtkWidget* findDescendant(GtkWidget* root, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) {
        return root;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(root); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = findDescendant(child, type)) {
            return found;
        }
    }
    return nullptr;
}

// The window is a member while the control under test is a local of the test body, so the control
// is destroyed first and the window after it.
class WidgetsTest : public ::testing::Test {
protected:
    // No application exists here unless an earlier test made one.
    static void SetUpTestSuite() { Gtk::init_gtkmm_internals(); }

    // The ASSERT ends just this helper: when the widget is not mapped in time the failure is
    // recorded, but the calling test carries on.
    void show(Gtk::Widget& widget) {
        window.set_child(widget);
        window.set_default_size(600, 400);
        window.present();
        // present() merely asks for the window to appear; the main loop has to run before the
        // child is mapped.
        ASSERT_TRUE(runUntil([&] { return widget.get_mapped(); }));
    }

    Gtk::Window window;
};

// What a click on the row of the open list does.
void chooseInList(ItemPicker& picker, guint position) {
    // The popover is looked up after popup() and checked, since the search below starts from its
    // widget and cannot work on a null one.
    picker.popup();
    ASSERT_NE(picker.get_popover(), nullptr);
    GtkWidget* list = findDescendant(GTK_WIDGET(picker.get_popover()->gobj()), GTK_TYPE_LIST_VIEW);
    ASSERT_NE(list, nullptr);
    // The position is passed through varargs, so it has to be the guint that the signal declares.
    // Emitting the signal takes the path of an activated row without needing pointer coordinates.
    g_signal_emit_by_name(list, "activate", position);
}

// The point is the second choice of the same row: a picker that reported just changes of its
// selection would stay silent there.
TEST_F(WidgetsTest, ItemPickerActsOnEveryChoiceAlsoOnTheShownItem) {
    ItemPicker picker;
    show(picker);
    picker.setItems({"一致ルール", ".card", "#menu > li"});
    EXPECT_EQ(picker.selectedIndex(), std::optional<std::size_t>(0));
    std::vector<std::size_t> chosen;
    picker.signalChosen().connect([&](std::size_t index) { chosen.push_back(index); });

    // Moves the selection to 2 before the first choice, so that choice already falls on the shown
    // item. The three choices 2, 2 and 1 must then give three reports.
    picker.selectIndex(2);
    EXPECT_TRUE(chosen.empty()) << "a program change is no choice";
    chooseInList(picker, 2);
    chooseInList(picker, 2);
    chooseInList(picker, 1);
    EXPECT_EQ(chosen, (std::vector<std::size_t>{2, 2, 1}));
    EXPECT_EQ(picker.selectedIndex(), std::optional<std::size_t>(1));

    // Items added after the list was built appear in it.
    picker.addItem(".added");
    // Three items were set, so the added one has index 3.
    chooseInList(picker, 3);
    EXPECT_EQ(chosen.back(), 3U);
    EXPECT_EQ(picker.itemTitle(3), ".added");
    picker.removeAll();
    // An emptied picker has no selection at all, and asking for a title past the end gives an
    // empty string instead of failing.
    EXPECT_EQ(picker.size(), 0U);
    EXPECT_EQ(picker.selectedIndex(), std::nullopt);
    EXPECT_EQ(picker.itemTitle(0), "");
}

// The last of 5000 rows is chosen by position on the list itself, so it needs no row widget
// scrolled into view.
TEST_F(WidgetsTest, ItemPickerTakesThousandsOfItems) {
    ItemPicker picker;
    show(picker);
    std::vector<std::string> titles;
    for (int index = 0; index < 5000; ++index) {
        titles.push_back(".rule-" + std::to_string(index));
    }
    picker.setItems(titles);
    // A selection far down the list, made by the program before the signal is connected, must not
    // disturb the later choice.
    picker.selectIndex(4321);
    std::optional<std::size_t> chosen;
    picker.signalChosen().connect([&](std::size_t index) { chosen = index; });
    chooseInList(picker, 4999);
    EXPECT_EQ(chosen, std::optional<std::size_t>(4999));
    EXPECT_EQ(picker.itemTitle(4999), ".rule-4999");
}

// The titles the open list's model holds.
std::vector<std::string> listedTitles(ItemPicker& picker) {
    std::vector<std::string> titles;
    GtkWidget* list = findDescendant(GTK_WIDGET(picker.get_popover()->gobj()), GTK_TYPE_LIST_VIEW);
    if (!list) {
        // ASSERT macros return void and cannot be used in a function with a result, so the failure
        // is added by hand and an empty list returned.
        ADD_FAILURE() << "no list";
        return titles;
    }
    // The list view hands out its selection model, which is itself a list model over the same
    // rows.
    GListModel* model = G_LIST_MODEL(gtk_list_view_get_model(GTK_LIST_VIEW(list)));
    for (guint index = 0; index < g_list_model_get_n_items(model); ++index) {
        // g_list_model_get_item() returns a new reference, released below once the text has been
        // copied.
        GObject* item = G_OBJECT(g_list_model_get_item(model, index));
        titles.emplace_back(gtk_string_object_get_string(GTK_STRING_OBJECT(item)));
        g_object_unref(item);
    }
    return titles;
}

// Refills of a list already shown change only the differing rows; the list must still hold
// exactly the new titles, also where the old and new share a start and an end that overlap.
TEST_F(WidgetsTest, ItemPickerRefillsOfAShownListHoldExactlyTheNewTitles) {
    ItemPicker picker;
    show(picker);
    picker.setItems({"a"});
    picker.popup();
    ASSERT_TRUE(runUntil([&] { return picker.get_popover()->get_mapped(); }));
    // Each step is a refill of the one before. Going from a, a, a to a, a the shared start and the
    // shared end are both two rows long, though the new list has just two rows in total; counting
    // both would cover four. The last two steps are equal, so nothing differs at all.
    const std::vector<std::vector<std::string>> sequence = {
        {"a", "b", "c"}, {"a", "x", "c"}, {"a", "c"}, {"a", "a", "c", "c"}, {"a", "c"},
        {"c", "a", "c"}, {"a", "a", "a"}, {"a", "a"}, {"a", "a", "a", "a"}, {},
        {"z", "y"},      {"z", "y"},
    };
    for (const auto& titles : sequence) {
        picker.setItems(titles);
        EXPECT_EQ(listedTitles(picker), titles) << ::testing::PrintToString(titles);
        // A refill selects the first item, and an empty one leaves no selection.
        EXPECT_EQ(picker.selectedIndex(),
                  titles.empty() ? std::nullopt : std::optional<std::size_t>(0));
    }
}

TEST_F(WidgetsTest, SegmentedControlReportsOnlyTheUsersChoice) {
    SegmentedControl control({"ブラウズ", "編集"});
    show(control);
    int changes = 0;
    control.signalChanged().connect([&] { ++changes; });
    // The program's own selection moves the segment but leaves the counter at 0, so the 1 expected
    // later comes from the click alone.
    control.selectSegment(1);
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(changes, 0);

    // Relies on the first segment being the control's first child; the cast gives null if that
    // child is no toggle button.
    auto* browse = dynamic_cast<Gtk::ToggleButton*>(control.get_first_child());
    ASSERT_NE(browse, nullptr);
    g_signal_emit_by_name(browse->gobj(), "clicked");
    EXPECT_EQ(control.selectedSegment(), 0);
    EXPECT_EQ(changes, 1);
    // The pressed segment stays pressed.
    g_signal_emit_by_name(browse->gobj(), "clicked");
    EXPECT_EQ(control.selectedSegment(), 0);
    // The repeated click changes nothing, so it must not be reported either.
    EXPECT_EQ(changes, 1);
}

TEST_F(WidgetsTest, MatchTableAsksItsSourceOnEveryReload) {
    std::vector<std::string> rows{"a", "b", "c"};
    std::vector<std::string> asked;
    MatchTable::DataSource source;
    // Both callbacks capture the locals by reference, so replacing the rows later changes what the
    // table is told at its next reload. The locals are declared before the table and outlive it.
    source.numberOfRows = [&] { return rows.size(); };
    source.cell = [&](const std::string& column,
                      std::size_t row) -> std::optional<MatchTable::Cell> {
        // Recorded before the range check, so a request for a row past the end is logged too.
        asked.push_back(column);
        if (row >= rows.size()) {
            return std::nullopt;
        }
        return MatchTable::Cell{column + ":" + rows[row], "tip"};
    };
    MatchTable table(std::move(source));
    show(table);
    int actions = 0;
    table.signalAction().connect([&] { ++actions; });

    table.reloadData();
    // Cells may be asked for only when rows are laid out, so the loop runs until the first request
    // arrives.
    ASSERT_TRUE(runUntil([&] { return !asked.empty(); }));
    EXPECT_NE(std::find(asked.begin(), asked.end(), "source"), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "rule"), asked.end());

    GtkWidget* view = findDescendant(GTK_WIDGET(table.gobj()), GTK_TYPE_COLUMN_VIEW);
    ASSERT_NE(view, nullptr);
    GListModel* columns = gtk_column_view_get_columns(GTK_COLUMN_VIEW(view));
    ASSERT_EQ(g_list_model_get_n_items(columns), 2U);
    // Both columns come with a reference of their own, given back at the end of the test.
    auto* sourceColumn = GTK_COLUMN_VIEW_COLUMN(g_list_model_get_item(columns, 0));
    auto* ruleColumn = GTK_COLUMN_VIEW_COLUMN(g_list_model_get_item(columns, 1));
    EXPECT_STREQ(gtk_column_view_column_get_title(sourceColumn), "CSS file");
    EXPECT_STREQ(gtk_column_view_column_get_title(ruleColumn), "Selector / Context");
    EXPECT_EQ(gtk_column_view_column_get_fixed_width(sourceColumn), 170);

    // Return on a row acts like a click, on the selected row too.
    g_signal_emit_by_name(view, "activate", 1U);
    EXPECT_EQ(table.selectedRow(), std::optional<std::size_t>(1));
    EXPECT_EQ(actions, 1);
    // Row 2 becomes selected while the action count stays at the 1 from the activation.
    table.selectRow(2);
    EXPECT_EQ(actions, 1) << "a program selection is no click";
    EXPECT_EQ(table.selectedRow(), std::optional<std::size_t>(2));

    // Compact means that the first column is hidden, not removed: the same column object comes
    // back with its width of 170.
    table.setCompact(true);
    EXPECT_FALSE(gtk_column_view_column_get_visible(sourceColumn));
    EXPECT_EQ(table.selectedRow(), std::optional<std::size_t>(2))
        << "the layout keeps the selection";
    table.setCompact(false);
    EXPECT_TRUE(gtk_column_view_column_get_visible(sourceColumn));
    EXPECT_EQ(gtk_column_view_column_get_fixed_width(sourceColumn), 170);

    // Three rows shrink to one, so the selected row 2 no longer exists. The selection is dropped
    // rather than moved to row 0.
    rows = {"only"};
    table.reloadData();
    EXPECT_EQ(table.selectedRow(), std::nullopt) << "a reload clears the selection";
    // With one row the highest index is 0, so 5 selects nothing.
    table.selectRow(5);
    EXPECT_EQ(table.selectedRow(), std::nullopt);
    g_object_unref(sourceColumn);
    g_object_unref(ruleColumn);
}

// Finds the label of each row by its text and compares the heights they ask for, the short title
// serving as the measure for the long one.
TEST_F(WidgetsTest, CompactMatchRowsShowTwoLinesHoweverLongTheTitle) {
    // The compact cell is the selector, a line feed and the title; a title that would wrap
    // must not make the row any taller than a short one.
    const std::vector<std::string> rows{
        ".a\n.a  — a.css [1]",
        ".b\n.b  — demo.css / @layer components [1]（@import・参照のみ）（状態・疑似要素）"
        " and a few more words that surely wrap in a narrow column"};
    MatchTable::DataSource source;
    source.numberOfRows = [&] { return rows.size(); };
    source.cell = [&](const std::string&, std::size_t row) -> std::optional<MatchTable::Cell> {
        return row < rows.size() ? std::optional(MatchTable::Cell{rows[row], ""}) : std::nullopt;
    };
    MatchTable table(std::move(source));
    table.setCompact(true);
    // Placed by hand instead of through show(), because the window has to be narrow enough for the
    // long title to wrap.
    window.set_child(table);
    window.set_default_size(260, 400);
    window.present();
    table.reloadData();

    std::vector<GtkWidget*> labels(rows.size(), nullptr);
    // A lambda has no name inside its own body, so it receives itself as an argument. The return
    // type is written out because the recursive call comes before one could be deduced.
    const auto findLabels = [&](const auto& self, GtkWidget* root) -> void {
        if (GTK_IS_LABEL(root)) {
            for (std::size_t row = 0; row < rows.size(); ++row) {
                // Compares the whole text with its line feed, so the label must hold both lines of
                // the cell.
                if (rows[row] == gtk_label_get_text(GTK_LABEL(root))) {
                    labels[row] = root;
                }
            }
        }
        for (GtkWidget* child = gtk_widget_get_first_child(root); child;
             child = gtk_widget_get_next_sibling(child)) {
            self(self, child);
        }
    };
    // The search is repeated on each try because the labels exist only after the table has built
    // its rows.
    ASSERT_TRUE(runUntil([&] {
        findLabels(findLabels, GTK_WIDGET(table.gobj()));
        return labels[0] && labels[1] && gtk_widget_get_mapped(labels[1]) &&
               gtk_widget_get_height(labels[1]) > 0;
    }));
    // What each label asks for at the width it has, not what the row hands it.
    const auto wanted = [](GtkWidget* label) {
        int natural = 0;
        // Passing the current width asks for the height needed at that width; the minimum and the
        // baselines are not wanted.
        gtk_widget_measure(label, GTK_ORIENTATION_VERTICAL, gtk_widget_get_width(label), nullptr,
                           &natural, nullptr, nullptr);
        return natural;
    };
    EXPECT_EQ(wanted(labels[1]), wanted(labels[0]));
}

} // namespace
} // namespace quarnet
