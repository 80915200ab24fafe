// Declarations the page does not support are underlined in the editor where they are written,
// from the same check that counts them in the status line, and the underlines follow every
// application of the text.

#include "app/DeclarationMarks.hpp"

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

class DeclarationMarksTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        ASSERT_NE(controller().code, nullptr);
        ASSERT_TRUE(runUntil([this] { return controller().engineVocabulary != nullptr; }))
            << "the sample page's bridge is up";
    }

    CSSEditorView& editor() const { return *controller().code; }

    // The marked texts, in text order.
    std::vector<std::string> marked() const {
        std::vector<std::string> texts;
        const std::string text = editor().text();
        for (const auto& mark : editor().marks().marks()) {
            texts.push_back(text.substr(static_cast<std::size_t>(mark.range.location),
                                        static_cast<std::size_t>(mark.range.length)));
        }
        return texts;
    }

    [[nodiscard]] bool marksBecome(const std::vector<std::string>& expected) {
        return runUntil([&] { return marked() == expected; });
    }
};

TEST_F(DeclarationMarksTest, UnderlinesFollowTheUnsupportedDeclarationsAndVanishWhenFixed) {
    controller().replaceCode("h1 { colr: red; color: blue;\n  width: bogus ; /* ok */ }\n"
                             "@media print { h1 { bogus-property: 1 } }",
                             Undo::record);
    ASSERT_TRUE(marksBecome({"colr: red", "width: bogus"}));
    EXPECT_EQ(editor().marks().reasonAt(6), L("WebKit が対応していないプロパティです: %@", "colr"));
    EXPECT_EQ(editor().marks().reasonAt(33),
              L("WebKit はこの値を %@ に使えません（未対応または無効な値）", "width"));
    EXPECT_EQ(editor().marks().reasonAt(20), std::nullopt);
    EXPECT_EQ(std::string(controller().editorViews.status->get_text()),
              L("WebKit 未対応または無効な宣言 %@ 件 • コードは保持しています", 2));

    // Typing the missing letter: the mark moves with the text until the page has judged it.
    editor().grabFocus();
    editor().select(TextRange{8, 0});
    typeText("o");
    EXPECT_TRUE(marksBecome({"width: bogus"}));

    editor().select(TextRange{39, 5});
    typeText("1px");
    EXPECT_TRUE(marksBecome({}));
    EXPECT_EQ(std::string(controller().editorViews.status->get_text()),
              L("ローカル反映中 • 元サイトには保存しません"));
}

TEST_F(DeclarationMarksTest, OpenBracesClearTheUnderlines) {
    controller().replaceCode("h1 { colr: red; }", Undo::record);
    ASSERT_TRUE(marksBecome({"colr: red"}));
    controller().replaceCode("h1 { colr: red; ", Undo::record);
    EXPECT_TRUE(marked().empty()) << "a text with open braces is not judged";
}

} // namespace
} // namespace quarnet
