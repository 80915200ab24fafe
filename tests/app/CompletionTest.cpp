// Completion in the code editor against the sample page's real engine: property names after
// a few letters, values after ":", the page's custom properties, nothing in comments or
// selectors, and what accepting a proposal writes.

#include "app/App.hpp"
#include "app/CSSCompletionProvider.hpp"
#include "app/CSSEditorView.hpp"
#include "css/Utf16.hpp"
#include "tabs/PreviewTab.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// Places a caret in a small style sheet, reads the proposals for that spot and compares them with
// what the sample page's engine should give. write() sets text and caret, offered() and offers()
// read the list at once without polling, and accept() applies a proposal to the text. Because
// nothing waits later for the page's answers, SetUp has to wait for both the engine's vocabulary
// and the page's custom properties. The last test takes the user's way instead, typing into the
// focused view and looking for the popover.
class CompletionTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        ASSERT_NE(controller().code, nullptr);
        // The sample page answers once its bridge is ready and again when it has loaded, by
        // which time its linked stylesheets are in.
        ASSERT_TRUE(runUntil([this] {
            const auto& names = controller().activeTab->pageCustomProperties;
            // names is unset until the page has answered, and an early answer can lack --accent,
            // so the wait is for that name and not just for a list.
            return controller().engineVocabulary && names &&
                   std::find(names->begin(), names->end(), "--accent") != names->end();
        }));
    }

    CSSEditorView& editor() const { return *controller().code; }

    // A text with the caret where "‸" stands.
    void write(const std::u16string& marked) {
        // The search runs on UTF-16 because editor ranges count those units. Text before the
        // marker is unchanged by its removal, so its index is the caret: 13 for ".card {\n
        // col‸\n}". A text without the marker makes erase throw.
        const std::size_t caret = marked.find(u'‸');
        std::u16string text = marked;
        text.erase(caret, 1);
        controller().replaceCode(toUtf8(text), Undo::discardHistory);
        // Set after the replacement, since the offset refers to the new text.
        editor().select(TextRange{static_cast<std::int64_t>(caret), 0});
    }

    // Keeps the provider's order, which the tests on ranking rely on.
    std::vector<std::string> offered() const {
        std::vector<std::string> texts;
        for (const CompletionProposal& proposal : editor().completion().proposalsAtCaret()) {
            texts.push_back(proposal.text);
        }
        return texts;
    }

    bool offers(const std::string& text) const {
        const auto all = offered();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
};

TEST_F(CompletionTest, PropertyNamesFromTheEngineBestPrefixFirst) {
    write(u".card {\n  col‸\n}");
    const auto names = offered();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "color");
    EXPECT_TRUE(offers("column-count"));
    EXPECT_TRUE(offers("background-color")) << "a later part of the name matches too";
    // Requires that no name starting with "col" follows one that doesn't; the order inside the two
    // groups is left open.
    EXPECT_TRUE(std::is_partitioned(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with("col");
    })) << "names that start with the letters come first";
}

TEST_F(CompletionTest, ValuesAreTheKeywordsTheEngineTakes) {
    write(u".card {\n  display:‸\n}");
    EXPECT_TRUE(offers("flex"));
    EXPECT_TRUE(offers("grid"));
    EXPECT_TRUE(offers("inherit"));
    EXPECT_FALSE(offers("bold")) << "offered to every property, taken by font-weight only";
    EXPECT_FALSE(offers("red"));

    write(u".card { color: cr‸ }");
    // The whole list is compared, so one extra proposal fails the test too.
    EXPECT_EQ(offered(), (std::vector<std::string>{"crimson"}));
}

TEST_F(CompletionTest, CustomPropertiesOfThePageAndTheTextAreOffered) {
    write(u":root { --own-gap: 4px }\n.card { color: var(--acc‸) }");
    // Inside var( the bare names are offered, and --own-gap is left out because it does not match
    // the typed letters.
    EXPECT_EQ(offered(), (std::vector<std::string>{"--accent", "--accent-dark", "--accent-soft"}));
    write(u":root { --own-gap: 4px }\n.card { margin: ‸ }");
    // Outside var() the same kind of name comes wrapped in it. --own-gap is written in the text
    // itself, while --ink has to come from the page.
    EXPECT_TRUE(offers("var(--own-gap)"));
    EXPECT_TRUE(offers("var(--ink)"));
}

TEST_F(CompletionTest, NothingInCommentsStringsOrSelectors) {
    // The last two texts have a colon or parentheses much like a declaration, yet stand where a
    // selector or a media condition is written.
    for (const std::u16string text : {u".card { /* col‸ */ }", u".card { content: \"col‸\" }",
                                      u".car‸ { }", u"@media (min-wi‸) { }", u".card:ho‸ { }"}) {
        write(text);
        EXPECT_TRUE(offered().empty()) << toUtf8(text);
    }
}

TEST_F(CompletionTest, AcceptingAPropertyWritesItsColonInOneUndoStep) {
    write(u".card {\n  col‸\n}");
    editor().completion().accept(CompletionProposal{CompletionProposal::Kind::property, "color"});
    EXPECT_EQ(editor().text(), ".card {\n  color: \n}");
    // Ten characters precede the name and "color: " adds seven, so the caret lands at 17, ready
    // for the value.
    EXPECT_EQ(editor().selection(), (TextRange{17, 0}));
    // The value completion follows at once.
    EXPECT_TRUE(offers("red"));

    editor().completion().accept(CompletionProposal{CompletionProposal::Kind::color, "red"});
    EXPECT_EQ(editor().text(), ".card {\n  color: red\n}");
    // Each accepted proposal is its own step: the first undo removes only the value, the second
    // brings back the typed "col".
    editor().undo();
    EXPECT_EQ(editor().text(), ".card {\n  color: \n}");
    editor().undo();
    EXPECT_EQ(editor().text(), ".card {\n  col\n}");

    // A name typed again before its colon keeps the value.
    write(u".card { backgr‸: red }");
    editor().completion().accept(
        CompletionProposal{CompletionProposal::Kind::property, "background-color"});
    EXPECT_EQ(editor().text(), ".card { background-color: red }");
}

// The list a user sees: GtkSourceView's own completion starts on typing in the focused view.
TEST_F(CompletionTest, TypingInTheEditorShowsTheList) {
    write(u".card {\n  ‸\n}");
    controller().showEditor();
    editor().grabFocus();
    // Typed keys go to the focused widget, so typing before the focus has arrived would miss the
    // editor.
    ASSERT_TRUE(
        runUntil([this] { return gtk_widget_has_focus(GTK_WIDGET(editor().sourceView())); }));
    typeText("co");
    GtkWidget* view = GTK_WIDGET(editor().sourceView());
    // Looks for any visible popover among the view's direct children, so it depends on no class
    // name inside GtkSourceView.
    const auto listShown = [view] {
        for (GtkWidget* child = gtk_widget_get_first_child(view); child;
             child = gtk_widget_get_next_sibling(child)) {
            if (GTK_IS_POPOVER(child) && gtk_widget_get_visible(child)) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(runUntil(listShown));
}

} // namespace
} // namespace quarnet
