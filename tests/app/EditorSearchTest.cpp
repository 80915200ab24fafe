// Find and replace in the code editor: Ctrl+F opens the search bar over the active tab's
// text, Ctrl+G and Shift+Ctrl+G go from match to match with the count following, replacing
// is one undoable edit that the page receives like typing, and another tab's text is searched
// once that tab is shown.

#include "app/CSSEditorView.hpp"
#include "app/widgets/EditorSearchBar.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/entry.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/textview.h>

namespace quarnet {
namespace {

using testing::runUntil;

constexpr const char* sheet = "a { color: red; }\nb { color: red; }\nc { color: blue; }\n";

class EditorSearchTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        controller().replaceCode(sheet, Undo::discardHistory);
    }

    EditorSearchBar& bar() { return *controller().editorViews.search; }

    // What a key with an accelerator of the editor window does.
    void press(const char* action) {
        controller().window->activate_action(std::string("win.") + action);
    }

    void search(const std::string& text) {
        bar().searchField().set_text(text);
        ASSERT_TRUE(
            runUntil([&] { return bar().matchCount() >= 0 && !bar().countText().empty(); }));
    }

    [[nodiscard]] TextRange selection() { return controller().code->selection(); }
};

TEST_F(EditorSearchTest, CtrlFOpensTheBarAndCtrlGGoesFromMatchToMatch) {
    EXPECT_EQ(application().get_accels_for_action("win.find"),
              std::vector<Glib::ustring>{"<Control>f"});
    EXPECT_EQ(application().get_accels_for_action("win.find-next"),
              std::vector<Glib::ustring>{"<Control>g"});
    EXPECT_EQ(application().get_accels_for_action("win.find-previous"),
              std::vector<Glib::ustring>{"<Shift><Control>g"});
    press("find");
    EXPECT_TRUE(bar().get_search_mode());
    EXPECT_TRUE(runUntil([&] {
        return controller().window->is_active() &&
               bar().searchField().is_ancestor(*controller().window) &&
               controller().window->get_focus() &&
               controller().window->get_focus()->is_ancestor(bar().searchField());
    }));

    ASSERT_NO_FATAL_FAILURE(search("red"));
    // Typing selects the first match after the caret.
    EXPECT_EQ(selection(), (TextRange{11, 3}));
    EXPECT_EQ(bar().countText(), L("%@ 件中 %@ 件目", std::string("2"), std::string("1")));

    press("find-next");
    EXPECT_EQ(selection(), (TextRange{29, 3}));
    EXPECT_EQ(bar().countText(), L("%@ 件中 %@ 件目", std::string("2"), std::string("2")));
    // Past the last match it wraps around.
    press("find-next");
    EXPECT_EQ(selection(), (TextRange{11, 3}));
    press("find-previous");
    EXPECT_EQ(selection(), (TextRange{29, 3}));
    // The rule locator follows the selected match, as any selection in the code.
    EXPECT_EQ(controller().tabState().selector, "b");

    ASSERT_NO_FATAL_FAILURE(search("green"));
    EXPECT_EQ(bar().countText(), L("一致なし"));

    // Escape closes the bar and the code has the focus again.
    bar().close();
    EXPECT_FALSE(bar().get_search_mode());
    EXPECT_TRUE(
        runUntil([&] { return controller().window->get_focus() == &controller().code->widget(); }));
}

TEST_F(EditorSearchTest, ReplacingIsAnUndoableEditThatThePageGets) {
    press("replace");
    EXPECT_TRUE(bar().get_search_mode());
    EXPECT_TRUE(bar().replacementField().get_visible());
    ASSERT_NO_FATAL_FAILURE(search("red"));
    bar().replacementField().set_text("green");

    bar().replaceCurrent();
    EXPECT_EQ(controller().editorText(),
              "a { color: green; }\nb { color: red; }\nc { color: blue; }\n");
    // The next match is selected, ready to be replaced in turn.
    EXPECT_EQ(selection(), (TextRange{31, 3}));
    // Replacing is an edit like typing: applied after the pause.
    EXPECT_TRUE(controller().pending.isPending());

    bar().replaceAll();
    EXPECT_EQ(controller().editorText(),
              "a { color: green; }\nb { color: green; }\nc { color: blue; }\n");
    EXPECT_TRUE(
        runUntil([&] { return controller().tabState().overrideCSS == controller().editorText(); }));
    EXPECT_TRUE(controller().code->canUndo());
    controller().code->undo();
    EXPECT_EQ(controller().editorText(),
              "a { color: green; }\nb { color: red; }\nc { color: blue; }\n");
}

TEST_F(EditorSearchTest, AnotherTabsTextIsSearchedOnceItIsShown) {
    press("find");
    ASSERT_NO_FATAL_FAILURE(search("red"));
    controller().addPreviewTab(std::nullopt);
    controller().replaceCode("x { color: red; }\n", Undo::discardHistory);
    ASSERT_TRUE(runUntil([&] {
        return bar().countText() == L("%@ 件", std::string("1")) ||
               bar().countText() == L("%@ 件中 %@ 件目", std::string("1"), std::string("1"));
    })) << bar().countText();
    press("find-next");
    EXPECT_EQ(selection(), (TextRange{11, 3}));
    EXPECT_EQ(controller().editorText(), "x { color: red; }\n");
}

} // namespace
} // namespace quarnet
