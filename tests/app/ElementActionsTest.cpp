// The element menu and its actions, the ancestor popup and the matches: the real controller
// and windows against a real page; copies are read back from the real clipboard.

#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GObjectPtr.hpp"
#include "tests/app/InspectorTestSupport.hpp"

#include <gdkmm/clipboard.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/label.h>
#include <memory>
#include <optional>
#include <string>

namespace quarnet {
namespace {

using nlohmann::json;
using testing::runUntil;

// The exact path to one element, as opposed to the short selector "span.marker", which names it by
// tag and class alone.
constexpr const char* secondMarker = "#copy-fixture > span:nth-of-type(2)";

// Runs each test on a freshly opened copy page with nothing selected yet. The helpers read the
// clipboard back and drive the element menu through its real popover and actions; results that
// depend on the page are awaited with runUntil.
class ElementActionsTest : public testing::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so tests can take
        // the page as loaded.
        ASSERT_TRUE(openPage("/copy.html"));
    }

    // The clipboard's text as another application would paste it.
    std::optional<std::string> clipboardText() {
        // `arrived` is kept apart from `text` because a read can finish without yielding any text.
        struct Answer {
            bool arrived = false;
            std::optional<std::string> text;
        };
        // Shared with the callback, which may still fire after the wait below has given up and
        // this function has returned. A local captured by reference would be gone by then.
        auto answer = std::make_shared<Answer>();
        auto clipboard = controller().window->get_clipboard();
        clipboard->read_text_async(
            [clipboard, answer](const Glib::RefPtr<Gio::AsyncResult>& result) {
                // Set before the read is finished, since read_text_finish can throw. The error is
                // swallowed, so the wait still ends and the caller gets an empty optional.
                answer->arrived = true;
                try {
                    answer->text = clipboard->read_text_finish(result).raw();
                } catch (const Glib::Error&) {
                }
            });
        EXPECT_TRUE(runUntil([&] { return answer->arrived; }));
        return answer->text;
    }

    // The element menu open on the web view, if any.
    [[nodiscard]] GtkPopover* openMenu() const {
        GtkWidget* view = GTK_WIDGET(controller().web);
        for (GtkWidget* child = gtk_widget_get_first_child(view); child;
             child = gtk_widget_get_next_sibling(child)) {
            // A closed menu can remain a child of the view for a while, so visibility is checked
            // as well as type.
            if (GTK_IS_POPOVER_MENU(child) && gtk_widget_get_visible(child)) {
                return GTK_POPOVER(child);
            }
        }
        return nullptr;
    }

    // Opens the element menu as a context-menu report does and chooses one of its items.
    void chooseFromMenu(const std::string& action) {
        controller().showElementMenu(SelectionReport{});
        GtkPopover* menu = openMenu();
        // A fatal assertion in a helper leaves just the helper. The calling test carries on, so
        // its own checks must still hold the outcome to account.
        ASSERT_NE(menu, nullptr);
        // The action is looked up from the menu's own place in the widget tree, as for a chosen
        // item, and the call returns false if no such action is found there.
        ASSERT_TRUE(
            gtk_widget_activate_action(GTK_WIDGET(menu), ("element." + action).c_str(), nullptr))
            << action;
        // No item was actually clicked, so the menu is closed explicitly.
        gtk_popover_popdown(menu);
    }
};

TEST_F(ElementActionsTest, CopySelectorCopiesTheShortSelectorAndThePathTheExactOne) {
    ASSERT_TRUE(selectInPage(secondMarker));
    ASSERT_EQ(controller().tabState().copySelector, "span.marker");

    chooseFromMenu("copySelector");
    EXPECT_EQ(clipboardText(), "span.marker");
    EXPECT_EQ(status(), L("セレクタをコピーしました: %@", "span.marker"));

    chooseFromMenu("copyElementPath");
    EXPECT_EQ(clipboardText(), secondMarker);
    EXPECT_EQ(status(), L("セレクタをコピーしました: %@", secondMarker));
}

TEST_F(ElementActionsTest, WithNothingSelectedTheCopiesChangeNothing) {
    // The clipboard and the status both get known values first, so that an empty copy or a stray
    // message would show up as a change.
    controller().window->get_clipboard()->set_text("kept");
    controller().setStatus("before");
    controller().copySelector();
    controller().copyElementPath();
    EXPECT_EQ(clipboardText(), "kept");
    EXPECT_EQ(status(), "before");
}

TEST_F(ElementActionsTest, TheMenuOpensAtTheReportedPointHeldInsideTheView) {
    GtkWidget* view = GTK_WIDGET(controller().web);
    // Before layout the width is 0, and the check of the right edge below would pass without
    // testing anything.
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_width(view) > 0; }));
    SelectionReport report;
    // Both coordinates lie outside the view: x is held to the view's width and y is raised from
    // -40 to 0.
    report.x = 10000;
    report.y = -40;
    controller().showElementMenu(report);
    GtkPopover* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    GdkRectangle at{};
    ASSERT_TRUE(gtk_popover_get_pointing_to(menu, &at));
    EXPECT_EQ(at.x, gtk_widget_get_width(view));
    EXPECT_EQ(at.y, 0);

    // A second menu replaces the first, and a closed menu leaves the view.
    const auto first = GObjectPtr<GtkPopover>::ref(menu);
    report.x = 30;
    report.y = 50;
    controller().showElementMenu(report);
    // Hiding is expected at once, whereas removal from the view may come later and is therefore
    // awaited below.
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(first.get())));
    GtkPopover* second = openMenu();
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(gtk_popover_get_pointing_to(second, &at));
    EXPECT_EQ(at.x, 30);
    EXPECT_EQ(at.y, 50);
    EXPECT_TRUE(
        runUntil([&] { return gtk_widget_get_parent(GTK_WIDGET(first.get())) == nullptr; }));

    gtk_popover_popdown(second);
    // Unlike openMenu, this also counts hidden menus, so a popover that was closed but never
    // removed fails the test.
    EXPECT_TRUE(runUntil([&] {
        for (GtkWidget* child = gtk_widget_get_first_child(view); child;
             child = gtk_widget_get_next_sibling(child)) {
            if (GTK_IS_POPOVER_MENU(child)) {
                return false;
            }
        }
        return true;
    }));
}

TEST_F(ElementActionsTest, ClearingTheElementEmptiesTheSelectionHereAndInThePage) {
    ASSERT_TRUE(selectInPage(secondMarker));
    // Waits for the page's overlay to appear, so that its disappearance at the end is a real
    // change and not the initial state.
    ASSERT_TRUE(runUntil(
        [&] { return inBridge("window.__quarnet.inspectOverlay().visible") == json(true); }));

    chooseFromMenu("clearElement");
    EXPECT_EQ(controller().tabState().element, "");
    EXPECT_EQ(controller().tabState().selector, "");
    EXPECT_TRUE(controller().matched.empty());
    EXPECT_EQ(controller().previewViews.breadcrumb->get_text().raw(),
              L("編集モードで要素をクリック"));
    EXPECT_EQ(controller().editorViews.sourceInfo->get_text().raw(),
              L("要素を選択すると、関連する CSS を表示します。"));
    // The picker isn't left empty: a single placeholder item takes the ancestors' place.
    ASSERT_EQ(controller().previewViews.ancestorPicker->size(), 1u);
    EXPECT_EQ(controller().previewViews.ancestorPicker->itemTitle(0), L("編集モードで要素を選択"));
    EXPECT_FALSE(controller().editorViews.variantPicker->get_sensitive());
    EXPECT_TRUE(runUntil(
        [&] { return inBridge("window.__quarnet.inspectOverlay().visible") == json(false); }));
}

TEST_F(ElementActionsTest, LeavingEditModeFromTheMenuSwitchesToBrowsing) {
    ASSERT_TRUE(selectInPage(secondMarker));
    chooseFromMenu("exitEditMode");
    EXPECT_EQ(controller().previewViews.mode->selectedSegment(), 0);
    EXPECT_EQ(status(), L("ブラウズモード • リンクを操作できます"));
    EXPECT_FALSE(controller().editorViews.variantPicker->get_sensitive());
}

TEST_F(ElementActionsTest, RelatedCSSShowsTheStylesPaneWithTheMatchesFocused) {
    ASSERT_TRUE(selectInPage(secondMarker));
    // Hides the pane first, so the menu action has to bring it back as well as move the focus.
    controller().toggleStyles();
    ASSERT_FALSE(controller().stylesVisible);

    chooseFromMenu("focusRelatedCSS");
    EXPECT_TRUE(controller().stylesVisible);
    EXPECT_EQ(
        status(),
        L("スタイル内の一致 CSS 一覧から選択してください。完全なセレクタは編集欄に表示します。"));
    GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(controller().window->gobj()));
    GtkWidget* matches = GTK_WIDGET(controller().editorViews.matches->gobj());
    // The focus may rest on a widget inside the matches control, so descendants count too. It can
    // also be null when nothing is focused.
    EXPECT_TRUE(focus && (focus == matches || gtk_widget_is_ancestor(focus, matches)));
}

TEST_F(ElementActionsTest, ChoosingAnAncestorSelectsItInThePage) {
    ASSERT_TRUE(selectInPage(secondMarker));
    const auto& ancestors = controller().ancestorRecords;
    // Needed before the subtraction below, which is unsigned and would wrap round with fewer than
    // two records.
    ASSERT_GE(ancestors.size(), 2u);
    // The one before the element itself is its parent.
    const std::size_t parent = ancestors.size() - 2;
    ASSERT_TRUE(ancestors[parent].selector.has_value());
    // Copied by value, because `ancestors` refers to the controller's own records and these can
    // change once another element is selected.
    const std::string parentSelector = *ancestors[parent].selector;

    controller().previewViews.ancestorPicker->selectIndex(parent);
    controller().pickAncestor();
    EXPECT_TRUE(runUntil([&] { return controller().tabState().element == parentSelector; }));
    EXPECT_EQ(parentSelector, "#copy-fixture");

    // An index past the records does nothing.
    controller().previewViews.ancestorPicker->selectIndex(std::nullopt);
    controller().pickAncestor();
    // Gives the page time to answer, so a selection sent by mistake would have arrived before the
    // check.
    roundTrip();
    EXPECT_EQ(controller().tabState().element, parentSelector);
}

TEST_F(ElementActionsTest, AMatchOpensAsAVirtualCopyAndTheAddedCSSComesBackWithTheCopysEditsKept) {
    load(".kept { color: red; }\n");
    ASSERT_TRUE(selectInPage(secondMarker));
    ASSERT_FALSE(controller().matched.empty());
    ASSERT_TRUE(controller().matched.front().key.has_value());
    // Copied while the match list is known to be filled; it later identifies the copy both as the
    // active source and in the cache.
    const std::string key = *controller().matched.front().key;

    // The prompt item opens nothing.
    controller().editorViews.matches->selectIndex(0);
    controller().pickMatch();
    EXPECT_FALSE(controller().tabState().activeSource.has_value());

    // Item 0 is the prompt, so item 1 stands for the first match, the one whose key was taken
    // above.
    controller().editorViews.matches->selectIndex(1);
    controller().pickMatch();
    ASSERT_TRUE(runUntil([&] { return controller().tabState().activeSource == key; }));
    ASSERT_NE(code().find("rgb(10, 20, 30)"), std::string::npos) << code();
    // The caret goes to the start so the typed comment lands ahead of the stylesheet's own text.
    editor().select(TextRange{0, 0});
    typeText("/* edited */");
    const std::string edited = code();

    controller().showOverrides();
    EXPECT_FALSE(controller().tabState().activeSource.has_value());
    EXPECT_EQ(controller().tabState().context, std::nullopt);
    EXPECT_EQ(code(), ".kept { color: red; }\n");
    // The copy's edit must not be undoable here, or an undo could carry the copy's text into the
    // added CSS.
    EXPECT_FALSE(editor().canUndo());
    // The edited text is kept under the copy's key, although the editor now shows the added CSS.
    EXPECT_EQ(controller().tabState().virtualCache.at(key), edited);
    EXPECT_EQ(controller().editorViews.editorTitle->get_text().raw(), L("ローカル追加 CSS"));
    EXPECT_EQ(controller().windowTitle(), L("Quarnet — ローカル追加 CSS"));
}

} // namespace
} // namespace quarnet
