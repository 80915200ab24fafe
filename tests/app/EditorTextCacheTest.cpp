// The editor's own copy of its text and the model readings it keeps per text revision: they
// must equal what the buffer holds and what the model reads from it after every kind of
// edit, and the controller's navigator must list what a fresh scan lists.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/TextBufferPositions.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/EditorTestSupport.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>
#include <memory>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// What the buffer itself holds, read the slow way.
std::string bufferContents(CSSEditorView& editor) {
    return bufferText(GTK_TEXT_BUFFER(editor.buffer()));
}

// Compares what the editor keeps between edits with models built anew from the buffer's contents.
// A cached value that an edit failed to update shows up as a difference here.
void expectReadingsMatchTheBuffer(CSSEditorView& editor) {
    const std::string raw = bufferContents(editor);
    const std::u16string raw16 = toUtf16(raw);
    // This one stops the function, because the readings below are taken from this text and their
    // failures would say nothing new if it were already wrong.
    ASSERT_EQ(editor.text16(), raw16);
    EXPECT_EQ(editor.text(), raw);
    EXPECT_EQ(editor.length(), static_cast<std::int64_t>(raw16.size()));
    EXPECT_EQ(editor.ruleTable().rules(editor.text16()), CSSDocument(raw16).allRules());
    const CSSInspector inspector(raw16);
    EXPECT_EQ(editor.isComplete(), inspector.isComplete());
    EXPECT_EQ(editor.braceError(), CSSDocument(raw16).braceError());
    EXPECT_EQ(editor.braceIssue(), CSSBraceEditing::issue(raw16));
    // The caret in UTF-16 units, as the model would place it on the buffer's own text.
    GtkTextIter insert;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
    gtk_text_buffer_get_iter_at_mark(buffer, &insert, gtk_text_buffer_get_insert(buffer));
    // The buffer's mark knows its offset in code points, so it is converted against the text just
    // read from the buffer and not against the editor's own copy, which is what is being checked.
    const std::int64_t caret = utf16OffsetOf(std::u16string_view(raw16), insert);
    EXPECT_EQ(editor.selection().location, caret);
    EXPECT_EQ(editor.ruleAt(editor.selection()), inspector.rule(editor.selection()));
}

// Uses the editor view alone, without the controller, inside a real window so that focus,
// clipboard and input method work as they do in the application.
class EditorTextCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(600, 400);
        auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        window->set_child(*scroll);
        scroll->set_child(editor.widget());
        window->present();
        // Focus can be taken only by a widget that already sits in a window, so this comes after
        // the widget has been put in place.
        editor.grabFocus();
    }

    // GTK keeps its own reference to a toplevel window until it is destroyed, so releasing the
    // pointer alone would not close it.
    void TearDown() override { window->destroy(); }

    GtkTextBuffer* buffer() const { return GTK_TEXT_BUFFER(editor.buffer()); }

    // Members are destroyed in reverse order, so the window declared after the editor goes first.
    CSSEditorView editor;
    std::unique_ptr<Gtk::Window> window;
};

// One step of the session. The name labels failures through SCOPED_TRACE, and apply must really
// change the text, because the loop expects a new revision after each step.
struct Edit {
    const char* name;
    std::function<void(CSSEditorView&)> apply;
};

// One long session over text with characters beyond the Basic Multilingual Plane, through
// every path that changes a buffer: typing (with brace pairing), typing over a selection,
// paste, program edits, deletions across surrogate pairs, undo and redo, whole-text
// replacement and a new document.
TEST_F(EditorTextCacheTest, CopyAndReadingsFollowEveryKindOfEdit) {
    // Inserts straight into the buffer, without the input method or a user action. The position is
    // converted with the editor's own text copy, so a stale copy would also misplace the next
    // edit.
    const auto programInsert = [](CSSEditorView& view, std::int64_t at, const char* text) {
        GtkTextBuffer* target = GTK_TEXT_BUFFER(view.buffer());
        GtkTextIter iter = iterAtUtf16(target, view.text16(), at);
        gtk_text_buffer_insert(target, &iter, text, -1);
    };
    const auto programDelete = [](CSSEditorView& view, TextRange range) {
        GtkTextBuffer* target = GTK_TEXT_BUFFER(view.buffer());
        GtkTextIter start = iterAtUtf16(target, view.text16(), range.location);
        GtkTextIter end = iterAtUtf16(target, view.text16(), range.end());
        gtk_text_buffer_delete(target, &start, &end);
    };
    // The order matters: each step works on the text left by the one before, and the fixed offsets
    // below fit only this sequence.
    const std::vector<Edit> edits = {
        {"NewDocument",
         [](CSSEditorView& view) {
             view.setText("/* 😀 */\n.a { color: red; }\n@media print { .b { margin: 0; } }\n");
         }},
        {"TypeAfterTheEmoji",
         [](CSSEditorView& view) {
             // The emoji occupies units 3 and 4, so 5 is the place right behind it, while the
             // buffer calls the same place offset 4.
             view.select(TextRange{5, 0});
             testing::typeText(view, "x");
         }},
        {"TypeABraceThatPairs",
         [](CSSEditorView& view) {
             view.select(TextRange{view.length(), 0});
             testing::typeText(view, ".c ");
             testing::typeText(view, "{");
         }},
        {"TypeOverASelection",
         [](CSSEditorView& view) {
             // After the typed "x" the selector's "a" is at 11, so the three units are "a {".
             // Replacing them leaves that rule's closing brace without an opening one, and the
             // brace readings get something to report.
             view.select(TextRange{11, 3});
             testing::typeText(view, "😀");
         }},
        {"ProgramInsertWithPairs", [&](CSSEditorView& view) { programInsert(view, 3, "𝄞日本😀"); }},
        {"DeleteAcrossSurrogatePairs",
         [&](CSSEditorView& view) {
             // The range covers the space at 2, "𝄞" at 3 and 4, "日" at 5 and "本" at 6, and ends at
             // 8, between the two halves of the next emoji. An iterator cannot stand there, so the
             // copy must agree with whatever whole characters the buffer removed.
             programDelete(view, TextRange{2, 6});
         }},
        {"Paste",
         [](CSSEditorView& view) {
             GtkWidget* widget = GTK_WIDGET(view.sourceView());
             gdk_clipboard_set_text(gtk_widget_get_clipboard(widget), ".pasted { 😀: 1 }");
             view.select(TextRange{0, 0});
             const std::u16string before = view.text16();
             gtk_widget_activate_action(widget, "clipboard.paste", nullptr);
             // The clipboard delivers its text asynchronously. Without the wait the loop would
             // check the readings before the paste had arrived.
             ASSERT_TRUE(runUntil([&] { return view.text16() != before; }));
         }},
        {"Undo", [](CSSEditorView& view) { view.undo(); }},
        {"UndoAgain", [](CSSEditorView& view) { view.undo(); }},
        {"Redo", [](CSSEditorView& view) { view.redo(); }},
        {"ReplaceAllUndoable",
         [](CSSEditorView& view) { view.replaceAllUndoable("@media x { .d { a: b } }\n😀"); }},
        {"UndoTheReplacement", [](CSSEditorView& view) { view.undo(); }},
        {"IncompleteText", [&](CSSEditorView& view) { programInsert(view, 0, ".open { "); }},
        {"EmptyDocument", [](CSSEditorView& view) { view.setText(""); }},
    };
    std::uint64_t revision = editor.revision();
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.apply(editor);
        // Revisions are compared for difference and not for order; undo also has to give a new
        // one, even though it brings back an earlier text.
        EXPECT_NE(editor.revision(), revision);
        revision = editor.revision();
        expectReadingsMatchTheBuffer(editor);
    }
}

TEST_F(EditorTextCacheTest, RuleAtEqualsTheModelAtEveryPosition) {
    // The braces inside the comment and the string must not open or close a rule. The nested
    // at-rules and the adjacent ".a{}.c" test positions where one range ends and another begins.
    const std::string text = "/* {😀} */ .a { color: red; }\n"
                             "@media (min-width: 1px) { .a { x: 1 } @supports (y: z) { .b {} } }\n"
                             ".a{}.c { content: \"}\" }\n";
    editor.setText(text);
    const std::u16string text16 = toUtf16(text);
    const CSSInspector inspector(text16);
    const auto size = static_cast<std::int64_t>(text16.size());
    // The end of the text is included, since a caret can stand there. The positions also include
    // the one between the two halves of the emoji.
    for (std::int64_t location = 0; location <= size; ++location) {
        for (const std::int64_t length : {std::int64_t(0), std::int64_t(3)}) {
            // The length is cut so that the range stays inside the text: two units before the end,
            // 3 becomes 2.
            const TextRange range{location, std::min(length, size - location)};
            ASSERT_EQ(editor.ruleAt(range), inspector.rule(range)) << location << "+" << length;
        }
    }
    // An incomplete text has no rule anywhere.
    editor.setText(".a { color: red; } .b { \"");
    EXPECT_FALSE(editor.isComplete());
    // Position 5 lies in ".a", which is complete in itself, but the unclosed string and brace
    // after it make the whole text incomplete, so no rule is given.
    EXPECT_EQ(editor.ruleAt(TextRange{5, 0}), std::nullopt);
}

TEST_F(EditorTextCacheTest, RevisionsAreDistinctAcrossEditorsAndStableWithoutEdits) {
    CSSEditorView other;
    // Both editors are empty here, so the revision identifies an editor's state and not merely its
    // content.
    EXPECT_NE(other.revision(), editor.revision());
    editor.setText(".a {}");
    const std::uint64_t revision = editor.revision();
    const CSSRuleTable* rules = &editor.ruleTable();
    // Selecting and reading must not count as edits. The selection also prepares the typing below:
    // it covers the space in ".a {}".
    editor.select(TextRange{2, 1});
    static_cast<void>(editor.text());
    EXPECT_EQ(editor.revision(), revision);
    EXPECT_EQ(editor.ruleRevision(), revision);
    EXPECT_EQ(editor.ruleChangeSince(revision), RuleTableChange{}) << "nothing was read again";

    other.setText(".a {}");
    EXPECT_NE(other.revision(), editor.revision());
    // The "x" replaces the selected space and makes ".ax{}". The text still has one rule, and that
    // rule has to be read again.
    testing::typeText(editor, "x");
    EXPECT_NE(editor.revision(), revision);
    EXPECT_EQ(&editor.ruleTable(), rules) << "the reading is kept up to date, not made anew";
    EXPECT_EQ(editor.ruleChangeSince(revision), (RuleTableChange{0, 1, 1}));
    // A revision that this editor never had cannot be a starting point, so the answer is empty
    // instead of a wrong difference.
    EXPECT_EQ(other.ruleChangeSince(revision), std::nullopt) << "a revision of another editor";
}

// The navigator keeps the titles of rules that did not change and retitles the others,
// whatever the edits did to the list.
class EditorNavigatorTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        ASSERT_NE(controller().code, nullptr);
    }

    // Collects the titles in list order, the heading at index 0 included, so one comparison covers
    // number, order and wording.
    std::vector<std::string> titles() const {
        std::vector<std::string> shown;
        for (std::size_t index = 0; index < controller().editorViews.navigator->size(); ++index) {
            shown.push_back(controller().editorViews.navigator->itemTitle(index));
        }
        return shown;
    }

    // Replaces a UTF-16 range as one user action and refreshes the navigator at once. Both ends
    // are converted before the buffer changes, since the offsets refer to the text as it was.
    void replaceText(std::int64_t at, std::int64_t length, const char* text) {
        CSSEditorView& editor = *controller().code;
        GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
        GtkTextIter start = iterAtUtf16(buffer, editor.text16(), at);
        GtkTextIter end = iterAtUtf16(buffer, editor.text16(), at + length);
        gtk_text_buffer_begin_user_action(buffer);
        gtk_text_buffer_delete(buffer, &start, &end);
        // Deleting resets both iterators to the place where the text was, so start can be used
        // again for the insertion.
        gtk_text_buffer_insert(buffer, &start, text, -1);
        gtk_text_buffer_end_user_action(buffer);
        controller().refreshNavigator();
    }
};

TEST_F(EditorNavigatorTest, TitlesFollowEditsOfSelectorsAndOfTheList) {
    const std::string heading = L("セレクタ一覧");
    controller().replaceCode(".a { x: 1 }\n.b { x: 2 }\n@media print { .c {} }\n",
                             Undo::discardHistory);
    controller().refreshNavigator();
    EXPECT_EQ(titles(),
              (std::vector<std::string>{heading, "[1] .a", "[2] .b", "[3] @media print › .c"}));

    replaceText(8, 1, "22"); // in a body: nothing to retitle
    EXPECT_EQ(titles(),
              (std::vector<std::string>{heading, "[1] .a", "[2] .b", "[3] @media print › .c"}));
    replaceText(13, 2, ".bee"); // a selector
    EXPECT_EQ(titles(),
              (std::vector<std::string>{heading, "[1] .a", "[2] .bee", "[3] @media print › .c"}));
    replaceText(0, 0, ".new {}\n"); // a rule in front renumbers the rest
    EXPECT_EQ(titles(), (std::vector<std::string>{heading, "[1] .new", "[2] .a", "[3] .bee",
                                                  "[4] @media print › .c"}));
    replaceText(0, 8, ""); // and away again
    EXPECT_EQ(titles(),
              (std::vector<std::string>{heading, "[1] .a", "[2] .bee", "[3] @media print › .c"}));
    // The first line takes 13 characters and ".bee { x: 2 }" with its line break 14, so "@media
    // print" starts at 27. The selector is untouched, but its title contains the context and must
    // change.
    replaceText(27, 12, "@media screen"); // a context
    EXPECT_EQ(titles(),
              (std::vector<std::string>{heading, "[1] .a", "[2] .bee", "[3] @media screen › .c"}));
    // Without rules the heading remains as the one item.
    controller().replaceCode("", Undo::discardHistory);
    controller().refreshNavigator();
    EXPECT_EQ(titles(), (std::vector<std::string>{heading}));
}

} // namespace
} // namespace quarnet
