// Colour swatches beside the editor's text: which lines show one, and the colour chooser that
// a swatch opens writing its answer back in the value's own notation, as one undo step.

#include "app/ColorSwatchGutter.hpp"

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/ColorChooser.hpp"
#include "app/EditorActions.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <optional>
#include <string>

namespace quarnet {
namespace {

using ColorNotation::Color;
using testing::runUntil;

// Runs the gutter inside the real editor, with the colour chooser replaced by a lambda that stores
// the request and the reply callback. A test picks a swatch, inspects what was asked, and then
// delivers the choice itself through answer(), so it decides what happens while the chooser is
// open. SetUp loads a six-line style sheet, and the tests address its lines by number from 0.
// shownOn() turns a swatch back into its source text, so the expectations compare notation as well
// as colour.
class ColorSwatchGutterTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        setColorChooserOverride([this](const ColorChoice& choice, ColorAnswer answer) {
            request = choice;
            pendingAnswer = std::move(answer);
        });
        launch();
        ASSERT_NE(controller().code, nullptr);
        controller().replaceCode(".card {\n"
                                 "  color: #abc;\n"
                                 "  border: 1px solid rgb(1, 2, 3);\n"
                                 "  /* red */ content: \"blue\";\n"
                                 "  background: linear-gradient(teal, Navy);\n"
                                 "}",
                                 Undo::discardHistory);
    }

    void TearDown() override {
        // The override's lambda captures this, so it and the stored reply are dropped before the
        // base fixture shuts down and the test object goes away.
        pendingAnswer = {};
        setColorChooserOverride({});
        AppFixture::TearDown();
    }

    CSSEditorView& editor() const { return *controller().code; }
    ColorSwatchGutter& swatches() const { return editor().swatches(); }

    std::string shownOn(int line) const {
        const auto value = swatches().colorOnLine(line);
        if (!value) {
            return {};
        }
        return editor().text().substr(static_cast<std::size_t>(value->range.location),
                                      static_cast<std::size_t>(value->range.length));
    }

    void answer(std::optional<Color> color) {
        ASSERT_TRUE(pendingAnswer);
        // The callback is moved out and the member emptied before the call, so a reply that opened
        // another chooser would not have its new callback wiped. It also makes pendingAnswer a
        // reliable sign of whether a chooser still waits.
        auto reply = std::move(pendingAnswer);
        pendingAnswer = {};
        reply(color);
    }

    // Keeps the last request even after it was answered; only pendingAnswer is cleared by
    // answer().
    std::optional<ColorChoice> request;
    ColorAnswer pendingAnswer;
};

TEST_F(ColorSwatchGutterTest, LinesThatWriteAColourShowIt) {
    EXPECT_EQ(shownOn(0), "");
    EXPECT_EQ(shownOn(1), "#abc");
    EXPECT_EQ(shownOn(2), "rgb(1, 2, 3)");
    EXPECT_EQ(shownOn(3), "") << "neither comments nor strings hold colours";
    EXPECT_EQ(shownOn(4), "teal");
    // The caret in the line's second colour makes it the line's swatch.
    editor().select(TextRange{static_cast<std::int64_t>(editor().text().find("Navy")) + 1, 0});
    EXPECT_EQ(shownOn(4), "Navy");
    // A line number past the end of the text yields no swatch.
    EXPECT_EQ(shownOn(99), "");
}

TEST_F(ColorSwatchGutterTest, TheChosenColourIsWrittenInTheValuesNotation) {
    ASSERT_TRUE(swatches().pickOnLine(1));
    ASSERT_TRUE(request);
    // The short form doubles each digit, so #abc is #aabbcc and blue is 0xcc / 255 = 0.8.
    EXPECT_NEAR(request->initial.blue, 0xcc / 255.0, 0.001);
    EXPECT_TRUE(controller().isShowingDialog());
    answer(Color{1, 0, 0, 1});
    EXPECT_FALSE(controller().isShowingDialog());
    EXPECT_EQ(shownOn(1), "#f00");

    ASSERT_TRUE(swatches().pickOnLine(2));
    answer(Color{0, 0, 1, 0.5});
    // The comma form and the name rgb stay, and the alpha is added as a fourth number because it
    // is below 1.
    EXPECT_EQ(shownOn(2), "rgb(0, 0, 255, 0.5)");
    // The page receives the edit some time after the editor has it, so this is polled.
    EXPECT_TRUE(runUntil([this] {
        return controller().tabState().overrideCSS.find("rgb(0, 0, 255, 0.5)") != std::string::npos;
    })) << "the edit is applied to the page like typing";

    editor().undo();
    EXPECT_EQ(shownOn(2), "rgb(1, 2, 3)");
    EXPECT_EQ(shownOn(1), "#f00");
    editor().undo();
    EXPECT_EQ(shownOn(1), "#abc");
}

TEST_F(ColorSwatchGutterTest, ACancelledOrOutdatedChoiceChangesNothing) {
    const std::string before = editor().text();
    ASSERT_TRUE(swatches().pickOnLine(4));
    answer(std::nullopt);
    EXPECT_EQ(editor().text(), before);

    ASSERT_TRUE(swatches().pickOnLine(4));
    // The value changes while the chooser is open.
    std::string changed = before;
    // "gold" is as long as "teal", so the old range still fits the text and only its content shows
    // that the answer is outdated.
    changed.replace(changed.find("teal"), 4, "gold");
    controller().replaceCode(changed, Undo::record);
    answer(Color{1, 1, 1, 1});
    EXPECT_EQ(editor().text(), changed);
}

// The editor's context menu (reached with the Menu key) offers the colour at the caret.
bool contextMenuOffers(GtkWidget* view, const char* action) {
    // The view keeps ownership of this menu, so it is not adopted, while each section link below
    // comes with a reference that has to be released. Only items directly inside sections are
    // looked at, not submenus.
    GMenuModel* menu = gtk_text_view_get_extra_menu(GTK_TEXT_VIEW(view));
    for (int section = 0; menu && section < g_menu_model_get_n_items(menu); ++section) {
        const auto items = GObjectPtr<GMenuModel>::adopt(
            g_menu_model_get_item_link(menu, section, G_MENU_LINK_SECTION));
        for (int item = 0; items && item < g_menu_model_get_n_items(items.get()); ++item) {
            char* name = nullptr;
            // The "s" format hands back a newly allocated copy, which owned frees on both the
            // match and the no-match path.
            if (g_menu_model_get_item_attribute(items.get(), item, G_MENU_ATTRIBUTE_ACTION, "s",
                                                &name)) {
                const GUniquePtr<char> owned(name);
                if (std::string(name) == action) {
                    return true;
                }
            }
        }
    }
    return false;
}

TEST_F(ColorSwatchGutterTest, TheCaretsColourCanBeChosenFromTheKeyboard) {
    GtkWidget* view = GTK_WIDGET(editor().sourceView());
    ASSERT_TRUE(contextMenuOffers(view, chooseColorAction));
    ASSERT_TRUE(contextMenuOffers(view, toggleCommentAction));
    editor().select(TextRange{static_cast<std::int64_t>(editor().text().find("Navy")), 0});
    ASSERT_TRUE(gtk_widget_activate_action(view, chooseColorAction, nullptr));
    answer(Color{0, 128 / 255.0, 0, 1});
    // rgb(0, 128, 0) has the CSS name green, and the value it replaces was written as a name. The
    // caret stood right before "Navy", so a colour's start counts as being in it.
    EXPECT_NE(editor().text().find("linear-gradient(teal, green)"), std::string::npos);

    editor().select(TextRange{2, 0});
    EXPECT_FALSE(swatches().pickAtCaret());
    // request is still set from the earlier pick, so the empty pendingAnswer is what shows that no
    // second chooser opened.
    EXPECT_FALSE(request && pendingAnswer);
}

} // namespace
} // namespace quarnet
