// The code editor view on its own, in a real window: brace pairing through the typed path,
// one notification per action, undo history and UTF-16 positions.

#include "app/CSSEditorView.hpp"
#include "css/Utf16.hpp"
#include "tests/app/EditorTestSupport.hpp"
#include "tests/support/MainLoop.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>
#include <gtksourceview/gtksource.h>
#include <memory>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runFor;
using testing::runUntil;
using testing::typeText;

// Puts a CSSEditorView inside a scrolled window that is presented, so tests drive laid-out widgets
// through the main loop. The two signal handlers count notifications and log their order, and
// start() zeroes those records so that a test sees just what its own actions cause.
class EditorViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<Gtk::Window>();
        window->set_default_size(600, 400);
        scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
        window->set_child(*scroll);
        scroll->set_child(editor.widget());
        window->present();
        editor.signalTextChanged().connect([this] {
            ++textChanges;
            events.push_back("text");
        });
        editor.signalSelectionChanged().connect([this] {
            ++selectionChanges;
            events.push_back("selection");
        });
    }

    void TearDown() override {
        // The view is detached before the window is destroyed. `editor` is declared ahead of
        // `window`, so it is destroyed after it and must not be left inside a dead widget tree.
        scroll->unset_child();
        window->destroy();
    }

    // Puts text in the editor as a fresh document with the caret at `caret` (UTF-16).
    void start(const std::string& text, std::int64_t caret) {
        // Loading also drops the undo history, which tests rely on when they expect canUndo() to
        // be false after undoing their own steps. The caret can be set only afterwards, because
        // its offset refers to the new text.
        editor.setText(text);
        editor.select(TextRange{caret, 0});
        // The records are reset last, since the load and the caret move above may report changes
        // themselves.
        textChanges = 0;
        selectionChanges = 0;
        events.clear();
    }

    CSSEditorView editor;
    std::unique_ptr<Gtk::Window> window;
    Gtk::ScrolledWindow* scroll = nullptr;
    int textChanges = 0;
    int selectionChanges = 0;
    // Notifications in the order they came.
    std::vector<std::string> events;
};

// One row of the pairing table: the text and caret before "{" is typed, and the text and caret
// expected after it. A caret of -1 is resolved in the test body, so rows needn't count units by
// hand.
struct TypedBrace {
    const char* name;
    std::string before;
    std::int64_t caret; // -1: at the end
    std::string after;
    std::int64_t caretAfter; // -1: directly after the typed "{"
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of a dump of the struct's bytes.
void PrintTo(const TypedBrace& testCase, std::ostream* out) {
    *out << testCase.name;
}

class TypedBraceTest : public EditorViewTest, public ::testing::WithParamInterface<TypedBrace> {};

TEST_P(TypedBraceTest, TypedBraceGivesTheExpectedTextAndCaretInOneUndoStep) {
    const TypedBrace& example = GetParam();
    // Measured in UTF-16 units, not bytes: "span.marker " gives 12, and the emoji row also gives
    // 12 although it is longer in UTF-8.
    const std::int64_t caret = example.caret >= 0 ? example.caret : utf16Length(example.before);
    start(example.before, caret);

    typeText(editor, "{");

    EXPECT_EQ(editor.text(), example.after);
    const std::int64_t expectedCaret = example.caretAfter >= 0 ? example.caretAfter : caret + 1;
    EXPECT_EQ(editor.selection(), (TextRange{expectedCaret, 0}));
    // Pairing adds a line break, indentation and a closer, yet listeners must hear of a single
    // change.
    EXPECT_EQ(textChanges, 1);
    // One undo has to remove the typed brace together with what pairing added. If the two were
    // separate steps, the text would still hold a "{" here, or canUndo() would stay true.
    editor.undo();
    EXPECT_EQ(editor.text(), example.before);
    EXPECT_FALSE(editor.canUndo());
}

// Expected carets can be checked by adding up units. In the nested row the first line takes 16 and
// "  .card " 8, then "{", the line break and four spaces add 6, giving 30. The CRLF row starts at
// 10 and adds 5, because its line break counts as two. In the nested rows the outer block stays
// unclosed: a typed brace supplies its own closer and no more.
INSTANTIATE_TEST_SUITE_P(
    EditorView, TypedBraceTest,
    ::testing::Values(
        TypedBrace{"AtEndOfText", "span.marker ", -1, "span.marker {\n  \n}", 16},
        TypedBrace{"IntoEmptyText", "", -1, "{\n  \n}", 4},
        TypedBrace{"NestedLineKeepsIndentation", "@media screen {\n  .card ", -1,
                   "@media screen {\n  .card {\n    \n  }", 30},
        TypedBrace{"ReusesALoneCloser", ".card }", 6, ".card {\n  \n}", 10},
        TypedBrace{"TabIndentedLine", "@media screen {\n\t.card ", -1,
                   "@media screen {\n\t.card {\n\t\t\n\t}", 27},
        TypedBrace{"LastLineOfCRLFTextUsesCRLF", ".a {}\r\n.b ", -1, ".a {}\r\n.b {\r\n  \r\n}",
                   15},
        // The emoji is one code point but two UTF-16 units: the caret lands at 16, not 15.
        TypedBrace{"AfterSurrogatePair", "/* 😀 */ .b ", -1, "/* 😀 */ .b {\n  \n}", 16},
        TypedBrace{"InsideComment", "/* example ", -1, "/* example {", -1},
        TypedBrace{"InsideString", ".card { content: \"", -1, ".card { content: \"{", -1},
        TypedBrace{"TextFollowsOnTheLine", ".card color", 6, ".card {color", -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorViewTest, TypingOverASelectionInsertsASingleBrace) {
    start("span.marker xy", 0);
    // The range is a location and a length, so this covers "xy". Once they are replaced the brace
    // stands at the end of the text, just where the AtEndOfText row does get a pair; the selection
    // is what makes the difference.
    editor.select(TextRange{12, 2});
    textChanges = 0;

    typeText(editor, "{");

    EXPECT_EQ(editor.text(), "span.marker {");
    EXPECT_EQ(editor.selection(), (TextRange{13, 0}));
    // GTK splits typing over a longer selection into two user actions; it is still one edit.
    EXPECT_EQ(textChanges, 1);
}

TEST_F(EditorViewTest, PastedBraceIsNotPaired) {
    start("span.marker ", 12);
    GtkWidget* view = GTK_WIDGET(editor.sourceView());
    gdk_clipboard_set_text(gtk_widget_get_clipboard(view), "{");

    // The paste reads the clipboard asynchronously, so the text hasn't necessarily changed when
    // this returns. The wait below ends at the first change, and the comparison then shows whether
    // a closer came along.
    gtk_widget_activate_action(view, "clipboard.paste", nullptr);

    ASSERT_TRUE(runUntil([&] { return editor.text() != "span.marker "; }));
    EXPECT_EQ(editor.text(), "span.marker {");
}

TEST_F(EditorViewTest, BraceThatEndsACompositionIsNotPairedButTheNextOneIs) {
    start("a ", 2);
    GtkIMContext* input = editor.inputMethod();
    ASSERT_NE(input, nullptr);

    // The preedit signals are emitted on the input context directly, which stands in for a real
    // input method. A brace typed straight after preedit-end counts as the composition's result
    // and stays single.
    g_signal_emit_by_name(input, "preedit-start");
    EXPECT_TRUE(editor.isComposing());
    g_signal_emit_by_name(input, "preedit-end");
    typeText(editor, "{");
    EXPECT_EQ(editor.text(), "a {");

    // No composition precedes this brace, so it must be paired again: the exemption may not leak
    // into the next document.
    editor.setText("b ");
    editor.select(TextRange{2, 0});
    typeText(editor, "{");
    EXPECT_EQ(editor.text(), "b {\n  \n}");
}

TEST_F(EditorViewTest, ProgramInsertionOfABraceIsNotPaired) {
    start("a ", 2);
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
    // The insertion is wrapped in a user action as typing would be, so a user action alone must
    // not trigger pairing. The same brace sent through typeText after "b " is paired in the test
    // above.
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert_at_cursor(buffer, "{", -1);
    gtk_text_buffer_end_user_action(buffer);
    EXPECT_EQ(editor.text(), "a {");
}

TEST_F(EditorViewTest, EachActionReportsTheTextOnceAndTheMovedCaretAfterIt) {
    start(".a {}", 5);
    // A reference, so clearing `order` clears the log that the signal handlers append to.
    auto& order = events;

    typeText(editor, "x");
    EXPECT_EQ(order, (std::vector<std::string>{"text", "selection"}));

    order.clear();
    editor.replaceAllUndoable(".b { color: red; }");
    EXPECT_EQ(order, (std::vector<std::string>{"text", "selection"}));

    order.clear();
    editor.undo();
    // For undo the number of selection reports is left open. What is fixed is that the text comes
    // first and is reported once, so a listener never handles the caret of a text it hasn't heard
    // about.
    EXPECT_EQ(order.front(), "text");
    EXPECT_EQ(std::count(order.begin(), order.end(), "text"), 1);
    EXPECT_EQ(editor.text(), ".a {}x");

    order.clear();
    editor.select(TextRange{1, 1});
    EXPECT_EQ(order, (std::vector<std::string>{"selection"}));
}

TEST_F(EditorViewTest, UndoableReplacementRestoresTheWholeTextAndANewDocumentHasNoHistory) {
    start(".a { color: red; }\n.b {}", 0);
    // Gives the history a typed step ahead of the replacement. The undo below must stop at the
    // text with the "x", which shows that the two were not merged.
    typeText(editor, "x");
    editor.replaceAllUndoable(".c {}");
    ASSERT_TRUE(editor.canUndo());

    editor.undo();
    EXPECT_EQ(editor.text(), "x.a { color: red; }\n.b {}");
    editor.redo();
    EXPECT_EQ(editor.text(), ".c {}");

    editor.setText(".d {}");
    EXPECT_FALSE(editor.canUndo());
    // A new step is needed here because setText has just emptied the history; without it
    // clearUndoHistory would have nothing to clear.
    typeText(editor, "y");
    ASSERT_TRUE(editor.canUndo());
    editor.clearUndoHistory();
    EXPECT_FALSE(editor.canUndo());
    EXPECT_FALSE(editor.canRedo());
}

// Steps of a history: typing, a backspace or an undoable replacement of the whole text.
struct HistoryStep {
    // The kind decides whether `text` is used: a backspace ignores it, and its row passes an empty
    // string.
    enum class Kind { type, backspace, replace };
    Kind kind;
    std::string text; // typed text or the replacing text
};

// A starting text and caret with the steps to apply in order. The caret matters because it decides
// where typing lands and whether a removal looks like a backspace.
struct History {
    const char* name;
    std::string start;
    std::int64_t caret;
    std::vector<HistoryStep> steps;
};

void PrintTo(const History& history, std::ostream* out) {
    *out << history.name;
}

class UndoStepTest : public EditorViewTest, public ::testing::WithParamInterface<History> {};

// Each replacement is one step of its own, however small and wherever it touches the
// user's typing or the replacement before it.
TEST_P(UndoStepTest, EachStepUndoesAndRedoesOnItsOwn) {
    const History& history = GetParam();
    start(history.start, history.caret);
    // Element 0 is the starting text and element n the text after step n, so there is one entry
    // more than there are steps.
    std::vector<std::string> texts{editor.text()};
    for (const HistoryStep& step : history.steps) {
        switch (step.kind) {
        case HistoryStep::Kind::type:
            typeText(editor, step.text.c_str());
            break;
        case HistoryStep::Kind::backspace:
            g_signal_emit_by_name(editor.sourceView(), "backspace");
            break;
        case HistoryStep::Kind::replace:
            editor.replaceAllUndoable(step.text);
            // Stops the test at once, since later comparisons would mean nothing if the
            // replacement itself had gone wrong.
            ASSERT_EQ(editor.text(), step.text);
            break;
        }
        texts.push_back(editor.text());
    }

    // Walks back one undo per step. With two steps there are three texts, so the undos are
    // compared with element 1 and then element 0. The index is unsigned, which is why the loop
    // ends at 0 instead of testing for a negative value.
    for (std::size_t step = texts.size() - 1; step > 0; --step) {
        ASSERT_TRUE(editor.canUndo()) << "undo to step " << step - 1;
        editor.undo();
        EXPECT_EQ(editor.text(), texts[step - 1]) << "undo to step " << step - 1;
    }
    // Together with the loop this pins the count: merged steps would run out early, and split ones
    // would leave something to undo here.
    EXPECT_FALSE(editor.canUndo());
    for (std::size_t step = 1; step < texts.size(); ++step) {
        ASSERT_TRUE(editor.canRedo()) << "redo to step " << step;
        editor.redo();
        EXPECT_EQ(editor.text(), texts[step]) << "redo to step " << step;
    }
    EXPECT_FALSE(editor.canRedo());
}

using Step = HistoryStep;
constexpr auto typing = HistoryStep::Kind::type;
constexpr auto backspace = HistoryStep::Kind::backspace;
constexpr auto replacing = HistoryStep::Kind::replace;

// The rows place edits next to each other, where an undo history could take them for one run of
// typing. Going from 1px to 14px to 140px inserts "4" and then "0" right behind it. In the delete
// row caret 18 is just after the "0" of 140. The last row has neighbours of two and four UTF-8
// bytes, so a change must be cut at whole characters.
INSTANTIATE_TEST_SUITE_P(
    EditorView, UndoStepTest,
    ::testing::Values(
        History{"TypingThenInsertOnlyReplacements",
                ".a {}",
                5,
                {Step{typing, "x"}, Step{replacing, ".a {}xy"}, Step{replacing, ".a {}xyz"}}},
        // The shape of values edited one keystroke at a time elsewhere.
        History{"InsertOnlyReplacements",
                "a { font-size: 1px; }",
                0,
                {Step{replacing, "a { font-size: 14px; }"},
                 Step{replacing, "a { font-size: 140px; }"}}},
        // The caret right after the removed text makes them look like backspaces.
        History{
            "DeleteOnlyReplacements",
            "a { font-size: 140px; }",
            18,
            {Step{replacing, "a { font-size: 14px; }"}, Step{replacing, "a { font-size: 1px; }"}}},
        History{"MiddleChangesAroundTyping",
                "a { color: red; }",
                17,
                {Step{replacing, "a { color: blue; }"}, Step{typing, "x"},
                 Step{replacing, "a { color: bluee; }x"}}},
        History{"FromAnEmptyTextThenTyping", "", 0, {Step{replacing, "a"}, Step{typing, "b"}}},
        History{"BackspaceThenToAnEmptyText", "ab", 2, {Step{backspace, ""}, Step{replacing, ""}}},
        History{"NeighboursOfSeveralBytes",
                "😀😀",
                2,
                {Step{typing, "é"}, Step{replacing, "😀éé😀"}, Step{replacing, "😀é😀"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorViewTest, UndoableReplacementKeepsTheScrollPositionAndTheUntouchedText) {
    std::string text;
    for (int rule = 0; rule < 300; ++rule) {
        text += ".rule" + std::to_string(rule) + " { margin-top: 1px; }\n";
    }
    start(text, 0);
    // The text view works out line heights in the background, so the scroll range grows over time.
    // Setting the position earlier could have it clamped to a shorter range.
    ASSERT_TRUE(runUntil([&] { return scroll->get_vadjustment()->get_upper() > 2000; }));
    scroll->get_vadjustment()->set_value(1500);
    runFor(std::chrono::milliseconds(50));
    const double scrolled = scroll->get_vadjustment()->get_value();
    // Guards the comparison below, which would prove little if the view were still near the top.
    ASSERT_GT(scrolled, 1000);

    std::string changed = text;
    // Alters the last rule, far below the visible part, and keeps the length and line count.
    // Nothing in view changes, so the scroll position is expected to be exactly equal.
    changed.replace(changed.rfind("1px"), 3, "9px");
    editor.replaceAllUndoable(changed);
    runFor(std::chrono::milliseconds(50));
    EXPECT_EQ(editor.text(), changed);
    EXPECT_DOUBLE_EQ(scroll->get_vadjustment()->get_value(), scrolled);

    editor.undo();
    EXPECT_EQ(editor.text(), text);
}

TEST_F(EditorViewTest, PositionsAreUTF16UnitsAcrossSurrogatePairs) {
    const std::string text = "a😀b\n.x { content: \"😀😀\"; }";
    start(text, 0);
    EXPECT_EQ(editor.length(), static_cast<std::int64_t>(toUtf16(text).size()));

    // The text has 28 units. The ranges are the caret after the first emoji, that emoji itself,
    // the two emoji inside the string, and the whole text.
    for (const TextRange range :
         {TextRange{3, 0}, TextRange{1, 2}, TextRange{20, 4}, TextRange{0, 28}}) {
        editor.select(range);
        EXPECT_EQ(editor.selection(), range);
    }
    editor.select(TextRange{3, 0});
    typeText(editor, "c");
    // substr counts bytes, unlike the caret: 5 skips the "a" and the emoji's four bytes, while the
    // caret stood at unit 3 for the same place.
    EXPECT_EQ(editor.text(), "a😀c" + text.substr(5));
    EXPECT_EQ(editor.selection(), (TextRange{4, 0}));
}

TEST_F(EditorViewTest, TextTheBufferCannotHoldArrivesWithoutLoss) {
    start("", 0);
    // The explicit length keeps the NUL and the "b"; built from the bare literal, the string would
    // end after "a".
    editor.setText(std::string("a\0b", 3));
    // The expected bytes are U+FFFD in UTF-8, which replaces the NUL. The literal is split because
    // a hex escape takes in as many hex digits as follow, and "b" is one.
    EXPECT_EQ(editor.text(), "a\xEF\xBF\xBD"
                             "b");
    editor.setText("c\xFF");
    EXPECT_EQ(editor.text(), "c\xEF\xBF\xBD");
}

// Taking the view out of its window (a tab switch) makes GTK drop the selection; that is
// not the user's doing and must not reach the controller as a caret move.
TEST_F(EditorViewTest, DetachingTheViewReportsNoSelectionChange) {
    start(".a { color: red; }", 0);
    editor.grabFocus();
    // The selection has to be non-empty, as a bare caret would leave GTK nothing to drop.
    editor.select(TextRange{5, 6});
    selectionChanges = 0;

    scroll->unset_child();
    // Putting the view back covers both halves of a tab switch before the count is checked.
    scroll->set_child(editor.widget());

    EXPECT_EQ(selectionChanges, 0);
}

TEST_F(EditorViewTest, SetUpAsAPlainCodeEditor) {
    GtkSourceView* source = editor.sourceView();
    EXPECT_TRUE(gtk_source_view_get_show_line_numbers(source));
    // Return keeps the broken line's indentation (EditorTypingTest); nothing else is smart.
    EXPECT_TRUE(gtk_source_view_get_auto_indent(source));
    EXPECT_FALSE(gtk_source_view_get_indent_on_tab(source));
    EXPECT_FALSE(gtk_source_view_get_insert_spaces_instead_of_tabs(source));
    EXPECT_EQ(gtk_text_view_get_wrap_mode(GTK_TEXT_VIEW(source)), GTK_WRAP_WORD_CHAR);
    EXPECT_TRUE(gtk_text_view_get_monospace(GTK_TEXT_VIEW(source)));
    // Zero means an unlimited number of undo steps in GTK.
    EXPECT_EQ(gtk_text_buffer_get_max_undo_levels(GTK_TEXT_BUFFER(editor.buffer())), 0u);
    GtkSourceLanguage* language = gtk_source_buffer_get_language(editor.buffer());
    ASSERT_NE(language, nullptr);
    EXPECT_STREQ(gtk_source_language_get_id(language), "css");
    EXPECT_NE(gtk_source_buffer_get_style_scheme(editor.buffer()), nullptr);
}

} // namespace
} // namespace quarnet
