// Ctrl+/ on lines, declarations and comments; toggling twice gives the text back.

#include "CSSTestSupport.hpp"
#include "CaretText.hpp"
#include "css/CSSCommentToggle.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

struct ToggleCase {
    const char* name;
    std::u16string before; // caret or selection marked
    // Afterwards, caret or selection marked; empty: nothing to toggle.
    std::u16string after;
};

// GoogleTest finds this overload by argument-dependent lookup; without it, a failing case would be
// printed as raw bytes.
void PrintTo(const ToggleCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Takes the text by value, so the caller keeps the original to compare with. Locations and lengths
// count UTF-16 units.
std::u16string applied(std::u16string text, const CSSCommentToggle::Edit& edit) {
    text.replace(edit.range.location, edit.range.length, edit.text);
    return text;
}

class CommentToggleTest : public testing::TestWithParam<ToggleCase> {};

TEST_P(CommentToggleTest, TogglesAndTogglesBack) {
    const CaretText before = caretText(GetParam().before);
    const auto edit = CSSCommentToggle::toggle(before.text, before.selection);
    if (GetParam().after.empty()) {
        EXPECT_FALSE(edit);
        return;
    }
    ASSERT_TRUE(edit);
    const std::u16string text = applied(before.text, *edit);
    const CaretText expected = caretText(GetParam().after);
    EXPECT_EQ(toUtf8(text), toUtf8(expected.text));
    // The expected selection comes from the marks in after, so it is a position in the edited
    // text. The second toggle starts from the selection checked here, so a wrong one could also
    // spoil the way back.
    EXPECT_EQ(edit->selection, expected.selection);

    // The second toggle restores the text, wherever it leaves the caret.
    const auto back = CSSCommentToggle::toggle(text, edit->selection);
    ASSERT_TRUE(back);
    EXPECT_EQ(toUtf8(applied(text, *back)), toUtf8(before.text));
}

// In the first case the caret moves from 9 to 12, because the three-character opening goes in
// before it. Comments do not nest in CSS, so inner marks get a backslash between their two
// characters; otherwise the inner closing mark would end the outer comment early. That applies to
// marks inside a string too, since quotes mean nothing within a comment. The names returned by the
// lambda must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(
    CSSCommentToggle, CommentToggleTest,
    testing::Values(
        ToggleCase{"DeclarationAtTheCaret", u"a {\n  col‸or: red;\n  margin: 0;\n}",
                   u"a {\n  /* col‸or: red; */\n  margin: 0;\n}"},
        ToggleCase{"CaretAfterTheDeclarationOnItsLine", u"a {\n  color: red;‸\n  margin: 0;\n}",
                   u"a {\n  /* color: red; */‸\n  margin: 0;\n}"},
        ToggleCase{"OneDeclarationOfAOneLineRule", u"a { color: red; mar‸gin: 0 }",
                   u"a { color: red; /* mar‸gin: 0 */ }"},
        ToggleCase{"CommentAtTheCaretComesOut", u"a { /* col‸or: red; */ }", u"a { col‸or: red; }"},
        ToggleCase{"CommentAloneOnTheLineComesOut", u"a {\n‸  /* color: red; */\n}",
                   u"a {\n‸  color: red;\n}"},
        ToggleCase{"SelectedLines", u"a {\n  ⟨color: red;\n  margin⟩: 0;\n}",
                   u"a {\n  ⟨/* color: red;\n  margin: 0; */⟩\n}"},
        ToggleCase{"SelectionEndingAtALineStartLeavesThatLine", u"⟨a { b: c }\n⟩d { e: f }",
                   u"⟨/* a { b: c } */⟩\nd { e: f }"},
        ToggleCase{"CRLFLines", u"a {\r\n  ⟨color: red;\r\n  margin: 0;\r\n⟩}",
                   u"a {\r\n  ⟨/* color: red;\r\n  margin: 0; */⟩\r\n}"},
        ToggleCase{"DeclarationInCRLFText", u"a {\r\n  color: red;‸\r\n}",
                   u"a {\r\n  /* color: red; */‸\r\n}"},
        ToggleCase{"InnerCommentsAreEscaped", u"⟨a { color: red; /* brand */ }⟩",
                   u"⟨/* a { color: red; /\\* brand *\\/ } */⟩"},
        ToggleCase{"CommentMarksInAStringAreNoComment", u"a { content: \"/* x */\"‸; }",
                   u"a { /* content: \"/\\* x *\\/\"‸; */ }"},
        ToggleCase{"SelectorLineWithoutDeclaration", u".ca‸rd {", u"/* .ca‸rd { */"}),
    [](const testing::TestParamInfo<ToggleCase>& info) { return std::string(info.param.name); });

TEST(CommentToggleTest, BlankLineOrEmptyTextHasNothingToToggle) {
    EXPECT_FALSE(CSSCommentToggle::toggle(u"", TextRange{0, 0}));
    // Position 5 lies between the two spaces of the blank line.
    EXPECT_FALSE(CSSCommentToggle::toggle(u"a {\n  \n}", TextRange{5, 0}));
    // A range of five units on a text of one gives no edit; it is not cut to fit.
    EXPECT_FALSE(CSSCommentToggle::toggle(u"a", TextRange{0, 5}));
}

} // namespace
} // namespace quarnet
