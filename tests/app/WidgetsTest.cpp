// The windows' own controls on their own: pop-ups that act on every choice, the linked
// mode buttons and the match table.

#include "app/Styles.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "tests/support/MainLoop.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/init.h>
#include <gtkmm/label.h>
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

// Depth-first search that tests the root itself before its children, so the nearest match in tree
// order wins. The type check also accepts subclasses of the wanted type. The result is borrowed
// from the tree and is nullptr when nothing matches.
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

// Each test gets a fixture, and so a window, of its own. The window is a member, so it outlives
// the widgets that the test bodies declare as locals and place in it.
class WidgetsTest : public ::testing::Test {
protected:
    // No application exists here unless an earlier test made one.
    static void SetUpTestSuite() { Gtk::init_gtkmm_internals(); }

    // Presenting a window does not put its child on screen at once. Waiting until the widget is
    // mapped lets the tests that follow rely on focus and on an open pop-up.
    void show(Gtk::Widget& widget) {
        window.set_child(widget);
        window.set_default_size(600, 400);
        window.present();
        ASSERT_TRUE(runUntil([&] { return widget.get_mapped(); }));
    }

    Gtk::Window window;
};

// What a click on the row of the open list does.
void chooseInList(ItemPicker& picker, guint position) {
    picker.popup();
    ASSERT_NE(picker.get_popover(), nullptr);
    // The list view sits somewhere inside the popover, so it is searched for by type, and only
    // after popup() has been called. The picker's own members are not touched.
    GtkWidget* list = findDescendant(GTK_WIDGET(picker.get_popover()->gobj()), GTK_TYPE_LIST_VIEW);
    ASSERT_NE(list, nullptr);
    // A list view emits "activate" with the row's zero-based position when a row is clicked.
    // Emitting it here runs the picker's real handler without a pointer.
    g_signal_emit_by_name(list, "activate", position);
}

// Choosing the item already shown must still be reported. The picker shows 2, then 2, 2 and 1 are
// chosen, and the expected record is {2, 2, 1}; a handler that waited for the selection to change
// would miss both of the first two.
TEST_F(WidgetsTest, ItemPickerActsOnEveryChoiceAlsoOnTheShownItem) {
    ItemPicker picker;
    show(picker);
    picker.setItems({"一致ルール", ".card", "#menu > li"});
    // Filling the picker selects the first item, so a picker with titles has a selection before
    // the user does anything.
    EXPECT_EQ(picker.selectedIndex(), std::optional<std::size_t>(0));
    std::vector<std::size_t> chosen;
    picker.signalChosen().connect([&](std::size_t index) { chosen.push_back(index); });

    picker.selectIndex(2);
    EXPECT_TRUE(chosen.empty()) << "a program change is no choice";
    chooseInList(picker, 2);
    chooseInList(picker, 2);
    chooseInList(picker, 1);
    EXPECT_EQ(chosen, (std::vector<std::size_t>{2, 2, 1}));
    EXPECT_EQ(picker.selectedIndex(), std::optional<std::size_t>(1));

    // Items added after the list was built appear in it.
    picker.addItem(".added");
    // Three titles took positions 0 to 2, so the added one is at 3.
    chooseInList(picker, 3);
    EXPECT_EQ(chosen.back(), 3U);
    EXPECT_EQ(picker.itemTitle(3), ".added");
    picker.removeAll();
    EXPECT_EQ(picker.size(), 0U);
    // An empty picker has no selection rather than index 0, and asking for a title past the end
    // gives an empty string.
    EXPECT_EQ(picker.selectedIndex(), std::nullopt);
    EXPECT_EQ(picker.itemTitle(0), "");
}

// The 5000 titles run from .rule-0 to .rule-4999, so position 4999 is the last row. Its title is
// checked too, to show that index and text still belong together at that size.
TEST_F(WidgetsTest, ItemPickerTakesThousandsOfItems) {
    ItemPicker picker;
    show(picker);
    std::vector<std::string> titles;
    for (int index = 0; index < 5000; ++index) {
        titles.push_back(".rule-" + std::to_string(index));
    }
    picker.setItems(titles);
    picker.selectIndex(4321);
    // An optional tells "no signal came" apart from a choice of index 0.
    std::optional<std::size_t> chosen;
    picker.signalChosen().connect([&](std::size_t index) { chosen = index; });
    chooseInList(picker, 4999);
    EXPECT_EQ(chosen, std::optional<std::size_t>(4999));
    EXPECT_EQ(picker.itemTitle(4999), ".rule-4999");
}

// The titles the open list's model holds.
std::vector<std::string> listedTitles(ItemPicker& picker) {
    std::vector<std::string> titles;
    // The titles are read from GTK's own model, not from the picker, so a difference between the
    // two would show. The popover must already exist, which is why the caller opens the pop-up
    // first.
    GtkWidget* list = findDescendant(GTK_WIDGET(picker.get_popover()->gobj()), GTK_TYPE_LIST_VIEW);
    if (!list) {
        // The ASSERT macros return without a value and do not compile in a function that returns
        // one, so the failure is recorded and an empty list handed back.
        ADD_FAILURE() << "no list";
        return titles;
    }
    // The list view's model is a selection model, which is itself a list model and passes on the
    // items of the model it wraps.
    GListModel* model = G_LIST_MODEL(gtk_list_view_get_model(GTK_LIST_VIEW(list)));
    for (guint index = 0; index < g_list_model_get_n_items(model); ++index) {
        // Getting an item hands over a reference, released below once the string has been copied
        // into the vector.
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
    // The steps cover growth, a changed middle, removal and repeats. From {a, a, a} to {a, a} the
    // shared start is 2 long and so is the shared end, 4 together where the new list has 2 rows,
    // so the overlap may be counted just once. The last two steps are equal and leave no row to
    // change.
    const std::vector<std::vector<std::string>> sequence = {
        {"a", "b", "c"}, {"a", "x", "c"}, {"a", "c"}, {"a", "a", "c", "c"}, {"a", "c"},
        {"c", "a", "c"}, {"a", "a", "a"}, {"a", "a"}, {"a", "a", "a", "a"}, {},
        {"z", "y"},      {"z", "y"},
    };
    for (const auto& titles : sequence) {
        picker.setItems(titles);
        EXPECT_EQ(listedTitles(picker), titles) << ::testing::PrintToString(titles);
        // A refill selects the first title again, and an empty refill leaves no selection.
        EXPECT_EQ(picker.selectedIndex(),
                  titles.empty() ? std::nullopt : std::optional<std::size_t>(0));
    }
}

// Setting segment 1 from the program moves the selection but leaves the count at 0. A click on
// segment 0 raises it to 1, and a second click on that segment changes neither value.
TEST_F(WidgetsTest, SegmentedControlReportsOnlyTheUsersChoice) {
    SegmentedControl control({"ブラウズ", "編集"});
    show(control);
    int changes = 0;
    control.signalChanged().connect([&] { ++changes; });
    control.selectSegment(1);
    EXPECT_EQ(control.selectedSegment(), 1);
    EXPECT_EQ(changes, 0);

    // The first child has to be the toggle button of segment 0; the clicks below go to it
    // directly.
    auto* browse = dynamic_cast<Gtk::ToggleButton*>(control.get_first_child());
    ASSERT_NE(browse, nullptr);
    g_signal_emit_by_name(browse->gobj(), "clicked");
    EXPECT_EQ(control.selectedSegment(), 0);
    EXPECT_EQ(changes, 1);
    // The pressed segment stays pressed.
    g_signal_emit_by_name(browse->gobj(), "clicked");
    // A toggle button on its own would be released by a second click, leaving no segment pressed.
    // The control has to hold it down and stay silent.
    EXPECT_EQ(control.selectedSegment(), 0);
    EXPECT_EQ(changes, 1);
}

// A key press as the list's capture-phase key handling receives it (GTK offers no public way
// to synthesise key events).
bool pressKey(Gtk::Widget& widget, guint keyval, GdkModifierType modifiers = GdkModifierType{}) {
    // The returned list of controllers is owned by the caller, as is each item taken from it,
    // hence the two kinds of unref below.
    GListModel* controllers = gtk_widget_observe_controllers(widget.gobj());
    gboolean handled = FALSE;
    for (guint index = 0; index < g_list_model_get_n_items(controllers) && !handled; ++index) {
        auto* controller = G_OBJECT(g_list_model_get_item(controllers, index));
        // Key controllers in other phases are passed over. A false result therefore means that no
        // capture-phase handler claimed the key, which leaves it to the widget's own bindings.
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller) &&
            gtk_event_controller_get_propagation_phase(GTK_EVENT_CONTROLLER(controller)) ==
                GTK_PHASE_CAPTURE) {
            // The hardware key code is sent as 0. The handler's boolean result is written to
            // handled, and a true value ends the loop as it would end the propagation of a real
            // key.
            g_signal_emit_by_name(controller, "key-pressed", keyval, 0u, modifiers, &handled);
        }
        g_object_unref(controller);
    }
    g_object_unref(controllers);
    return handled;
}

// Builds the tooltip and the spoken label from the two visible texts: "a.css:1" and ".a" give the
// label "a.css:1, .a" and a tooltip of two lines. The remaining fields keep their defaults.
MatchRowText rowText(const std::string& location, const std::string& selector) {
    return MatchRowText{.location = location,
                        .selector = selector,
                        .tooltip = location + "\n" + selector,
                        .accessibleLabel = location + ", " + selector};
}

// GTK returns null when the property has the expected value and otherwise an allocated text with
// the actual one. Mapping null to an empty string lets a failed comparison print the name that was
// found.
std::string accessibleLabelProblem(Gtk::Widget& widget, const std::string& label) {
    char* problem = gtk_test_accessible_check_property(
        GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str());
    std::string text = problem ? problem : "";
    g_free(problem);
    return text;
}

// The table stands between two buttons so that the focus has somewhere to go in both directions.
TEST_F(WidgetsTest, MatchTableRowsAreOneTabStopReadAsFileLineSelector) {
    std::vector<MatchRowText> rows{rowText("a.css:1", ".a"), rowText("b.css:7", "#b"),
                                   rowText("追加 CSS:3", ".c")};
    std::size_t asked = 0;
    MatchTable::DataSource source;
    // Both callbacks read the local vector by reference, so assigning to rows later changes what
    // the next reloadData() shows.
    source.numberOfRows = [&] { return rows.size(); };
    source.row = [&](std::size_t row) -> std::optional<MatchRowText> {
        ++asked;
        return row < rows.size() ? std::optional(rows[row]) : std::nullopt;
    };
    MatchTable table(std::move(source));
    Gtk::Button before("before");
    Gtk::Button after("after");
    Gtk::Box box(Gtk::Orientation::VERTICAL);
    box.append(before);
    box.append(table);
    box.append(after);
    show(box);
    int actions = 0;
    table.signalAction().connect([&] { ++actions; });

    table.reloadData();
    // Three rows cost three calls, counted from the construction of the table.
    EXPECT_EQ(asked, 3u);
    ASSERT_NE(table.rowWidget(2), nullptr);
    EXPECT_EQ(table.rowWidget(3), nullptr);
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(accessibleLabelProblem(*table.rowWidget(row), rows[row].accessibleLabel), "")
            << row;
        EXPECT_EQ(std::string(table.rowWidget(row)->get_tooltip_text()), rows[row].tooltip);
    }

    // The arrows move between the rows and choose nothing; Return opens the row.
    Gtk::Widget& list = *table.rowWidget(0)->get_parent();
    ASSERT_TRUE(table.rowWidget(0)->grab_focus());
    // Moves the cursor one line down, with the extend and modify flags both off. This is the
    // signal that the list's own arrow key bindings emit.
    g_signal_emit_by_name(list.gobj(), "move-cursor", GTK_MOVEMENT_DISPLAY_LINES, 1, FALSE, FALSE);
    EXPECT_TRUE(table.rowWidget(1)->has_focus());
    EXPECT_EQ(actions, 0);
    g_signal_emit_by_name(table.rowWidget(1)->gobj(), "activate");
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(table.selectedRow(), std::optional<std::size_t>(1));

    // Tab leaves the list from any row; coming back lands on the row it left.
    EXPECT_TRUE(pressKey(list, GDK_KEY_Tab));
    EXPECT_TRUE(after.has_focus());
    // Going backwards from the button after the table enters the list at row 1, not at the last
    // row, because row 1 had the focus when Tab left.
    ASSERT_TRUE(window.child_focus(Gtk::DirectionType::TAB_BACKWARD));
    EXPECT_TRUE(table.rowWidget(1)->has_focus());
    // Shift+Tab reaches the program as its own key value, ISO_Left_Tab, and not as Tab with a
    // modifier.
    EXPECT_TRUE(pressKey(list, GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK));
    EXPECT_TRUE(before.has_focus());
    EXPECT_FALSE(pressKey(list, GDK_KEY_Down)) << "the list's own keys stay the list's";

    table.selectRow(2);
    EXPECT_EQ(actions, 1) << "a program selection is no choice";
    EXPECT_EQ(table.selectedRow(), std::optional<std::size_t>(2));
    // The list shrinks from three rows to one while row 2 is selected. Keeping that selection
    // would point past the end, so it has to be gone after the reload.
    rows = {rowText("a.css:1", ".only")};
    table.reloadData();
    EXPECT_EQ(table.selectedRow(), std::nullopt) << "a reload clears the selection";
    EXPECT_EQ(table.rowWidget(1), nullptr);
    // Selecting a row that does not exist leaves the table without a selection.
    table.selectRow(5);
    EXPECT_EQ(table.selectedRow(), std::nullopt);
}

// Every label of a row, by its text.
Gtk::Label* labelWithText(Gtk::Widget& root, const std::string& text) {
    // The whole text must match, byte for byte. The root is tested before its descendants, and
    // nullptr means that no label has the text.
    if (auto* label = dynamic_cast<Gtk::Label*>(&root); label && label->get_text().raw() == text) {
        return label;
    }
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        if (Gtk::Label* found = labelWithText(*child, text)) {
            return found;
        }
    }
    return nullptr;
}

// Row 0 has two short texts, while row 1 has a long location, a long selector, a context and
// notes. In a window 300 wide something in row 1 must be shortened, and that has to be the
// selector.
TEST_F(WidgetsTest, WhereARuleIsIsNeverCutAndRowsKeepTheirHeight) {
    const std::string longSelector =
        ".page > .section:nth-of-type(2) .card-list > li.item + li.item a.button--primary";
    std::vector<MatchRowText> rows{
        rowText("a.css:1", ".a"),
        MatchRowText{.location = "a-rather-long-stylesheet-name.css:1234",
                     .selector = longSelector,
                     .context = "@media (min-width: 40em) › @supports (display: grid)",
                     .notes = "（仮想コピー）（条件不成立）",
                     .dimmed = true}};
    MatchTable::DataSource source;
    source.numberOfRows = [&] { return rows.size(); };
    source.row = [&](std::size_t row) { return std::optional(rows[row]); };
    installApplicationStyles();
    MatchTable table(std::move(source));
    window.set_child(table);
    window.set_default_size(300, 400);
    window.present();
    table.reloadData();

    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "wide");
        table.setCompact(compact);
        // The labels are looked up again after each change of layout, so no pointer from the
        // previous layout is used.
        Gtk::Label* location = labelWithText(*table.rowWidget(1), rows[1].location);
        Gtk::Label* selector = labelWithText(*table.rowWidget(1), longSelector);
        ASSERT_TRUE(location && selector);
        // Equal heights are the claim about the rows: the extra texts of row 1 must not make it
        // taller than row 0. The wait also makes sure that the location has a real width before it
        // is measured.
        ASSERT_TRUE(runUntil([&] {
            return location->get_mapped() && location->get_width() > 0 &&
                   table.rowWidget(1)->get_height() == table.rowWidget(0)->get_height();
        })) << table.rowWidget(1)->get_height()
            << " vs " << table.rowWidget(0)->get_height();
        int minimum = 0;
        int natural = 0;
        int baseline = 0;
        // With -1 as the height, the natural width is what the label needs to show its text in
        // full. The baselines have no use here and share one variable.
        location->measure(Gtk::Orientation::HORIZONTAL, -1, minimum, natural, baseline, baseline);
        EXPECT_GE(location->get_width(), natural) << "the location is shown whole";
        EXPECT_EQ(selector->get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
        // The mode merely permits shortening. The layout tells whether the text was in fact cut at
        // this width.
        EXPECT_TRUE(selector->get_layout()->is_ellipsized()) << "the selector gives way";
        // The dimmed flag of row 1 shows as a style class on the row's child; row 0 leaves the
        // flag at its default and must not have the class.
        EXPECT_TRUE(table.rowWidget(1)->get_first_child()->has_css_class("dim-label"));
        EXPECT_FALSE(table.rowWidget(0)->get_first_child()->has_css_class("dim-label"));
        if (!compact) {
            // Above the inspector the list asks for five rows before it scrolls.
            EXPECT_GE(table.get_min_content_height(),
                      MatchTable::visibleRows * table.rowWidget(0)->get_height());
        }
    }
}

} // namespace
} // namespace quarnet
