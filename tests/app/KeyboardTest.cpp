// Keyboard reach: F6 goes round the areas of each window, and the shortcuts window lists the
// keys of every menu item that has one, under its menu, with the editor's, the tabs' and the
// windows' own keys.

#include "app/CSSEditorView.hpp"
#include "app/model/ShortcutList.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/entry.h>
#include <gtkmm/textview.h>
#include <webkit/webkit.h>

namespace quarnet {
namespace {

using testing::runUntil;

// Nothing has to be prepared before start-up here, so every test of this fixture begins with the
// app already launched.
class KeyboardTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
    }

    // The index of the window's area holding the focus; -1 for none.
    [[nodiscard]] int focusedArea(Gtk::Window& window, const std::vector<Gtk::Widget*>& areas) {
        // The focus is often on an inner widget, such as the text part of an entry, so an area
        // counts when it is the focus widget or one of its ancestors. The first matching area
        // wins, and a window without a focus widget gives -1.
        GtkWidget* focus = gtk_window_get_focus(window.gobj());
        for (std::size_t index = 0; index < areas.size(); ++index) {
            if (focus && (focus == areas[index]->gobj() ||
                          gtk_widget_is_ancestor(focus, areas[index]->gobj()))) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }
};

TEST_F(KeyboardTest, F6GoesRoundTheAreasOfEachWindow) {
    AppDelegate& app = controller();
    Gtk::ApplicationWindow& editor = *app.window;
    const std::vector<Gtk::Widget*>& areas = app.editorViews.areas;
    // Header bar, code, styles, status row.
    ASSERT_EQ(areas.size(), 4u);
    app.showEditor();
    // has_focus() is true only in the active window, so the check on the code below depends on
    // this wait.
    ASSERT_TRUE(runUntil([&] { return editor.is_active(); }));
    app.code->grabFocus();
    ASSERT_EQ(focusedArea(editor, areas), 1);

    std::vector<int> visited;
    // Starting from the code at index 1, four steps visit 2 and 3, wrap to 0 and end at 1 again.
    for (int step = 0; step < 4; ++step) {
        app.focusNextArea(editor, Direction::forward);
        visited.push_back(focusedArea(editor, areas));
    }
    EXPECT_EQ(visited, (std::vector<int>{2, 3, 0, 1}));
    // Coming back to the code's area puts the focus in the code.
    EXPECT_TRUE(app.code->widget().has_focus());
    // One step back from the code, 1 to 0, reaches the header bar.
    app.focusNextArea(editor, Direction::backward);
    EXPECT_EQ(focusedArea(editor, areas), 0);

    // In the preview window the page is an area of its own.
    Gtk::ApplicationWindow& preview = *app.previewWindow;
    app.showPreview();
    ASSERT_TRUE(runUntil([&] { return preview.is_active(); }));
    app.previewViews.address->grab_focus();
    // Only membership of some area matters here; the steps below are checked by widget, not by
    // index.
    ASSERT_GE(focusedArea(preview, app.previewViews.areas), 0);
    // Hidden notices are passed over: from the controls, the hierarchy row, then the page.
    app.focusNextArea(preview, Direction::forward);
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(preview.gobj()));
    // The focus may sit on the picker itself or on a widget inside it, and either counts.
    EXPECT_TRUE(focus && gtk_widget_is_ancestor(
                             focus, GTK_WIDGET(app.previewViews.ancestorPicker->gobj())) ||
                focus == GTK_WIDGET(app.previewViews.ancestorPicker->gobj()));
    app.focusNextArea(preview, Direction::forward);
    EXPECT_TRUE(gtk_widget_has_focus(GTK_WIDGET(app.web)));
}

TEST_F(KeyboardTest, TheShortcutsWindowListsEveryMenuKeyUnderItsMenu) {
    // The lookup needs the "app." prefix, while activate_action further down is called on the
    // application and takes the bare name.
    EXPECT_EQ(application().get_accels_for_action("app.shortcuts"),
              std::vector<Glib::ustring>{"<Control>question"});
    const std::vector<ShortcutGroup> groups = controller().shortcutGroups();
    const auto has = [&](const std::string& group, const std::string& title,
                         const std::string& keys) {
        // Group, title and keys must all match in one entry. Every group with the given title is
        // searched, so a title that occurs twice does not hide the second group.
        return std::any_of(groups.begin(), groups.end(), [&](const ShortcutGroup& each) {
            return each.title == group && std::any_of(each.shortcuts.begin(), each.shortcuts.end(),
                                                      [&](const Shortcut& shortcut) {
                                                          return shortcut.title == title &&
                                                                 shortcut.accelerator == keys;
                                                      });
        });
    };
    EXPECT_TRUE(has(L("ファイル"), L("新規プレビュータブ"), "<Control>t"));
    EXPECT_TRUE(has(L("ファイル"), L("現在のタブを閉じる"), "<Control>w"));
    EXPECT_TRUE(has(L("ウインドウ"), L("CSS エディタを表示"), "<Control>2"));
    // Keys are compared as plain text, so the order of the modifiers counts: "<Control><Shift>z"
    // would not match although it means the same keys.
    EXPECT_TRUE(has(L("編集"), L("やり直す"), "<Shift><Control>z"));
    EXPECT_TRUE(has("Quarnet", L("Quarnet を終了"), "<Control>q"));
    EXPECT_TRUE(has("Quarnet", L("キーボードショートカット"), "<Control>question"));
    EXPECT_TRUE(has(L("コードエディタ"), L("検索"), "<Control>f"));
    EXPECT_TRUE(has(L("移動"), L("ウインドウの次の領域へ"), "F6"));
    // Items without keys are not listed.
    EXPECT_FALSE(has(L("ファイル"), L("CSS を読み込む…"), ""));

    application().activate_action("shortcuts");
    GtkWidget* shown = nullptr;
    // Activating the action returns no window, so the new one is looked for among all toplevels by
    // its type and visibility.
    for (Gtk::Window* each : Gtk::Window::list_toplevels()) {
        if (GTK_IS_SHORTCUTS_WINDOW(each->gobj()) && each->get_visible()) {
            shown = GTK_WIDGET(each->gobj());
        }
    }
    // Stops the test here, because the close call below needs a real window.
    ASSERT_NE(shown, nullptr);
    // Closed so that the window does not stay open after the test.
    gtk_window_close(GTK_WINDOW(shown));
}

// Needs no running app: it checks the generated XML as text first and then lets GTK build a window
// from it.
TEST(ShortcutList, TheDescriptionEscapesTextsAndLeavesEmptyGroupsOut) {
    // The first group has markup characters in its title, its shortcut's title and its keys; the
    // second has no shortcuts.
    const std::string description =
        shortcutsWindowDescription({{"A & B", {{"<less> \"x\"", "<Control>less"}}}, {"empty", {}}});
    EXPECT_NE(description.find("A &amp; B"), std::string::npos);
    EXPECT_NE(description.find("&lt;less&gt; &quot;x&quot;"), std::string::npos);
    // Accelerators contain angle brackets of their own, which the XML parser would take for tags
    // if they were left as they are.
    EXPECT_NE(description.find("&lt;Control&gt;less"), std::string::npos);
    EXPECT_EQ(description.find("empty"), std::string::npos);
    // A length of -1 means the string ends at its null byte. GTK aborts the program on a
    // description it cannot parse, so broken XML ends the whole test run rather than failing one
    // check.
    GtkBuilder* builder = gtk_builder_new_from_string(description.c_str(), -1);
    EXPECT_TRUE(GTK_IS_SHORTCUTS_WINDOW(gtk_builder_get_object(builder, "shortcuts")));
    // GTK keeps its own reference to a toplevel window, so releasing the builder alone would leave
    // the window alive. It is destroyed first, while the builder can still look it up.
    gtk_window_destroy(GTK_WINDOW(gtk_builder_get_object(builder, "shortcuts")));
    g_object_unref(builder);
}

} // namespace
} // namespace quarnet
