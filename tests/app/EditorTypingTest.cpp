// Typing in the code editor view, through its input method as key presses do: pairs of
// parentheses, brackets and quotes with typing over their closers, and Ctrl+/ toggling a
// comment. Each is one undo step.

#include "app/CSSEditorView.hpp"
#include "app/CommentShortcut.hpp"
#include "css/Utf16.hpp"
#include "platform/GObjectPtr.hpp"
#include "tests/app/EditorTestSupport.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>
#include <gtksourceview/gtksource.h>
#include <memory>
#include <string>

namespace quarnet {
namespace {

using testing::typeText;

// "‸" marks the caret in the texts of these tests.
struct Marked {
    // The text without its mark, and the caret as a UTF-16 offset into it.
    std::string text;
    std::int64_t caret;
};

// The text must contain the mark, as erase() throws when find() finds nothing. The mark is a
// single UTF-16 unit, so removing it leaves its index as the caret: "a‸b" becomes "ab" with the
// caret at 1.
Marked unmark(const std::string& marked) {
    const std::u16string units = toUtf16(marked);
    const std::size_t caret = units.find(u'‸');
    std::u16string text = units;
    text.erase(caret, 1);
    return {toUtf8(text), static_cast<std::int64_t>(caret)};
}

class EditorTypingTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(600, 400);
        scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        window->set_child(*scroll);
        scroll->set_child(editor.widget());
        window->present();
        editor.signalTextChanged().connect([this] { ++textChanges; });
    }

    void TearDown() override {
        // Takes the editor's widget out of the window before the window is destroyed, since the
        // editor outlives this call.
        scroll->unset_child();
        window->destroy();
    }

    void start(const std::string& marked) {
        const Marked parts = unmark(marked);
        editor.setText(parts.text);
        // Clearing the history makes the starting text the last state undo can reach, so tests can
        // count steps exactly.
        editor.clearUndoHistory();
        editor.select(TextRange{parts.caret, 0});
        // Reset last, because putting the text in may already have been counted as a change.
        textChanges = 0;
    }

    // Writes the mark at the start of the selection. The length of a selection does not show, so a
    // test that cares about it has to check it separately.
    std::string shown() const {
        std::u16string text = toUtf16(editor.text());
        text.insert(static_cast<std::size_t>(editor.selection().location), u"‸");
        return toUtf8(text);
    }

    CSSEditorView editor;
    std::unique_ptr<Gtk::Window> window;
    // A managed widget belongs to its parent; this pointer is kept for TearDown() only.
    Gtk::ScrolledWindow* scroll = nullptr;
    int textChanges = 0;
};

TEST_F(EditorTypingTest, ParenthesesBracketsAndQuotesArePairedAndTypedOver) {
    start("a { background: url‸ }");
    typeText(editor, "(");
    EXPECT_EQ(shown(), "a { background: url(‸) }");
    typeText(editor, "'");
    EXPECT_EQ(shown(), "a { background: url('‸') }");
    typeText(editor, "x");
    typeText(editor, "'");
    EXPECT_EQ(shown(), "a { background: url('x'‸) }");
    typeText(editor, ")");
    EXPECT_EQ(shown(), "a { background: url('x')‸ }");
    // Each pair was one step; the typed-over closers changed nothing.
    editor.undo();
    // Five keys were typed, but the history holds three steps: the first undo removes the "x", the
    // next the pair of quotes and the last the parentheses.
    EXPECT_EQ(editor.text(), "a { background: url('') }");
    editor.undo();
    EXPECT_EQ(editor.text(), "a { background: url() }");
    editor.undo();
    EXPECT_EQ(editor.text(), "a { background: url }");
}

// A rule typed the way everyone types it, its closing brace included, ends with one brace.
TEST_F(EditorTypingTest, ATypedClosingBraceNeverDoubles) {
    // One key at a time, as the user types.
    const auto typeKeys = [&](const std::string& keys) {
        for (const char key : keys) {
            // The input method's signal takes a null-terminated string, so each key becomes one of
            // its own. This works byte by byte and therefore suits ASCII keys.
            const char typed[] = {key, 0};
            typeText(editor, typed);
        }
    };
    start("‸");
    typeKeys("a {");
    ASSERT_EQ(shown(), "a {\n  ‸\n}");
    typeKeys(" color: red; }");
    // The typed "}" moves the caret past the brace that was already waiting below and drops the
    // space left after "red;".
    EXPECT_EQ(shown(), "a {\n   color: red;\n}‸");
    // Where no brace waits, a brace is typed.
    typeKeys("}");
    EXPECT_EQ(shown(), "a {\n   color: red;\n}}‸");
    editor.undo();
    editor.undo();
    // The first undo removes the extra brace, the second brings back both the trailing space and
    // the caret's place before the waiting brace.
    EXPECT_EQ(shown(), "a {\n   color: red; ‸\n}") << "typing over was one step";
}

// Return as the view types it: the line break, then the view's indenter.
TEST_F(EditorTypingTest, ReturnKeepsTheIndentationAndGoesDeeperAfterABrace) {
    GtkSourceView* view = editor.sourceView();
    EXPECT_TRUE(gtk_source_view_get_auto_indent(view));
    GtkSourceIndenter* indenter = gtk_source_view_get_indenter(view);
    ASSERT_NE(indenter, nullptr);
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    // Does by hand what the view does on Return: it inserts the break, asks the indenter whether
    // the key triggers it, and lets it indent from the caret, which now stands on the new line.
    const auto pressReturn = [&] {
        gtk_text_buffer_insert_at_cursor(buffer, "\n", 1);
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_mark(buffer, &at, gtk_text_buffer_get_insert(buffer));
        ASSERT_TRUE(gtk_source_indenter_is_trigger(indenter, view, &at, GdkModifierType(0),
                                                   GDK_KEY_Return));
        gtk_source_indenter_indent(indenter, view, &at);
    };
    start("a {\n    b: c;‸\n}");
    pressReturn();
    EXPECT_EQ(shown(), "a {\n    b: c;\n    ‸\n}");
    start("@media x {‸\n}\nb {\n    c: d;\n}");
    pressReturn();
    // The line itself has no indentation to copy. The four spaces come from the other rule in the
    // text, where a text without indentation gets two.
    EXPECT_EQ(shown(), "@media x {\n    ‸\n}\nb {\n    c: d;\n}") << "the text's own unit";
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(buffer, &at);
    // Shift+Return is left alone, so the user can break a line without indentation being added.
    EXPECT_FALSE(
        gtk_source_indenter_is_trigger(indenter, view, &at, GDK_SHIFT_MASK, GDK_KEY_Return));
}

TEST_F(EditorTypingTest, NothingIsPairedInCommentsOrStrings) {
    start("/* it‸ */");
    typeText(editor, "'");
    EXPECT_EQ(shown(), "/* it'‸ */");
    start("a { content: \"‸\" }");
    typeText(editor, "(");
    EXPECT_EQ(shown(), "a { content: \"(‸\" }");
}

TEST_F(EditorTypingTest, PasteIsNeverPaired) {
    start("a { b: ‸ }");
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
    // This inserts into the buffer without an input method commit, so the "(" must stay single
    // even though the same character would be paired when typed.
    gtk_text_buffer_insert_interactive_at_cursor(buffer, "(", 1, TRUE);
    EXPECT_EQ(shown(), "a { b: (‸ }");
}

// The shortcut's own action, as the key press reaches it: in the capture phase of the view,
// before GtkTextView's Ctrl+/ (select all).
GtkShortcut* commentShortcutOf(GtkWidget* view) {
    // Built only for comparison: triggers are matched by key and modifiers, not by identity.
    const auto trigger = GObjectPtr<GtkShortcutTrigger>::adopt(
        gtk_keyval_trigger_new(GDK_KEY_slash, GDK_CONTROL_MASK));
    const auto controllers = GObjectPtr<GListModel>::adopt(gtk_widget_observe_controllers(view));
    for (guint index = 0; index < g_list_model_get_n_items(controllers.get()); ++index) {
        // Both the list model and each item taken from it come with a reference of their own, so
        // they are adopted and released at the end of their scope.
        const auto controller =
            GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(controllers.get(), index)));
        if (!GTK_IS_SHORTCUT_CONTROLLER(controller.get()) ||
            gtk_event_controller_get_propagation_phase(GTK_EVENT_CONTROLLER(controller.get())) !=
                GTK_PHASE_CAPTURE) {
            continue;
        }
        // A shortcut controller is itself a list model of its shortcuts, so the cast gives access
        // to them.
        GListModel* shortcuts = G_LIST_MODEL(controller.get());
        for (guint entry = 0; entry < g_list_model_get_n_items(shortcuts); ++entry) {
            const auto shortcut = GObjectPtr<GtkShortcut>::adopt(
                GTK_SHORTCUT(g_list_model_get_item(shortcuts, entry)));
            if (gtk_shortcut_trigger_equal(gtk_shortcut_get_trigger(shortcut.get()),
                                           trigger.get())) {
                return shortcut.get(); // the controller keeps it
            }
        }
    }
    return nullptr;
}

TEST_F(EditorTypingTest, ControlSlashTogglesTheDeclarationsCommentInOneStep) {
    start("a {\r\n  col‸or: red;\r\n}");
    GtkWidget* view = GTK_WIDGET(editor.sourceView());
    GtkShortcut* shortcut = commentShortcutOf(view);
    ASSERT_NE(shortcut, nullptr);
    // Activates the action directly, because key events cannot be synthesised. The result says
    // whether the action handled the key.
    ASSERT_TRUE(gtk_shortcut_action_activate(gtk_shortcut_get_action(shortcut),
                                             GTK_SHORTCUT_ACTION_EXCLUSIVE, view, nullptr));
    EXPECT_EQ(shown(), "a {\r\n  /* col‸or: red; */\r\n}");
    // The opening and the closing comment marks go in at two places, yet listeners hear of one
    // change.
    EXPECT_EQ(textChanges, 1);
    EXPECT_EQ(editor.selection().length, 0) << "the shortcut selected nothing";

    EXPECT_TRUE(editor.commentShortcut().toggle());
    EXPECT_EQ(shown(), "a {\r\n  col‸or: red;\r\n}");
    // Toggling back was an edit of its own, so the first undo restores the comment and the second
    // the original text. The "\r\n" line ends survive both ways.
    editor.undo();
    EXPECT_EQ(editor.text(), "a {\r\n  /* color: red; */\r\n}");
    editor.undo();
    EXPECT_EQ(editor.text(), "a {\r\n  color: red;\r\n}");
    EXPECT_FALSE(editor.canUndo());
}

} // namespace
} // namespace quarnet
