// A rule a page's script made lives in no text of the page: choosing it offers to copy it
// into the added CSS, where it is located and edited like any other rule.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>
#include <string>

namespace quarnet {
namespace {

using testing::runUntil;

// Runs against the bridge fixtures instead of the preview ones. Each test starts with one known
// rule in the added CSS and the matches of #target already listed, so any text beyond that rule
// comes from the choice under test.
class ScriptedRulesTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        // Replaces the server the base class has just made. This has to come before openPage,
        // which builds the address from whichever server is current.
        server =
            std::make_unique<testing::TestHTTPServer>(std::string(QUARNET_FIXTURES) + "/bridge");
        ASSERT_TRUE(openPage("/pages/scripted.html"));
        controller().replaceCode(kept, Undo::discardHistory);
        inBridge("window.__quarnet.select('#target')");
        // The matches arrive through the main loop after the selection, so a test that chose
        // earlier could search an empty or partial list.
        ASSERT_TRUE(runUntil([&] { return controller().matched.size() == 6; }));
    }

    // Chooses the match whose CSSOM text is this one in the matches popup.
    void choose(const std::string& cssText) {
        for (std::size_t index = 0; index < controller().matched.size(); ++index) {
            // The comparison is exact, so callers pass the serialized form, with its line breaks,
            // four-space indents and colours such as rgb(0, 0, 200).
            if (controller().matched[index].cssText == cssText) {
                // Popup positions run one ahead of the matches: matched[0] is item 1.
                controller().editorViews.matches->selectIndex(index + 1);
                controller().pickMatch();
                return;
            }
        }
        // Not fatal by itself: the test goes on and stops at its wait for the dialog.
        ADD_FAILURE() << "no match " << cssText;
    }

    [[nodiscard]] std::string code() const { return controller().code->text(); }

    const std::string kept = ".kept { color: red; }";
};

TEST_F(ScriptedRulesTest, ChoosingARuleAScriptMadeCopiesItIntoTheAddedCSSLocated) {
    choose("@media (min-width: 1px) {\n    #target { padding-top: 3px; }\n}");
    ASSERT_TRUE(runUntil([] { return openDialog() != nullptr; }));
    EXPECT_EQ(
        std::string(openDialog()->property_text().get_value()),
        L("このルールはページのスクリプトが作ったもので、ページの CSS テキストにはありません。"));
    ASSERT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));

    // The kept text has no final newline, so the copy must add one before the rule, and it ends
    // with another.
    const std::string copied = ".kept { color: red; }\n@media (min-width: 1px) {\n"
                               "    #target { padding-top: 3px; }\n}\n";
    ASSERT_TRUE(runUntil([&] { return code() == copied; })) << code();
    EXPECT_EQ(controller().tabState().selector, "#target");
    EXPECT_EQ(controller().tabState().context,
              std::optional<std::vector<std::string>>({"@media (min-width: 1px)"}));
    const auto rule = controller().targetRule();
    ASSERT_TRUE(rule);
    // Editor selections count UTF-16 units, so the expected range is computed from the converted
    // text.
    EXPECT_EQ(controller().code->selection(), CSSDocument(toUtf16(copied)).editingRange(*rule));
    EXPECT_EQ(status(), L("スクリプトが作ったルールを追加 CSS の末尾にコピーしました。"));

    // Ready to edit: the inspector writes into the copy.
    Gtk::Entry& field = *controller().editorViews.inspector.at("padding-top").field;
    EXPECT_TRUE(field.get_sensitive());
    // The number is typed without a unit, and 9px is expected in the text.
    field.set_text("9");
    controller().editProperty("padding-top");
    EXPECT_TRUE(runUntil([&] {
        return code().find("#target { padding-top: 9px; }") != std::string::npos ||
               code().find("padding-top: 9px;") != std::string::npos;
    })) << code();
    // Asking the page itself shows that the edit reached the rendered document and not just the
    // editor.
    EXPECT_TRUE(runUntil([&] { return computedStyle("#target", "padding-top") == "9px"; }));
}

TEST_F(ScriptedRulesTest, CancellingKeepsEverythingAndAWrittenRuleStillOpensItsCopy) {
    choose("#target { color: rgb(0, 0, 200); }");
    ASSERT_TRUE(runUntil([] { return openDialog() != nullptr; }));
    ASSERT_TRUE(respondToDialog(Gtk::ResponseType::CANCEL));
    EXPECT_TRUE(runUntil([] { return openDialog() == nullptr; }));
    EXPECT_EQ(code(), kept);
    EXPECT_FALSE(controller().tabState().activeSource);

    // The rule of the block no script touched.
    for (std::size_t index = 0; index < controller().matched.size(); ++index) {
        // The scripted test comes first so that the key is read only for rules found in the page's
        // text.
        if (!controller().matched[index].scripted &&
            controller().matched[index].key->ends_with("style:1")) {
            controller().editorViews.matches->selectIndex(index + 1);
            controller().pickMatch();
        }
    }
    EXPECT_TRUE(runUntil([&] { return controller().tabState().activeSource.has_value(); }));
    // Checked after the source has opened, when a dialog raised by the choice would be showing.
    EXPECT_EQ(openDialog(), nullptr);
}

} // namespace
} // namespace quarnet
