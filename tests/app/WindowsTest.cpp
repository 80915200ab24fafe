// Both windows as built at start-up: every control with its text and state, the header bars
// and their primary menu,
// the editor's wide and compact layouts, the styles pane and the preview width presets.

#include "QuarnetConfig.hpp"
#include "app/CSSEditorView.hpp"
#include "app/InspectorRows.hpp"
#include "app/ProgramChanges.hpp"
#include "app/WindowSizes.hpp"
#include "app/model/ControlItems.hpp"
#include "app/model/WindowPlacement.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "app/widgets/PreviewHolder.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "css/Utf16.hpp"
#include "css/VisualValues.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <adwaita.h>
#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/colorbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/notebook.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/stringlist.h>
#include <gtkmm/textview.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// Visits a widget before its children and goes through the whole tree; a visitor cannot stop the
// walk. Callers that want the first match have to remember that they found one. The next sibling
// is read after the child's visit, so a visitor must not take widgets out of the tree.
void collect(Gtk::Widget& root, const std::function<void(Gtk::Widget&)>& visit) {
    visit(root);
    for (Gtk::Widget* child = root.get_first_child(); child; child = child->get_next_sibling()) {
        collect(*child, visit);
    }
}

// Toggle buttons count too, since they derive from Gtk::Button. Buttons without a label, such as
// those showing an icon, are left out. The titles come in tree order, which containsInOrder()
// relies on.
std::vector<std::string> buttonTitles(Gtk::Widget& root) {
    std::vector<std::string> titles;
    collect(root, [&](Gtk::Widget& widget) {
        if (auto* button = dynamic_cast<Gtk::Button*>(&widget);
            button && !button->get_label().empty()) {
            titles.push_back(button->get_label());
        }
    });
    return titles;
}

// The walk does not end at a match, so with several buttons of the same title the last one in tree
// order is returned, and nullptr with none.
Gtk::Button* findButton(Gtk::Widget& root, const std::string& title) {
    Gtk::Button* found = nullptr;
    collect(root, [&](Gtk::Widget& widget) {
        if (auto* button = dynamic_cast<Gtk::Button*>(&widget);
            button && button->get_label() == Glib::ustring(title)) {
            found = button;
        }
    });
    return found;
}

// Checks for a subsequence: other titles may stand between the wanted ones. With all = {a, x, b},
// the wanted {a, b} passes, while {b, a} fails because the search for a starts after b. An empty
// wanted list passes.
bool containsInOrder(const std::vector<std::string>& all, const std::vector<std::string>& wanted) {
    auto position = all.begin();
    for (const std::string& title : wanted) {
        position = std::find(position, all.end(), title);
        if (position == all.end()) {
            return false;
        }
        // Moving past the match means that a title wanted twice must also be present twice.
        ++position;
    }
    return true;
}

// Empty when the widget's accessible name is `name`, else what it is.
std::string accessibleNameProblem(Gtk::Widget& widget, const std::string& name) {
    // The check returns null for a match and an allocated text otherwise, which is copied and then
    // freed; freeing null is harmless.
    char* problem = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()),
                                                       GTK_ACCESSIBLE_PROPERTY_LABEL, name.c_str());
    std::string text = problem ? problem : "";
    g_free(problem);
    return text;
}

// A model that is not a string list makes the cast null, and the loop condition then yields an
// empty list instead of a crash.
std::vector<std::string> popupTitles(Gtk::DropDown& popup) {
    std::vector<std::string> titles;
    auto model = std::dynamic_pointer_cast<Gtk::StringList>(popup.get_model());
    for (guint index = 0; model && index < model->get_n_items(); ++index) {
        titles.push_back(model->get_string(index));
    }
    return titles;
}

// Unlike the drop-downs, an ItemPicker is asked for its size and titles directly, so its pop-up
// need not be open.
std::vector<std::string> pickerTitles(const ItemPicker& picker) {
    std::vector<std::string> titles;
    for (std::size_t index = 0; index < picker.size(); ++index) {
        titles.push_back(picker.itemTitle(index));
    }
    return titles;
}

// An attribute that is missing or is not a string reads as an empty text. The string belongs to
// the variant, so it is copied before the variant is released.
std::string menuAttribute(GMenuModel* menu, int index, const char* name) {
    GVariant* value =
        g_menu_model_get_item_attribute_value(menu, index, name, G_VARIANT_TYPE_STRING);
    std::string text = value ? g_variant_get_string(value, nullptr) : "";
    if (value) {
        g_variant_unref(value);
    }
    return text;
}

// Builds the application's windows step by step and stops before they are filled, so the tests see
// the controls in their initial state. The tests reach the controls through the controller's own
// view members.
class WindowsTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Sizes remembered by earlier tests would replace the first placement.
        std::filesystem::remove(windowSizesFile());
        // Only the building: start-up goes on to fill the controls from the first tab.
        controller().setupMenu();
        // The menu is set up before the windows whose header bars carry it, and both windows are
        // shown before a test body runs, since many tests wait for sizes or focus.
        controller().setupWindow();
        controller().showEditor();
        controller().showPreview();
        ASSERT_NE(controller().window, nullptr);
        ASSERT_NE(controller().previewWindow, nullptr);
    }

    Gtk::ApplicationWindow& editor() { return *controller().window; }
    Gtk::ApplicationWindow& preview() { return *controller().previewWindow; }

    // What the window manager does when the user drags the editor's edge. Where the display
    // does not composite, the header bar's window draws its frame inside the default size.
    void resizeEditor(int width) {
        // Setting the default size of a window already shown asks for a resize, which takes effect
        // later. The wait accepts a width within the frame tolerance, so 1000 is met by anything
        // from 988 to 1012.
        editor().set_default_size(width, 800);
        ASSERT_TRUE(runUntil([&] { return std::abs(editor().get_width() - width) <= frame; }))
            << editor().get_width();
    }

    // The tolerance in pixels for window sizes, used wherever a test compares a requested size
    // with the one it got.
    static constexpr int frame = 12;

    // The natural height of the title bar with no width given. The placement tests add it to a
    // content height to get the height of the whole window.
    static int headerHeight(Gtk::Window& window) {
        int minimum = 0;
        int natural = 0;
        int ignored = 0;
        window.get_titlebar()->measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored,
                                       ignored);
        return natural;
    }
};

// With no edited mark set, the shown title and windowTitle() are the same text.
TEST_F(WindowsTest, WindowsHaveTheirTitlesAndMinimumSizes) {
    EXPECT_EQ(std::string(editor().get_title()), L("Quarnet — CSS エディタ"));
    EXPECT_EQ(controller().windowTitle(), L("Quarnet — CSS エディタ"));
    EXPECT_EQ(std::string(preview().get_title()), L("Quarnet — プレビュー"));
    int width = 0;
    int height = 0;
    // The size request is the smallest size a window can take: 640 × 700 for the editor and 600 ×
    // 500 for the preview.
    editor().get_size_request(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 700);
    preview().get_size_request(width, height);
    EXPECT_EQ(width, 600);
    EXPECT_EQ(height, 500);
    EXPECT_TRUE(editor().get_visible());
    EXPECT_TRUE(preview().get_visible());
}

// The order is that of the widget tree, and buttons that are not listed may stand in between. On
// failure the complete list of titles is printed.
TEST_F(WindowsTest, ButtonsStandInTheirRowsInOrder) {
    EXPECT_TRUE(containsInOrder(buttonTitles(preview()),
                                {L("サンプル"), "HTML…", L("移動"), "↻", L("ブラウズ"), L("編集"),
                                 "CSS", L("CSS エディタ")}))
        << ::testing::PrintToString(buttonTitles(preview()));
    EXPECT_TRUE(containsInOrder(buttonTitles(editor()),
                                {L("CSS ファイル…"), L("追加 CSS"), L("読込…"), L("再読込"),
                                 L("スタイル ▾"), L("コピー"), L("保存"), L("プレビュー")}))
        << ::testing::PrintToString(buttonTitles(editor()));
    // The visible titles stay as they are; the name and tooltip say what the button does.
    const std::pair<const char*, std::string> described[] = {
        {"HTML…", L("HTML を開く…")}, {"CSS", L("CSS エディタを表示")}, {"↻", L("ページを再読込")}};
    // Each button is found by its visible title, and then its accessible name and its tooltip must
    // both equal the longer description.
    for (const auto& [title, name] : described) {
        Gtk::Button* button = findButton(preview(), title);
        ASSERT_NE(button, nullptr) << title;
        EXPECT_EQ(accessibleNameProblem(*button, name), "") << title;
        EXPECT_EQ(std::string(button->get_tooltip_text()), name) << title;
    }
}

TEST_F(WindowsTest, PreviewControlsStartAsBuilt) {
    AppDelegate& app = controller();
    EXPECT_EQ(std::string(app.previewViews.address->get_placeholder_text()), "https://example.com");
    EXPECT_TRUE(app.previewViews.address->get_hexpand());
    // Controls that show only an example, a symbol or a value still have a name.
    EXPECT_EQ(accessibleNameProblem(*app.previewViews.address, L("ページのアドレス")), "");
    Gtk::Button* reload = findButton(preview(), "↻");
    ASSERT_NE(reload, nullptr);
    EXPECT_EQ(accessibleNameProblem(*reload, L("ページを再読込")), "");
    EXPECT_EQ(accessibleNameProblem(*app.previewViews.widthPicker, L("プレビューの幅")), "");
    EXPECT_EQ(accessibleNameProblem(*app.previewViews.mode, L("モード")), "");
    // Segment 1 is the second of the two modes, so the preview starts in 編集 and not in ブラウズ.
    EXPECT_EQ(app.previewViews.mode->selectedSegment(), 1);
    EXPECT_EQ(popupTitles(*app.previewViews.widthPicker),
              (std::vector<std::string>{L("幅：自動"), "390 px", "768 px", "1024 px"}));
    // Position 0 is the automatic width, so no preset is in force at the start.
    EXPECT_EQ(app.previewViews.widthPicker->get_selected(), 0U);
    EXPECT_EQ(std::string(app.previewViews.compare->get_label()), L("変更を反映"));
    EXPECT_TRUE(app.previewViews.compare->get_active());
    EXPECT_EQ(std::string(app.previewViews.spacing->get_label()), L("余白"));
    EXPECT_TRUE(app.previewViews.spacing->get_active());
    EXPECT_EQ(std::string(app.previewViews.spacing->get_tooltip_text()),
              L("選択要素の外側（マージン）と内側（パディング）の CSS 寸法を表示"));
    EXPECT_EQ(pickerTitles(*app.previewViews.ancestorPicker),
              (std::vector<std::string>{L("編集モードで要素を選択")}));
    // The picker starts with one entry that is a hint, and the hint counts as its selected item.
    EXPECT_EQ(app.previewViews.ancestorPicker->selectedIndex(), std::optional<std::size_t>(0));
    EXPECT_EQ(std::string(app.previewViews.breadcrumb->get_text()),
              L("編集モードでページの要素をクリック"));
    EXPECT_EQ(app.previewViews.breadcrumb->get_ellipsize(), Pango::EllipsizeMode::START);
    ASSERT_NE(app.previewViews.split, nullptr);
    // The second half of the split is empty at the start, so the first half has the preview
    // window's split to itself.
    EXPECT_EQ(app.previewViews.split->get_end_child(), nullptr);
    ASSERT_NE(app.web, nullptr);
    // The web view must be a direct child of the holder, which sets its width and centres it.
    EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(app.web)), app.previewViews.previewHolder->gobj());
}

TEST_F(WindowsTest, EditorControlsStartAsBuilt) {
    AppDelegate& app = controller();
    EXPECT_EQ(std::string(app.editorViews.editorTitle->get_text()), L("ローカル追加 CSS"));
    EXPECT_EQ(std::string(app.editorViews.status->get_text()),
              L("プレビュー内だけに反映 • 公開・同期は行いません"));
    EXPECT_FALSE(app.editorViews.braceWarning->get_visible());
    EXPECT_EQ(app.editorViews.editorScroll->get_min_content_height(), 220);
    ASSERT_NE(app.code, nullptr);
    // Either nesting is accepted: the code view may lie inside the scrolled window or wrap it.
    EXPECT_TRUE(app.editorViews.editorScroll->is_ancestor(app.code->widget()) ||
                app.code->widget().is_ancestor(*app.editorViews.editorScroll));
    EXPECT_EQ(std::string(app.editorViews.selector->get_placeholder_text()),
              L("選択した要素のセレクタ"));
    EXPECT_FALSE(app.editorViews.variantPicker->get_sensitive());
    EXPECT_EQ(std::string(app.editorViews.variantPicker->get_tooltip_text()),
              L("選択要素の状態をプレビューに固定します。元サイトは変更しません。"));
    EXPECT_EQ(accessibleNameProblem(*app.editorViews.variantPicker, L("プレビューする状態")), "");
    EXPECT_EQ(popupTitles(*app.editorViews.variantPicker),
              (std::vector<std::string>{L("通常"), L("ホバー"), L("フォーカス"),
                                        L("キーボードフォーカス"), L("内側にフォーカス"),
                                        L("押している間"), "::before", "::after"}));
    std::vector<std::string> values;
    // The titles of the state popup and these values are matched by position alone, so the two
    // lists must keep the same order. Position 3, for example, is キーボードフォーカス in the popup and has
    // to give "focus-visible".
    for (std::size_t position = 0; position < 8; ++position) {
        // A position without a value becomes "?", so a gap shows up in the compared list instead
        // of throwing.
        values.push_back(previewVariantValue(position).value_or("?"));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"normal", "hover", "focus", "focus-visible",
                                                "focus-within", "active", "before", "after"}));
    EXPECT_EQ(pickerTitles(*app.editorViews.matches), (std::vector<std::string>{L("一致ルール")}));
    EXPECT_EQ(accessibleNameProblem(*app.editorViews.matches, L("一致ルール")), "");
    EXPECT_EQ(accessibleNameProblem(*app.editorViews.matchTable, L("一致ルールの一覧")), "");
    EXPECT_EQ(accessibleNameProblem(*app.editorViews.selector, L("選択した要素のセレクタ")), "");
    ASSERT_NE(app.sources, nullptr);
    EXPECT_EQ(pickerTitles(*app.sources),
              (std::vector<std::string>{L("CSS ソース — 要素を選択してください")}));
    // The source picker exists and holds its entry, but it has no parent and so stands in neither
    // window.
    EXPECT_EQ(app.sources->get_parent(), nullptr);
    EXPECT_EQ(std::string(app.editorViews.sourceInfo->get_text()),
              L("ページの要素を選ぶと、一致する CSS を表示します。"));
    EXPECT_EQ(app.editorViews.sourceInfo->get_lines(), 2);
    EXPECT_EQ(app.editorViews.sourceInfo->get_ellipsize(), Pango::EllipsizeMode::MIDDLE);
    EXPECT_EQ(app.editorViews.inspectorHint->get_ellipsize(), Pango::EllipsizeMode::END);
    ASSERT_NE(app.editorViews.propertyTabs, nullptr);
    // The count is asserted before the loop, which takes pages 0 to 2 without further checks.
    ASSERT_EQ(app.editorViews.propertyTabs->get_n_pages(), 3);
    std::vector<std::string> tabLabels;
    for (int page = 0; page < 3; ++page) {
        tabLabels.push_back(app.editorViews.propertyTabs->get_tab_label_text(
            *app.editorViews.propertyTabs->get_nth_page(page)));
    }
    // The tab titles are compared without L(), so they are the same in each language.
    EXPECT_EQ(tabLabels, (std::vector<std::string>{"Text", "Decoration", "Layout"}));
}

// The part of a control that takes the keyboard focus carries the control's name, so a screen
// reader never reads a widget type.
TEST_F(WindowsTest, WhereTheFocusLandsTheControlsNameIsRead) {
    AppDelegate& app = controller();
    // Pairs a description for the failure message with the control to look into. The two popups
    // that belong to no property are entered by hand; the rest come from the inspector rows.
    std::vector<std::pair<std::string, Gtk::Widget*>> controls{
        {"width popup", app.previewViews.widthPicker},
        {"state popup", app.editorViews.variantPicker}};
    for (auto& [property, row] : app.editorViews.inspector) {
        const std::pair<const char*, Gtk::Widget*> parts[] = {{" unit menu", row.unitPicker},
                                                              {" colour menu", row.colorPicker},
                                                              {" well", row.well},
                                                              {" keywords", row.keywordField}};
        for (const auto& [part, control] : parts) {
            // A row has just the parts its property needs, and the others are null. The
            // description joins the property and the part, as in "font-size unit menu".
            if (control) {
                controls.emplace_back(property + part, control);
            }
        }
    }
    std::vector<std::string> unnamed;
    for (auto& [what, control] : controls) {
        // The function object captures itself by reference so that it can recurse. A lambda held
        // in an auto variable could not name itself.
        std::function<void(GtkWidget*)> visit = [&](GtkWidget* widget) {
            // The contents of a popover take the focus after it has been opened, not when the
            // focus reaches the control, so that branch is skipped.
            if (GTK_IS_POPOVER(widget)) {
                return;
            }
            // A drop-down hands the focus to a button inside it. A name set on the outer widget
            // alone would not be read there, so the focusable button itself must have a label
            // property.
            if (GTK_IS_BUTTON(widget) && gtk_widget_get_focusable(widget) &&
                !gtk_test_accessible_has_property(GTK_ACCESSIBLE(widget),
                                                  GTK_ACCESSIBLE_PROPERTY_LABEL)) {
                unnamed.push_back(what + " (" + G_OBJECT_TYPE_NAME(widget) + ")");
            }
            for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
                 child = gtk_widget_get_next_sibling(child)) {
                visit(child);
            }
        };
        visit(control->gobj());
    }
    // Comparing with an empty list reports all the unnamed buttons in one failure.
    EXPECT_EQ(unnamed, std::vector<std::string>());

    Gtk::Notebook& tabs = *app.editorViews.propertyTabs;
    for (int page = 0; page < tabs.get_n_pages(); ++page) {
        Gtk::Widget* label = tabs.get_tab_label(*tabs.get_nth_page(page));
        ASSERT_NE(label, nullptr);
        const std::string title = tabs.get_tab_label_text(*tabs.get_nth_page(page));
        // The focus goes to the tab, which is the parent of the label widget, so the name is
        // looked for on the parent.
        char* problem =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(gtk_widget_get_parent(label->gobj())),
                                               GTK_ACCESSIBLE_PROPERTY_LABEL, title.c_str());
        EXPECT_EQ(problem ? std::string(problem) : std::string(), "") << title;
        g_free(problem);
    }
}

// Goes through the properties the tabs list and checks which controls exist for each. The optional
// parts are tested in both directions: a property that needs one must have it, and any other must
// not.
TEST_F(WindowsTest, EveryInspectorRowHasItsControls) {
    AppDelegate& app = controller();
    std::size_t rows = 0;
    for (const InspectorTab& tab : inspectorTabs()) {
        for (const std::string& property : tab.properties) {
            SCOPED_TRACE(property);
            ++rows;
            ASSERT_TRUE(app.editorViews.inspector.contains(property));
            const InspectorRow& row = app.editorViews.inspector.at(property);
            ASSERT_NE(row.field, nullptr);
            Gtk::Entry& field = *row.field;
            EXPECT_EQ(std::string(field.get_placeholder_text()), L("未選択"));
            // The property name takes the place of %@ in the translated text, so each field's
            // tooltip names its own property.
            EXPECT_EQ(
                std::string(field.get_tooltip_text()),
                L("%@ — 値を入力し Return で適用。空欄は追加指定を解除。単位例: 16px / 1.5 / auto",
                  property));
            EXPECT_FALSE(field.get_sensitive());
            EXPECT_EQ(accessibleNameProblem(field, property), "");

            const std::vector<std::string>& keywords = keywordItems(property);
            // A keyword box exists exactly when the property has keywords.
            EXPECT_EQ(row.keywordField != nullptr, !keywords.empty());
            if (!keywords.empty()) {
                Gtk::ComboBoxText& combo = *row.keywordField;
                // The text field of such a row is the combo box's own entry, so code that uses
                // row.field works the same with and without keywords.
                EXPECT_EQ(combo.get_entry(), &field);
                EXPECT_FALSE(combo.get_sensitive());
                ASSERT_NE(field.get_completion(), nullptr);
                EXPECT_TRUE(field.get_completion()->get_inline_completion());
            }

            // Three properties have a colour well and a colour menu. A new colour property has to
            // be added to this condition as well.
            const bool colored =
                property == "color" || property == "background-color" || property == "border-color";
            EXPECT_EQ(row.well != nullptr, colored);
            EXPECT_EQ(row.colorPicker != nullptr, colored);
            if (colored) {
                EXPECT_FALSE(row.well->get_sensitive());
                EXPECT_EQ(accessibleNameProblem(*row.well, L("%@ の色", property)), "");
                Gtk::DropDown& colors = *row.colorPicker;
                // Entry 0 is a heading and not a colour, so colour number n of the list stands at
                // position n + 1 of the popup.
                std::vector<std::string> expected{"Colors"};
                for (const std::u16string& name : VisualValues::colors()) {
                    expected.push_back(toUtf8(name));
                }
                EXPECT_EQ(popupTitles(colors), expected);
                EXPECT_EQ(accessibleNameProblem(colors, L("%@ のクイックカラー", property)), "");
            }

            const bool dimension = VisualValues::dimensionProperties().contains(toUtf16(property));
            EXPECT_EQ(row.unitPicker != nullptr, dimension);
            if (dimension) {
                Gtk::DropDown& units = *row.unitPicker;
                const std::vector<std::string> titles = popupTitles(units);
                // The heading "Unit" is at 0, "px" at 1 and "unitless" at 29, which leaves 29
                // entries to choose from. The assertion on the size also protects the access to
                // titles[1].
                ASSERT_EQ(titles.size(), 30U);
                EXPECT_EQ(titles.front(), "Unit");
                EXPECT_EQ(titles[1], "px");
                EXPECT_EQ(titles.back(), "unitless");
                EXPECT_EQ(std::string(units.get_tooltip_text()),
                          L("数値を保持して単位を変更します（物理量の換算はしません）。関数や複数値"
                            "は直接入力してください。"));
                EXPECT_EQ(accessibleNameProblem(units, L("%@ の単位", property)), "");
            }
        }
    }
    // Rows are counted through the tabs and then compared with the size of the inspector map. A
    // property listed twice would make the count larger than the map, and a row that belongs to no
    // tab would make it smaller.
    EXPECT_EQ(rows, 48U);
    EXPECT_EQ(app.editorViews.inspector.size(), rows);
}

// Filling the inspector from a rule must not look like an edit by the user, or showing a value
// would write it back. The edit revision and the pending apply are the two places where an action
// would leave a trace.
TEST_F(WindowsTest, ProgramChangesOfTheInspectorControlsRunNoAction) {
    AppDelegate& app = controller();
    Gtk::DropDown& units = *app.editorViews.inspector.at("font-size").unitPicker;
    // The revision is read before the silent changes, so the check compares with this value and
    // not with zero.
    const std::int64_t revision = app.propertyEditRevision;
    selectSilently(units, 1);
    setTextSilently(*app.editorViews.inspector.at("font-size").field, "12");
    setCurrentColorSwatch(*app.editorViews.inspector.at("color").colorPicker,
                          Gdk::RGBA(1.0F, 0.0F, 0.0F, 1.0F));
    EXPECT_EQ(units.get_selected(), 1U);
    // Showing a colour in the menu leaves its heading selected.
    EXPECT_EQ(app.editorViews.inspector.at("color").colorPicker->get_selected(), 0U);
    EXPECT_FALSE(app.inspectorPending.isPending());
    EXPECT_EQ(app.propertyEditRevision, revision);
    // A keystroke, by contrast, schedules a live apply.
    app.editorViews.inspector.at("font-size").field->set_text("14");
    // The live apply may still be waiting or may already have run. Either one proves that the
    // keystroke was noticed.
    EXPECT_TRUE(app.inspectorPending.isPending() || app.propertyEditRevision != revision);
}

TEST_F(WindowsTest, ThePrimaryMenuHoldsTheMenusAsSectionsWithTheirKeysAndActions) {
    ASSERT_TRUE(controller().primaryMenu);
    GMenuModel* menu = G_MENU_MODEL(controller().primaryMenu->gobj());
    std::vector<std::string> sections;
    // The first section has no label, which menuAttribute() reads as an empty text. The position
    // in this list is the index that the section helper below takes.
    for (int index = 0; index < g_menu_model_get_n_items(menu); ++index) {
        sections.push_back(menuAttribute(menu, index, "label"));
    }
    EXPECT_EQ(sections, (std::vector<std::string>{"", L("ファイル"), L("ウインドウ"), L("編集"),
                                                  L("スタイル")}));
    // No menu bar: the header bars carry the menu.
    EXPECT_FALSE(application().get_menubar());

    struct Key {
        const char* action;
        std::vector<Glib::ustring> accels;
    };
    // An empty list of keys means that the application claims none for the action. For undo and
    // select-all this keeps the keys with the widget that has the focus.
    const Key keys[] = {
        {"app.open-html", {"<Control>o"}},
        {"app.save-css", {"<Control>s"}},
        {"app.new-preview-tab", {"<Control>t"}},
        {"app.close-preview-tab", {"<Control>w"}},
        {"app.show-preview", {"<Control>1"}},
        {"app.show-editor", {"<Control>2"}},
        {"app.hide", {"<Control>h"}},
        {"app.quit", {"<Control>q"}},
        {"app.shortcuts", {"<Control>question"}},
        {"app.open-css", {}},
        {"app.show-changes", {"<Shift><Control>d"}},
        {"app.about", {}},
        // Edit keys stay with the focused widget.
        {"app.undo", {}},
        {"app.select-all", {}},
    };
    for (const Key& key : keys) {
        EXPECT_EQ(application().get_accels_for_action(key.action), key.accels) << key.action;
        // has_action() takes the name without its group, so the first four characters are dropped:
        // "app.open-html" becomes "open-html".
        EXPECT_TRUE(application().has_action(std::string(key.action).substr(4))) << key.action;
    }

    // The link comes with a reference of its own, which the pointer takes over, so the section
    // stays valid for the checks. An index without a section gives null, and the callers assert
    // against that.
    const auto section = [&](int index) {
        return GObjectPtr<GMenuModel>::adopt(
            g_menu_model_get_item_link(menu, index, G_MENU_LINK_SECTION));
    };
    const GObjectPtr<GMenuModel> editMenu = section(3);
    ASSERT_TRUE(editMenu);
    EXPECT_EQ(g_menu_model_get_n_items(editMenu.get()), 6);
    // The menu shows the key through the item's "accel" attribute, although the table above
    // expects no application key for app.undo. Display and handling are separate here.
    EXPECT_EQ(menuAttribute(editMenu.get(), 0, "accel"), "<Control>z");
    EXPECT_EQ(menuAttribute(editMenu.get(), 1, "accel"), "<Shift><Control>z");
    EXPECT_EQ(menuAttribute(editMenu.get(), 0, "label"), L("取り消す"));
    const GObjectPtr<GMenuModel> fileMenu = section(1);
    ASSERT_TRUE(fileMenu);
    EXPECT_EQ(g_menu_model_get_n_items(fileMenu.get()), 9);
    EXPECT_EQ(menuAttribute(fileMenu.get(), 0, "action"), "app.open-html");

    // Formatting acts on the editor window's text, and its key is the editor window's: in
    // the preview the page keeps it.
    const GObjectPtr<GMenuModel> styleMenu = section(4);
    ASSERT_TRUE(styleMenu);
    EXPECT_EQ(menuAttribute(styleMenu.get(), 0, "label"), L("整形"));
    EXPECT_EQ(menuAttribute(styleMenu.get(), 0, "action"), "win.format-css");
    EXPECT_EQ(menuAttribute(styleMenu.get(), 0, "accel"), "<Shift><Control>i");
    // This key is registered for a "win." action, which is looked up on the window that has the
    // focus. Because the editor has the action and the preview has not, the same key does nothing
    // to the style text from the preview.
    EXPECT_EQ(application().get_accels_for_action("win.format-css"),
              std::vector<Glib::ustring>{"<Shift><Control>i"});
    EXPECT_TRUE(editor().has_action("format-css"));
    EXPECT_FALSE(preview().has_action("format-css"));
}

// The menu button of the window's header bar.
Gtk::MenuButton* primaryMenuButton(Gtk::Window& window) {
    Gtk::Widget* titlebar = window.get_titlebar();
    Gtk::MenuButton* found = nullptr;
    if (titlebar) {
        collect(*titlebar, [&](Gtk::Widget& widget) {
            // The extra test on found keeps the first menu button, since the walk goes on after a
            // match. A window without a title bar gives nullptr.
            if (auto* button = dynamic_cast<Gtk::MenuButton*>(&widget); button && !found) {
                found = button;
            }
        });
    }
    return found;
}

// Runs the same checks on both windows.
TEST_F(WindowsTest, BothWindowsHaveAHeaderBarWithTheirTitleAndThePrimaryMenu) {
    for (Gtk::ApplicationWindow* window : {&editor(), &preview()}) {
        Gtk::Widget* titlebar = window->get_titlebar();
        ASSERT_NE(titlebar, nullptr) << window->get_title();
        EXPECT_TRUE(ADW_IS_HEADER_BAR(titlebar->gobj()));
        EXPECT_FALSE(window->get_show_menubar());
        bool showsTitle = false;
        collect(*titlebar, [&](Gtk::Widget& widget) {
            if (auto* label = dynamic_cast<Gtk::Label*>(&widget)) {
                // The title may be shown by any label in the bar. Once one has matched, the flag
                // stays true for the rest of the walk.
                showsTitle = showsTitle || label->get_text() == window->get_title();
            }
        });
        EXPECT_TRUE(showsTitle) << window->get_title();
        Gtk::MenuButton* menu = primaryMenuButton(*window);
        ASSERT_NE(menu, nullptr);
        // Both windows show the same menu object, so a change to the menu appears in both.
        EXPECT_EQ(menu->get_menu_model(), controller().primaryMenu);
        // A primary menu button is the one GTK opens with F10.
        EXPECT_TRUE(menu->get_primary());
        EXPECT_EQ(accessibleNameProblem(*menu, L("メインメニュー")), "");
    }
}

// The whole start-up, which also takes care of hidden windows.
class LaunchedWindowsTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        ASSERT_NE(controller().window, nullptr);
    }
    Gtk::ApplicationWindow& editor() { return *controller().window; }
    Gtk::ApplicationWindow& preview() { return *controller().previewWindow; }
};

TEST_F(LaunchedWindowsTest, HidingMinimizesBothWindowsSoTheTaskListBringsThemBack) {
    application().activate_action("hide");
    // Minimized, not unmapped: still visible to the desktop's task list.
    EXPECT_TRUE(editor().get_visible());
    EXPECT_TRUE(preview().get_visible());
    application().activate_action("show-editor");
    application().activate_action("show-preview");
    EXPECT_TRUE(editor().get_visible());
    EXPECT_TRUE(preview().get_visible());
    // A window that had been closed would have left the application's list, so finding both there
    // shows that hiding kept them.
    const auto windows = application().get_windows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), &editor()), windows.end());
    EXPECT_NE(std::find(windows.begin(), windows.end(), &preview()), windows.end());
}

// Runs the action directly, with the field still focused. The tests that go through the menu,
// where the focus moves away first, come after it.
TEST_F(WindowsTest, EditItemsActOnTheFocusedField) {
    Gtk::Entry& field = *controller().editorViews.selector;
    field.set_text("#menu > li");
    editor().present();
    ASSERT_TRUE(runUntil([&] { return editor().is_active(); }));
    field.grab_focus();
    // In GTK 4 the focus goes to a text widget inside the entry, so the test asks whether the
    // focused widget lies within the field and not whether it is the field.
    ASSERT_TRUE(
        runUntil([&] { return editor().get_focus() && editor().get_focus()->is_ancestor(field); }));
    // Focusing selects the whole text by itself.
    field.select_region(2, 2);
    // The selection was emptied at position 2 first, so the range 0 to 10 must come from the
    // action; "#menu > li" is 10 characters long.
    application().activate_action("select-all");
    int start = 0;
    int end = 0;
    EXPECT_TRUE(field.get_selection_bounds(start, end));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10);
}

// Opens the header bar's primary menu and chooses its item titled `item` as a click and the
// keyboard do: the menu button and then the item take the focus before the item's action runs.
void chooseFromPrimaryMenu(Gtk::Window& window, const std::string& item) {
    // An ASSERT that fails here leaves this function alone, so the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to end the test as well.
    window.present();
    ASSERT_TRUE(runUntil([&] { return window.is_active(); }));
    Gtk::MenuButton* menu = primaryMenuButton(window);
    ASSERT_NE(menu, nullptr);
    gtk_widget_grab_focus(GTK_WIDGET(menu->gobj()));
    menu->popup();
    GtkWidget* button = nullptr;
    ASSERT_TRUE(runUntil([&] {
        // The search starts from nothing at each poll, so a button found in an earlier round is
        // not kept if the menu has changed since.
        button = nullptr;
        collect(*menu, [&](Gtk::Widget& widget) {
            // GTK has no public type macro for its menu item widget, so the type is looked up by
            // its registered name. Once a button is found, the remaining visits return at once.
            if (button ||
                !G_TYPE_CHECK_INSTANCE_TYPE(widget.gobj(), g_type_from_name("GtkModelButton"))) {
                return;
            }
            gchar* text = nullptr;
            // Reading the property gives a copy that has to be freed, on a mismatch too.
            g_object_get(widget.gobj(), "text", &text, nullptr);
            // The title alone is not enough: the item must be mapped, so one in a menu that is not
            // open yet does not count.
            if (text && item == text && gtk_widget_get_mapped(widget.gobj())) {
                button = widget.gobj();
            }
            g_free(text);
        });
        return button != nullptr;
    })) << item;
    gtk_widget_grab_focus(button);
    // Confirms that the focus has really left the earlier widget for the menu. Without this the
    // tests that use the helper would pass even if an action looked at nothing but the current
    // focus.
    ASSERT_TRUE(window.get_focus() && GTK_IS_POPOVER_MENU(gtk_widget_get_ancestor(
                                          window.get_focus()->gobj(), GTK_TYPE_POPOVER_MENU)));
    ASSERT_TRUE(gtk_widget_activate(button)) << item;
}

// By the time the action runs, the menu has the focus. The action must still reach the selector
// field, which had it before.
TEST_F(WindowsTest, EditItemsChosenFromThePrimaryMenuActOnTheFieldFocusedBefore) {
    Gtk::Entry& field = *controller().editorViews.selector;
    field.set_text("#menu > li");
    field.grab_focus();
    ASSERT_TRUE(
        runUntil([&] { return editor().get_focus() && editor().get_focus()->is_ancestor(field); }));
    field.select_region(2, 2);
    ASSERT_NO_FATAL_FAILURE(chooseFromPrimaryMenu(editor(), L("すべて選択")));
    int start = 0;
    int end = 0;
    // The result is polled because the selection need not have been made by the time the menu
    // item's activation returns.
    EXPECT_TRUE(runUntil([&] { return field.get_selection_bounds(start, end); }));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 10);
}

// One typed letter gives the history a single step, and undoing it empties the text. The assertion
// in between shows that the editor was empty before the typing.
TEST_F(WindowsTest, UndoChosenFromThePrimaryMenuUndoesInTheCodeEditor) {
    CSSEditorView& code = *controller().code;
    code.grabFocus();
    ASSERT_TRUE(runUntil([&] { return code.widget().has_focus(); }));
    typeText("q");
    ASSERT_EQ(code.text(), "q");
    ASSERT_NO_FATAL_FAILURE(chooseFromPrimaryMenu(editor(), L("取り消す")));
    EXPECT_TRUE(runUntil([&] { return code.text().empty(); })) << code.text();
}

TEST_F(WindowsTest, SelectAllChosenFromThePrimaryMenuFollowsWithTheRuleLocator) {
    // Loading the text without history leaves nothing from before it to undo.
    controller().replaceCode("a { color: red; }\nb { color: blue; }\n", Undo::discardHistory);
    CSSEditorView& code = *controller().code;
    code.grabFocus();
    ASSERT_TRUE(runUntil([&] { return code.widget().has_focus(); }));
    // The first rule and its line break take 18 characters, so offset 22 is 4 into the second
    // line, at the start of "color" in rule b. The rule locator therefore gives "b" before the
    // whole text is selected.
    code.select(TextRange{22, 0});
    ASSERT_EQ(controller().tabState().selector, "b");

    ASSERT_NO_FATAL_FAILURE(chooseFromPrimaryMenu(editor(), L("すべて選択")));
    // Select-all is done when the selection is as long as the text, 37 characters here. The
    // selector is checked after that, in a wait of its own, because the locator may follow later.
    ASSERT_TRUE(runUntil([&] { return code.selection().length == code.length(); }));
    // A selection across both rules is in no rule.
    EXPECT_TRUE(runUntil([&] { return controller().tabState().selector.empty(); }))
        << controller().tabState().selector;
}

// The about window is found among the toplevels by its type, so the test does not depend on where
// the controller keeps it.
TEST_F(WindowsTest, AboutShowsTheVersionLicenceAndTextAndCountsAsADialogUntilClosed) {
    controller().about();
    GtkWindow* about = nullptr;
    for (Gtk::Window* each : Gtk::Window::list_toplevels()) {
        // Visibility is part of the test so that a window which was closed but still exists is not
        // taken for the one on show.
        if (ADW_IS_ABOUT_WINDOW(each->gobj()) && each->get_visible()) {
            about = each->gobj();
        }
    }
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(controller().isShowingDialog());
    EXPECT_TRUE(gtk_window_get_modal(about));
    AdwAboutWindow* window = ADW_ABOUT_WINDOW(about);
    EXPECT_EQ(std::string(adw_about_window_get_application_name(window)), "Quarnet");
    EXPECT_EQ(std::string(adw_about_window_get_version(window)), config::version);
    EXPECT_EQ(adw_about_window_get_license_type(window), GTK_LICENSE_GPL_3_0);
    EXPECT_EQ(std::string(adw_about_window_get_comments(window)),
              L("プレビュー専用の CSS 編集スタジオ\n元サイトへの保存・公開機能はありません。\nCSS "
                "の下書きはこのコンピュータに自動保存されます。"));
    EXPECT_NE(adw_about_window_get_developers(window), nullptr);
    // Asking again while it is open shows the same window.
    controller().about();
    int shown = 0;
    for (Gtk::Window* each : Gtk::Window::list_toplevels()) {
        // The condition counts as 0 or 1, so the sum is the number of about windows on show.
        shown += ADW_IS_ABOUT_WINDOW(each->gobj()) && each->get_visible();
    }
    EXPECT_EQ(shown, 1);

    gtk_window_close(about);
    // The state is polled, as closing may be finished after the call returns. When it is over,
    // both the general dialog state and the one for this window must be reset.
    EXPECT_TRUE(runUntil([&] { return !controller().isShowingDialog(); }));
    EXPECT_FALSE(controller().isShowingAbout());
}

// Every row of both windows within the window, as placed on a 1024 × 768 screen whose top
// bar leaves a work area 741 pixels high.
TEST_F(WindowsTest, OnA1024By768ScreenBothWindowsShowEveryRow) {
    // The area starts 27 below the top, and 27 + 741 gives the full 768 of the screen.
    const ScreenRect workArea{0, 27, 1024, 741};
    const WindowPlacement placement = windowPlacement(workArea);
    AppDelegate& app = controller();
    // The minimum is worked out from this work area and replaces the editor's size request.
    // Otherwise the request made at start-up, 700 high for the editor, would still limit how low
    // the window can become.
    const WindowSize minimum = editorMinimumSize(workArea);
    editor().set_size_request(minimum.width, minimum.height);
    // The placement gives the size of the content, while a window's default height includes its
    // header bar. windowHeightWithHeader() joins the two and is given the work area too.
    editor().set_default_size(
        placement.editorContent.width,
        windowHeightWithHeader(placement.editorContent.height, headerHeight(editor()), workArea));
    preview().set_default_size(
        placement.previewContent.width,
        windowHeightWithHeader(placement.previewContent.height, headerHeight(preview()), workArea));
    app.updateEditorLayout(ForceLayout::yes);
    ASSERT_TRUE(runUntil([&] {
        return std::abs(editor().get_width() - placement.editorContent.width) <= frame &&
               std::abs(preview().get_width() - placement.previewContent.width) <= frame;
    }));
    // The rest of the test is about the compact layout, so it stops here if the placement led to
    // the wide one.
    ASSERT_TRUE(app.compactEditor);

    // Find and replace float over the code: opening them takes no height.
    app.openSearch(SearchMode::replace);
    for (Gtk::ApplicationWindow* window : {&editor(), &preview()}) {
        // Each window keeps a list of the areas stacked in it, and the loop below checks them one
        // at a time.
        const auto& areas = window == &editor() ? app.editorViews.areas : app.previewViews.areas;
        EXPECT_TRUE(runUntil([&] { return window->get_height() <= workArea.height; }))
            << window->get_title() << " " << window->get_height();
        for (Gtk::Widget* area : areas) {
            if (!area->get_visible()) {
                continue; // a notice while there is none
            }
            graphene_rect_t bounds;
            // The bounds are taken in the window's coordinates, so origin plus height is the
            // distance of the area's lower edge from the top of the window. An area pushed out at
            // the bottom has an edge beyond the window's height.
            ASSERT_TRUE(
                gtk_widget_compute_bounds(area->gobj(), GTK_WIDGET(window->gobj()), &bounds));
            EXPECT_GT(bounds.size.height, 0);
            EXPECT_LE(bounds.origin.y + bounds.size.height, window->get_height())
                << window->get_title() << ": an area ends below the window";
        }
    }
    // The styles pane under the code keeps its rows too: the inspector tabs are inside it.
    graphene_rect_t tabs;
    ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(app.editorViews.propertyTabs->gobj()),
                                          GTK_WIDGET(app.editorViews.stylesPane->gobj()), &tabs));
    // The bounds are floating-point numbers and the pane's height is a whole one; half a pixel
    // absorbs the rounding.
    EXPECT_LE(tabs.origin.y + tabs.size.height, app.editorViews.stylesPane->get_height() + 0.5);
}

// The mark is added when the title is shown and is not stored with it. That is why it survives a
// change of title and disappears without a trace when the edited state ends.
TEST_F(WindowsTest, TheEditedMarkPrefixesTheTitleOnly) {
    controller().setWindowTitle("Quarnet — a.css");
    controller().setDocumentEdited(true);
    EXPECT_EQ(std::string(editor().get_title()), "• Quarnet — a.css");
    EXPECT_EQ(controller().windowTitle(), "Quarnet — a.css");
    controller().setWindowTitle("Quarnet — b.css");
    EXPECT_EQ(std::string(editor().get_title()), "• Quarnet — b.css");
    controller().setDocumentEdited(false);
    EXPECT_EQ(std::string(editor().get_title()), "Quarnet — b.css");
}

TEST_F(WindowsTest, TheCompactLayoutSwitchesOnceEachTimeTheWidthCrosses1100) {
    AppDelegate& app = controller();
    resizeEditor(1200);
    EXPECT_FALSE(app.compactEditor);
    int switches = 0;
    // Counting the signal and not comparing the state also catches a layout that switches back and
    // forth within one resize.
    app.editorViews.editorSplit->property_orientation().signal_changed().connect(
        [&] { ++switches; });

    // Starting wide at 1200, the step to 1000 is the first switch and 900 adds none. The limit
    // itself counts as wide, so 1100 is the second switch, 1300 adds none, and 1099 is the third.
    const struct {
        int width;
        bool compact;
        int switches;
    } steps[] = {
        {1000, true, 1}, {900, true, 1}, {1100, false, 2}, {1300, false, 2}, {1099, true, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.width);
        resizeEditor(step.width);
        EXPECT_EQ(app.compactEditor, step.compact);
        EXPECT_EQ(switches, step.switches);
        // The two orientations are opposite. In the compact layout the pane goes below the code,
        // and its own header and tabs then stand side by side to save height.
        EXPECT_EQ(app.editorViews.editorSplit->get_orientation(),
                  step.compact ? Gtk::Orientation::VERTICAL : Gtk::Orientation::HORIZONTAL);
        EXPECT_EQ(app.editorViews.stylesBody->get_orientation(),
                  step.compact ? Gtk::Orientation::HORIZONTAL : Gtk::Orientation::VERTICAL);
    }
}

// Beside the code the pane has a fixed width of 440. Below it, the height is calculated from the
// content height of the window.
TEST_F(WindowsTest, TheStylesPaneHasItsSizeInBothLayouts) {
    AppDelegate& app = controller();
    resizeEditor(1300);
    EXPECT_TRUE(runUntil([&] { return app.editorViews.stylesPane->get_width() == 440; }))
        << app.editorViews.stylesPane->get_width();
    resizeEditor(1000);
    // Under the code, as tall as the window leaves it.
    EXPECT_TRUE(runUntil([&] {
        // The expected height is calculated again at each poll, because the content height changes
        // while the resize is under way.
        return app.editorViews.stylesPane->get_height() ==
               compactStylesPaneHeight(app.editorContentSize().height);
    })) << app.editorViews.stylesPane->get_height();
    // Header and tabs side by side, the header taking 0.38 of the body less 4.
    Gtk::Widget* header = app.editorViews.stylesBody->get_first_child();
    ASSERT_NE(header, nullptr);
    // Adding 0.5 before the cast rounds to the nearest pixel. A body 1000 wide gives 380.5, cut to
    // 380, and less 4 that is 376.
    const int expected = static_cast<int>(0.38 * app.editorViews.stylesBody->get_width() + 0.5) - 4;
    EXPECT_TRUE(runUntil([&] { return std::abs(header->get_width() - expected) <= frame / 2; }))
        << header->get_width() << " vs " << expected;

    // A low window keeps the code's height and gives the list less.
    editor().set_default_size(1000, 780);
    EXPECT_TRUE(runUntil([&] {
        return app.editorViews.stylesPane->get_height() ==
               compactStylesPaneHeight(app.editorContentSize().height);
    })) << app.editorViews.stylesPane->get_height()
        << " in " << editor().get_height();
    // 220 is the minimum height set on the code's scrolled window, so a lower window must take the
    // missing space from the pane.
    EXPECT_GE(app.editorViews.editorScroll->get_height(), 220);
}

// How many rows of the match list are wholly in view.
int visibleMatchRows(const AppDelegate& app) {
    MatchTable& table = *app.editorViews.matchTable;
    int visible = 0;
    // The loop ends at the first index without a widget, so it covers the rows of the table
    // without needing their number.
    for (std::size_t row = 0; Gtk::Widget* widget = table.rowWidget(row); ++row) {
        double x = 0;
        double y = 0;
        // The row's top is translated into the table's coordinates. In a table 200 high, a row 40
        // high counts at y = 160, where it ends exactly at the edge, but not at 161. A row
        // scrolled partly off the top has a negative y and is left out.
        if (widget->get_mapped() && widget->translate_coordinates(table, 0, 0, x, y) && y >= 0 &&
            y + widget->get_height() <= table.get_height()) {
            ++visible;
        }
    }
    return visible;
}

TEST_F(WindowsTest, TheMatchListShowsFiveRulesAtTheDefaultSizeInBothLayouts) {
    AppDelegate& app = controller();
    // Eight rules are more than the five that must fit, so the result depends on the height of the
    // list and not on how many rows there are.
    for (int rule = 1; rule <= 8; ++rule) {
        app.matched.push_back(
            MatchRecord{.selector = ".reveal .slides section h" + std::to_string(rule),
                        .source = "https://a.test/css/theme/black.css",
                        .context = {"@media screen"},
                        .line = rule * 10});
    }
    // The records were put straight into the controller's list, so the table has to be told to
    // read them again.
    app.reloadMatchTable();
    // The first placement on this display is the compact layout at the window's default size;
    // on a display 2,000 or more wide it is the wide one, 1320 wide.
    int width = 0;
    int height = 0;
    // The default height is kept for the last step, which changes the width alone.
    editor().get_default_size(width, height);
    ASSERT_TRUE(app.compactEditor) << width;
    EXPECT_TRUE(runUntil([&] { return visibleMatchRows(app) >= 5; })) << visibleMatchRows(app);
    // The same on a laptop's 1440 × 875 work area, where the header bar leaves the content
    // a little less than its placement.
    const ScreenRect laptop{0, 25, 1440, 875};
    const int laptopHeight = windowHeightWithHeader(windowPlacement(laptop).editorContent.height,
                                                    headerHeight(editor()), laptop);
    editor().set_default_size(720, laptopHeight);
    // Height and rows are awaited together, since the rows could still be in their places from the
    // previous size.
    EXPECT_TRUE(runUntil([&] {
        return std::abs(editor().get_height() - laptopHeight) <= frame &&
               visibleMatchRows(app) >= 5;
    })) << visibleMatchRows(app)
        << " rows in " << editor().get_height();
    // 1320 is above the limit of 1100, so the layout must change to the wide one before the rows
    // are counted again.
    editor().set_default_size(1320, height);
    ASSERT_TRUE(runUntil(
        [&] { return std::abs(editor().get_width() - 1320) <= frame && !app.compactEditor; }));
    EXPECT_TRUE(runUntil([&] { return visibleMatchRows(app) >= 5; })) << visibleMatchRows(app);
}

// Hiding takes the pane out of the split and does not merely make it invisible. Showing it has to
// put the same pane back with the orientation and height of the compact layout.
TEST_F(WindowsTest, HidingTheStylesPaneAndShowingItRestoresTheCompactArrangement) {
    AppDelegate& app = controller();
    resizeEditor(1000);
    ASSERT_TRUE(app.compactEditor);
    app.toggleStyles();
    EXPECT_FALSE(app.stylesVisible);
    EXPECT_EQ(app.editorViews.editorSplit->get_end_child(), nullptr);
    EXPECT_EQ(std::string(app.editorViews.stylesButton->get_label()), L("スタイル ▸"));
    // The window is 800 high, so a code area of more than 500 shows that it took over the space of
    // the pane.
    EXPECT_TRUE(runUntil(
        [&] { return app.editorViews.editorSplit->get_start_child()->get_height() > 500; }));

    app.toggleStyles();
    EXPECT_TRUE(app.stylesVisible);
    EXPECT_EQ(app.editorViews.editorSplit->get_end_child(), app.editorViews.stylesPane);
    EXPECT_EQ(std::string(app.editorViews.stylesButton->get_label()), L("スタイル ▾"));
    EXPECT_TRUE(app.compactEditor);
    EXPECT_EQ(app.editorViews.editorSplit->get_orientation(), Gtk::Orientation::VERTICAL);
    EXPECT_TRUE(runUntil([&] {
        return app.editorViews.stylesPane->get_height() ==
               compactStylesPaneHeight(app.editorContentSize().height);
    })) << app.editorViews.stylesPane->get_height();
}

TEST_F(WindowsTest, WidthPresetsReplaceTheOneViewWidth) {
    AppDelegate& app = controller();
    // The cast to a reference throws if the holder is of another type, which fails the test before
    // the holder is used.
    auto& holder = dynamic_cast<PreviewHolder&>(*app.previewViews.previewHolder);
    ASSERT_EQ(holder.view(), GTK_WIDGET(app.web));
    // A width of 900 leaves room for the presets 390 and 768 and is too narrow for 1024, so both
    // cases occur below.
    preview().set_default_size(900, 700);
    ASSERT_TRUE(runUntil([&] { return std::abs(preview().get_width() - 900) <= frame; }));
    Gtk::Widget& view = *Glib::wrap(GTK_WIDGET(app.web));

    // The order visits 390, 768, automatic, 1024 and 390 again. Each preset thus follows a
    // different one, and the return to 390 shows that nothing of the wider width remains.
    for (const std::size_t position : {1U, 2U, 0U, 3U, 1U}) {
        SCOPED_TRACE(position);
        holder.setWidth(previewWidthPreset(position));
        EXPECT_EQ(holder.viewWidth(), previewWidthPreset(position));
        // Position 0 has no width. The view then fills the holder, and the bound of 800 makes sure
        // that the holder has itself returned to the window's width.
        if (const std::optional<int> width = previewWidthPreset(position)) {
            EXPECT_TRUE(runUntil([&] { return view.get_width() == *width; })) << view.get_width();
        } else {
            EXPECT_TRUE(runUntil([&] {
                return view.get_width() == holder.get_width() && holder.get_width() > 800;
            })) << view.get_width()
                << " in " << holder.get_width();
        }
        // Centred in the holder, which is at least as wide as the view.
        EXPECT_GE(holder.get_width(), view.get_width());
        double x = 0;
        double y = 0;
        ASSERT_TRUE(view.translate_coordinates(holder, 0, 0, x, y));
        // The space left over is split evenly: a holder of 900 with a view of 390 puts the view at
        // 255. One pixel of tolerance covers an odd remainder.
        EXPECT_NEAR(x, (holder.get_width() - view.get_width()) / 2.0, 1.0);
        EXPECT_EQ(view.get_height(), holder.get_height());
    }
    // 1024 px is wider than the visible area: the pane scrolls.
    holder.setWidth(1024);
    // The holder grows to the full 1024 although the window is about 900 wide, which is what gives
    // the pane something to scroll.
    EXPECT_TRUE(runUntil([&] { return holder.get_width() == 1024; })) << holder.get_width();
}

TEST_F(WindowsTest, WindowSizesAreRememberedUnderTheirAutosaveNames) {
    // The sizes are saved at once, without waiting for a resize, and the expected values are the
    // default sizes set here.
    editor().set_default_size(1234, 876);
    preview().set_default_size(987, 654);
    controller().saveWindowSizes();
    EXPECT_EQ(rememberedWindowSize("Quarnet.editor.v04"), (RememberedSize{1234, 876, false}));
    EXPECT_EQ(rememberedWindowSize("Quarnet.preview"), (RememberedSize{987, 654, false}));
    // A name under which nothing was saved gives no size, not a zero one.
    EXPECT_EQ(rememberedWindowSize("Quarnet.other"), std::nullopt);

    // A controller started now takes the remembered sizes instead of the first placement.
    AppDelegate second(application());
    // The second controller builds its windows without showing them, so the default sizes read
    // below are those that setupWindow() chose.
    second.setupWindow();
    int width = 0;
    int height = 0;
    second.window->get_default_size(width, height);
    EXPECT_EQ(width, 1234);
    EXPECT_EQ(height, 876);
    second.previewWindow->get_default_size(width, height);
    EXPECT_EQ(width, 987);
    EXPECT_EQ(height, 654);
    // The file outlasts this test, so it is removed to keep its sizes from reaching the tests that
    // run later.
    std::filesystem::remove(windowSizesFile());
}

} // namespace
} // namespace quarnet
