// The controller around the code editor, on the real windows: the typing debounce,
// replacements and undo, caret following and the rule locator, programmatic selection and
// its deferred reveal, the selector navigator and the brace warning.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/textview.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;

// Runs the tests against a fully launched application. A test puts text in with load() or
// typeText(), moves the caret with userSelects(), and then reads the result from the editor, from
// the tab state and from the views beside the editor.
class EditorTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        // editor() dereferences this pointer without a check, so setup stops here if launching
        // created no code editor.
        ASSERT_NE(controller().code, nullptr);
    }

    CSSEditorView& editor() const { return *controller().code; }

    // A new document, as opening a file puts it in.
    void load(const std::string& text) {
        // Discarding the history makes the loaded text the oldest state that undo can reach. The
        // navigator is refreshed directly, so tests can read its items as soon as load() returns
        // instead of running the main loop first.
        controller().replaceCode(text, Undo::discardHistory);
        controller().refreshNavigator();
    }

    // The user moves the caret or selection: the editor has focus when it changes.
    void userSelects(TextRange range) {
        editor().grabFocus();
        editor().select(range);
    }

    // Lets every pending idle and a few frames pass, so deferred scrolling would have run.
    void letDeferredWorkRun() {
        bool idleRan = false;
        // A source at G_PRIORITY_LOW is dispatched after ready sources of higher priority, default
        // idles included. Once the flag is set, work that was already queued as an idle has had
        // its turn.
        g_idle_add_full(
            G_PRIORITY_LOW,
            [](gpointer data) {
                *static_cast<bool*>(data) = true;
                return G_SOURCE_REMOVE;
            },
            &idleRan, nullptr);
        ASSERT_TRUE(runUntil([&] { return idleRan; }));
        int frames = 0;
        GtkWidget* view = GTK_WIDGET(editor().sourceView());
        // Idles alone are not enough, because a text view also lays out and scrolls as frames are
        // drawn. The tick callback runs once per frame and counts three of them.
        const guint tick = gtk_widget_add_tick_callback(
            view,
            [](GtkWidget*, GdkFrameClock*, gpointer data) -> gboolean {
                ++*static_cast<int*>(data);
                return G_SOURCE_CONTINUE;
            },
            &frames, nullptr);
        ASSERT_TRUE(runUntil([&] { return frames >= 3; }));
        // G_SOURCE_CONTINUE keeps the callback installed, and it writes to a local variable, so it
        // has to be removed before the function returns.
        gtk_widget_remove_tick_callback(view, tick);
    }

    // Whether the text at a UTF-16 position is inside the editor's visible area.
    bool isVisible(std::int64_t position) const {
        // GtkTextIter offsets count code points while the tests count UTF-16 units, so the
        // position is converted first. An emoji takes two units but one code point: behind one
        // emoji, unit 10 is offset 9.
        const std::u16string text = toUtf16(editor().text());
        GtkTextIter iter;
        gtk_text_buffer_get_iter_at_offset(GTK_TEXT_BUFFER(editor().buffer()), &iter,
                                           static_cast<int>(codePointOffset(text, position)));
        GdkRectangle location;
        GdkRectangle visible;
        GtkTextView* view = GTK_TEXT_VIEW(editor().sourceView());
        // Both rectangles are in buffer coordinates, so they can be compared without converting to
        // widget coordinates. The character's whole height must fit in the visible part; its
        // horizontal position is not looked at.
        gtk_text_view_get_iter_location(view, &iter, &location);
        gtk_text_view_get_visible_rect(view, &visible);
        return location.y >= visible.y &&
               location.y + location.height <= visible.y + visible.height;
    }
};

// Many rules, each over a few lines, with a surrogate pair in every comment before a
// selector: positions are UTF-16 throughout.
std::string longStylesheet(int count) {
    // Each rule takes five lines, so 200 rules make 1000 lines, far more than the window shows,
    // and a test can tell a scrolled view from an unscrolled one. The number in the selector
    // starts at 0.
    std::string text;
    for (int index = 0; index < count; ++index) {
        text += "/* 😀 " + std::to_string(index) + " */\n.rule-" + std::to_string(index) +
                " {\n  color: red;\n  margin: 0;\n}\n";
    }
    return text;
}

// A selector written over several lines shows on one line in the field, and an unchanged field
// sent back still names the rule as it is written.
TEST_F(EditorTest, AMultiLineSelectorShowsOnOneLineAndComesBackAsWritten) {
    const std::string text = "*,\n*:before,\n*:after {\n  box-sizing: inherit;\n}\n";
    load(text);
    // The text is plain ASCII, so the byte offset from find() is also the UTF-16 offset.
    userSelects(TextRange{static_cast<std::int64_t>(text.find("box")), 0});
    ASSERT_EQ(controller().tabState().selector, "*,\n*:before,\n*:after");
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), "*, *:before, *:after");

    // The field now holds the selector with spaces where the rule has line breaks. Searching for
    // that text literally would find no rule, so the lookup has to get back to the written form,
    // and the context would be lost if it did not.
    controller().selectTyped();
    EXPECT_EQ(controller().tabState().selector, "*,\n*:before,\n*:after");
    EXPECT_TRUE(controller().tabState().context.has_value()) << "the rule stays located";
}

TEST_F(EditorTest, TypingSeveralCharactersQuicklyAppliesOnceAfterTheLast) {
    load(".a {}\n");
    editor().select(TextRange{6, 0});
    // The list starts with the CSS that load() applied and grows only when the applied CSS differs
    // from its last entry, so every separate application seen by the watcher leaves one entry.
    std::vector<std::string> applied{controller().tabState().overrideCSS};
    const auto watch = [&] {
        if (applied.back() != controller().tabState().overrideCSS) {
            applied.push_back(controller().tabState().overrideCSS);
        }
    };

    for (const char* character : {"b", "c", "d"}) {
        typeText(character);
        EXPECT_TRUE(controller().pending.isPending());
        // The 20 ms gaps are spent inside the main loop, so a timer that was due could fire
        // between two keys. The watcher runs in the same predicate and would record such an early
        // application.
        const auto until = std::chrono::steady_clock::now() + 20ms;
        ASSERT_TRUE(runUntil([&] {
            watch();
            return std::chrono::steady_clock::now() >= until;
        }));
    }
    ASSERT_TRUE(runUntil([&] {
        watch();
        return !controller().pending.isPending();
    }));

    // Applying after each key would leave entries such as ".a {}\nb" in between. Two entries mean
    // that the three characters arrived together.
    EXPECT_EQ(applied, (std::vector<std::string>{".a {}\n", ".a {}\nbcd"}));
    EXPECT_TRUE(controller().tabState().dirty);
}

TEST_F(EditorTest, UndoableReplacementAppliesAtOnceAndUndoRestoresTheWholeText) {
    const std::string before = ".pair { color: red; }\n.other { margin: 0; }\n";
    load(before);
    const std::string after = ".pair { color: blue; }\n.other { margin: 0; }\n";

    // With Undo::record the replacement is applied to the page state during the call, unlike
    // typing, which waits for the pause.
    controller().replaceCode(after, Undo::record);

    EXPECT_EQ(controller().tabState().overrideCSS, after); // no delay
    EXPECT_FALSE(controller().pending.isPending());
    ASSERT_TRUE(editor().canUndo());
    editor().undo();
    EXPECT_EQ(editor().text(), before);
    // load() cleared the history, so a single undo that empties it shows that the whole
    // replacement was one step.
    EXPECT_FALSE(editor().canUndo());
    // The undo is a user edit: it is applied after the typing pause.
    ASSERT_TRUE(runUntil([&] { return controller().tabState().overrideCSS == before; }));
}

TEST_F(EditorTest, UndoableReplacementSelectsTheTargetedRule) {
    load(".a { color: red; }\n@media print { .b { color: red; } }\n");
    // The first line takes 19 characters and "@media print { " another 15, so ".b" starts at 34
    // and position 40 lies in its "color".
    userSelects(TextRange{40, 0}); // inside ".b"
    ASSERT_EQ(controller().tabState().selector, ".b");

    const std::string changed = ".a { color: red; }\n@media print { .b { color: blue; } }\n";
    controller().replaceCode(changed, Undo::record);

    const auto rule = controller().targetRule();
    ASSERT_TRUE(rule);
    // The expected range is worked out from a fresh parse of the changed text, because "blue" is
    // longer than "red" and ranges from the earlier text no longer fit.
    const TextRange expected = CSSDocument(toUtf16(changed)).editingRange(*rule);
    EXPECT_EQ(editor().selection(), expected);
    // The controller remembers the range it selected itself, which is how it can tell this
    // selection from one the user makes.
    EXPECT_EQ(controller().programmaticSelection, expected);
}

TEST_F(EditorTest, ReplacementWithoutUndoLeavesNothingToUndoAndShowsTheTop) {
    const std::string text = longStylesheet(300);
    load(text);
    // The typed character gives the history something to lose; without it the canUndo() check
    // below would pass whatever the replacement did.
    typeText("x");
    const std::int64_t end = editor().length();
    // The text ends in "}\n", so end - 2 with length 1 is the last closing brace. Revealing it
    // scrolls the view far down before the replacement.
    controller().setEditorSelection(TextRange{end - 2, 1}, Reveal::yes);
    ASSERT_TRUE(runUntil([&] { return editor().viewportOrigin().y > 0; }));

    // The new text is shorter but still much taller than the window, so an origin of 0 comes from
    // scrolling to the top and not from a lack of text to scroll.
    controller().replaceCode(longStylesheet(200), Undo::discardHistory);
    // A reveal left over from the earlier selection would scroll after the replacement, so the
    // position is checked once deferred work has had time to run.
    letDeferredWorkRun();

    EXPECT_FALSE(editor().canUndo());
    EXPECT_EQ(editor().selection(), (TextRange{0, 0}));
    EXPECT_EQ(editor().viewportOrigin(), (ScrollPoint{0, 0}));
    EXPECT_EQ(controller().programmaticSelection, (TextRange{0, 0}));
}

TEST_F(EditorTest, CaretInTheSecondOfTwoDuplicateRulesInAMediaBlockTargetsThatRule) {
    const std::string text = ".pair { margin-top: 1px; }\n"
                             "@media (min-width: 1px) {\n"
                             "  .pair { margin-top: 2px; }\n"
                             "  .pair { margin-top: 3px; }\n"
                             "}\n";
    load(text);
    const auto rules = CSSDocument(toUtf16(text)).allRules();
    ASSERT_EQ(rules.size(), 3u);
    // "3px" occurs once, in the last rule. All three rules share the selector ".pair", so the
    // selector alone cannot tell them apart.
    const std::int64_t inside = static_cast<std::int64_t>(text.find("3px"));

    userSelects(TextRange{inside, 0});

    EXPECT_EQ(controller().tabState().selector, ".pair");
    EXPECT_EQ(controller().tabState().context, std::vector<std::string>{"@media (min-width: 1px)"});
    // The occurrence counts from 0 among rules with the same selector and the same context. The
    // ".pair" outside the media block is not counted, so the third rule of the document has
    // occurrence 1, not 2.
    EXPECT_EQ(controller().tabState().occurrence, 1);
    EXPECT_EQ(controller().targetRule(), rules[2]);
    EXPECT_EQ(controller().inspectorRule(), rules[2]);
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), ".pair");
    // Navigator item 0 is the heading, so rules[2] is item 3.
    EXPECT_EQ(controller().editorViews.navigator->selectedIndex(), 3u);

    // Outside every rule nothing is located.
    userSelects(TextRange{static_cast<std::int64_t>(text.size()), 0});
    // No context at all means that no rule is located. It differs from an empty list, which stands
    // for a located rule outside any at-rule.
    EXPECT_EQ(controller().tabState().context, std::nullopt);
    EXPECT_EQ(controller().tabState().selector, "");
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), "");
}

TEST_F(EditorTest, NavigatorSelectsFromSelectorToClosingBraceAndScrollsItIntoView) {
    const std::string text = longStylesheet(200);
    load(text);
    ItemPicker& navigator = *controller().editorViews.navigator;
    // There are 200 rules and the heading item. The number in brackets counts from 1 while the
    // generated names count from 0, so item 151 is ".rule-150".
    ASSERT_EQ(navigator.size(), 201u);
    EXPECT_EQ(navigator.itemTitle(0), L("セレクタ一覧"));
    EXPECT_EQ(navigator.itemTitle(151), "[151] .rule-150");

    navigator.selectIndex(151);
    controller().pickRule();

    // The search runs on the UTF-16 text because each emoji is four bytes in UTF-8 but two units
    // in UTF-16. With 151 of them in front of this selector, a byte offset would be 302 too large.
    const std::u16string text16 = toUtf16(text);
    const auto start = static_cast<std::int64_t>(text16.find(u".rule-150 "));
    const auto closing =
        static_cast<std::int64_t>(text16.find(u"}", static_cast<std::size_t>(start)));
    // The closing brace belongs to the selection, hence the + 1.
    EXPECT_EQ(editor().selection(), (TextRange{start, closing + 1 - start}));
    EXPECT_EQ(controller().tabState().selector, ".rule-150");
    EXPECT_EQ(controller().tabState().context, std::vector<std::string>{});
    EXPECT_EQ(controller().tabState().occurrence, 0);
    // Revealing is deferred, so the position becomes visible some time after pickRule() returns.
    ASSERT_TRUE(runUntil([&] { return isVisible(start); }));
    EXPECT_GT(editor().viewportOrigin().y, 0);

    // The title item does nothing.
    const TextRange chosen = editor().selection();
    navigator.selectIndex(0);
    controller().pickRule();
    EXPECT_EQ(editor().selection(), chosen);
    EXPECT_EQ(controller().tabState().selector, ".rule-150");
}

TEST_F(EditorTest, NavigatorListsContextsAndFollowsTheInspectedRule) {
    const std::string text = ".a {}\n@media screen { @supports (display: grid) { .b {} } }\n";
    load(text);
    ItemPicker& navigator = *controller().editorViews.navigator;
    // The at-rules are not items of their own: two rules and the heading make three. Their
    // conditions appear in the rule's title instead, outermost first.
    ASSERT_EQ(navigator.size(), 3u);
    EXPECT_EQ(navigator.itemTitle(2), "[2] @media screen › @supports (display: grid) › .b");
    // Loading puts the caret in place by program, which locates no rule, so the heading stays
    // selected.
    EXPECT_EQ(navigator.selectedIndex(), 0u);

    userSelects(TextRange{static_cast<std::int64_t>(text.find(".b {")) + 3, 0});
    EXPECT_EQ(navigator.selectedIndex(), 2u);
}

TEST_F(EditorTest, ProgrammaticSelectionDoesNotFollowTheCaretButTheNextUserSelectionDoes) {
    const std::string text = ".first { color: red; }\n.second { color: red; }\n";
    load(text);
    userSelects(TextRange{3, 0});
    ASSERT_EQ(controller().tabState().selector, ".first");
    const auto revision = controller().propertyEditRevision;

    // The first rule and its line break take 23 characters and the second rule is 23 characters
    // long, so this range covers exactly the second rule.
    const TextRange second{23, 23};
    controller().setEditorSelection(second, Reveal::no);

    EXPECT_EQ(editor().selection(), second);
    // The tab keeps ".first" although the selection now covers ".second", and the edit revision
    // stays the same. Following this selection would change the rule being edited without the user
    // asking for it.
    EXPECT_EQ(controller().tabState().selector, ".first");
    EXPECT_EQ(controller().propertyEditRevision, revision);
    EXPECT_EQ(controller().programmaticSelection, second);

    userSelects(TextRange{30, 0});
    EXPECT_EQ(controller().tabState().selector, ".second");
    // The remembered range is dropped as soon as the user selects, so it cannot be mistaken for
    // the current selection later.
    EXPECT_EQ(controller().programmaticSelection, std::nullopt);
    EXPECT_GT(controller().propertyEditRevision, revision);
}

TEST_F(EditorTest, RevealForAnOldSelectionIsDroppedWhenTheUserEditsFirst) {
    load(longStylesheet(300));
    // Layout and scrolling settle first, so that an origin of 0 at the end says something about
    // the reveal and not about a view that has not been laid out.
    letDeferredWorkRun();
    ASSERT_EQ(editor().viewportOrigin().y, 0);
    const std::int64_t end = editor().length();
    const TextRange nearTheEnd{end - 2, 1};

    // The main loop does not run between this call and the insertion below, so the reveal is still
    // waiting when the edit arrives.
    controller().setEditorSelection(nearTheEnd, Reveal::yes);
    // A user edit that leaves the selection as it is (text added after it).
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor().buffer());
    GtkTextIter bufferEnd;
    gtk_text_buffer_get_end_iter(buffer, &bufferEnd);
    // The user action marks the insertion as the user's edit, as typing would.
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_insert(buffer, &bufferEnd, "\n", -1);
    gtk_text_buffer_end_user_action(buffer);
    // The selection is still the one to be revealed, so comparing selections would not stop the
    // scroll. The edit itself has to cancel it.
    ASSERT_EQ(editor().selection(), nearTheEnd);
    letDeferredWorkRun();

    EXPECT_EQ(editor().viewportOrigin().y, 0);
}

TEST_F(EditorTest, BraceWarningNamesTheLineAndDisappearsWhenTheBracesAreSound) {
    Gtk::Label& warning = *controller().editorViews.braceWarning;

    load(".marker {}\r\n}\r\n.next {}\r\n");
    controller().refreshBraceWarning();
    EXPECT_EQ(warning.get_text().raw(), L("%@ 行目の } に対応する { がありません。", 2));
    EXPECT_TRUE(warning.get_visible());

    // Here the opening brace is the one without a partner, and the warning gives its line, 2, not
    // the line where the text ends.
    load("/* header */\r\n.marker {\r\n  color: red;\r\n");
    controller().refreshBraceWarning();
    EXPECT_EQ(warning.get_text().raw(), L("%@ 行目の { に対応する } がありません。", 2));

    // Balanced text must both empty the label and hide it, so that the earlier message does not
    // linger.
    load(".marker {}\r\n");
    controller().refreshBraceWarning();
    EXPECT_EQ(warning.get_text().raw(), "");
    EXPECT_FALSE(warning.get_visible());
}

TEST_F(EditorTest, TypedBraceIsPairedInTheControllersEditorAsOneUndoStep) {
    load(".card ");
    editor().select(TextRange{6, 0});

    typeText("{");

    EXPECT_EQ(editor().text(), ".card {\n  \n}");
    // ".card {" takes 7 characters, the line break one and the indentation two, so the caret at 10
    // stands on the empty line, ready for a declaration.
    EXPECT_EQ(editor().selection(), (TextRange{10, 0}));
    // One undo takes away the brace, both line breaks, the indentation and the closing brace
    // together.
    editor().undo();
    EXPECT_EQ(editor().text(), ".card ");
}

} // namespace
} // namespace quarnet
