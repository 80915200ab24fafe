// Typing the characters that come in pairs: what gets its closer, what types over a closer,
// and where nothing happens but the character itself.

#include "CSSTestSupport.hpp"
#include "CaretText.hpp"
#include "css/CSSBraceEditing.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct TypedCase {
    const char* name;
    std::u16string before; // with the caret marked
    char16_t typed;
    // The text afterwards, with the caret marked; empty: the character is typed alone.
    std::u16string after;
};

void PrintTo(const TypedCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class TypedPairTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedPairTest, GivesTheExpectedTextAndCaret) {
    const CaretText before = caretText(GetParam().before);
    // Only proposes an edit; the text stays as it was until the test applies the answer below.
    const auto answer = CSSBraceEditing::typed(before.text, before.selection, GetParam().typed);
    // No answer means that the character goes in as ordinary typing, which is what an empty
    // expectation stands for.
    if (GetParam().after.empty()) {
        EXPECT_FALSE(answer);
        return;
    }
    ASSERT_TRUE(answer);
    std::u16string text = before.text;
    // The range refers to the text before typing and need not be empty: typing over a brace on a
    // later line also takes away the blanks around the caret.
    text.replace(answer->range.location, answer->range.length, answer->text);
    const CaretText expected = caretText(GetParam().after);
    EXPECT_EQ(toUtf8(text), toUtf8(expected.text));
    // The caret is a position in the edited text. In ParenthesisAtTheEnd the parenthesis is typed
    // at 15 and the caret ends at 16, between the new pair.
    EXPECT_EQ(answer->caret, expected.selection.location);
}

// An opener gets its closer at the end of the text or before a blank, a semicolon or a closer, but
// not before a word. A closer is typed over only if it comes next and matches the innermost
// opener, so a parenthesis before "]" stays alone. A brace may skip blanks and a line end to reach
// its closer; on the same line those blanks are kept, on a later line they go. A string left open
// ends with its line, so a quote on the next line starts a new pair.
INSTANTIATE_TEST_SUITE_P(
    CSSBraceEditing, TypedPairTest,
    testing::Values(
        TypedCase{"ParenthesisAtTheEnd", u"a { width: calc‸", u'(', u"a { width: calc(‸)"},
        TypedCase{"ParenthesisBeforeSemicolon", u"a { b: url‸; }", u'(', u"a { b: url(‸); }"},
        TypedCase{"ParenthesisBeforeAWordStaysAlone", u"a { b: ‸red }", u'(', u""},
        TypedCase{"BracketInASelector", u"input‸ {}", u'[', u"input[‸] {}"},
        TypedCase{"DoubleQuoteInAValue", u"a { content: ‸ }", u'"', u"a { content: \"‸\" }"},
        TypedCase{"SingleQuoteBeforeAParenthesis", u"a { b: url(‸) }", u'\'', u"a { b: url('‸') }"},
        TypedCase{"QuoteTypesOverTheClosingQuote", u"a { content: \"ab‸\" }", u'"',
                  u"a { content: \"ab\"‸ }"},
        TypedCase{"OtherQuoteInsideAStringStaysAlone", u"a { content: \"ab‸\" }", u'\'', u""},
        TypedCase{"QuoteInsideAStringBeforeTextStaysAlone", u"a { content: \"a‸b\" }", u'"', u""},
        TypedCase{"ParenthesisInsideAStringStaysAlone", u"a { content: \"‸\" }", u'(', u""},
        TypedCase{"QuoteInACommentStaysAlone", u"/* it‸ */", u'\'', u""},
        TypedCase{"BracketInACommentStaysAlone", u"/* ‸ */", u'[', u""},
        TypedCase{"AfterABackslashStaysAlone", u"a\\‸", u'(', u""},
        TypedCase{"ClosingParenthesisTypesOver", u"a { b: url(x‸) }", u')', u"a { b: url(x)‸ }"},
        TypedCase{"BraceOnALaterLineTypesOverAndDropsTheLinesBlanks", u"a {\n   color: red; ‸ \n}",
                  u'}', u"a {\n   color: red;\n}‸"},
        TypedCase{"BraceKeepsItsIndentation", u"@media x {\n  a {\n    b: c;‸\n  }\n}", u'}',
                  u"@media x {\n  a {\n    b: c;\n  }‸\n}"},
        TypedCase{"BraceOnTheSameLineTypesOver", u"a { b: c; ‸ }", u'}', u"a { b: c;  }‸"},
        TypedCase{"BraceAfterCRLF", u"a {\r\n  b: c;‸\r\n}\r\n", u'}', u"a {\r\n  b: c;\r\n}‸\r\n"},
        TypedCase{"BraceWithTextBeforeTheCloserStaysAlone", u"a { b: c;‸ d: e; }", u'}', u""},
        TypedCase{"BraceOutsideABlockStaysAlone", u"a { b: c; }\n‸\n}", u'}', u""},
        TypedCase{"BraceInAStringStaysAlone", u"a { content: \"‸\n}", u'}', u""},
        TypedCase{"BraceInACommentStaysAlone", u"a { /* ‸ */\n}", u'}', u""},
        TypedCase{"BraceInsideParenthesesStaysAlone", u"a { b: url(‸\n}", u'}', u""},
        TypedCase{"ClosingBracketTypesOverInsideParentheses", u":is([x‸]) {}", u']',
                  u":is([x]‸) {}"},
        TypedCase{"ClosingParenthesisWithoutOpenerStaysAlone", u"a ‸) {}", u')', u""},
        TypedCase{"ClosingParenthesisBeforeBracketStaysAlone", u"a[x‸] {}", u')', u""},
        TypedCase{"ClosingParenthesisInsideAStringStaysAlone", u"a { b: \"(‸)\" }", u')', u""},
        TypedCase{"UnclosedStringOnAnEarlierCRLFLineIsOver", u"a { content: \"open\r\n  b: ‸ }",
                  u'"', u"a { content: \"open\r\n  b: \"‸\" }"},
        TypedCase{"QuoteOverTheQuoteOfAStringOnACRLFLine", u"a {\r\n  content: 'x‸'\r\n}", u'\'',
                  u"a {\r\n  content: 'x'‸\r\n}"},
        TypedCase{"BraceStillExpands", u"a ‸", u'{', u"a {\n  ‸\n}"},
        TypedCase{"OtherCharactersAreTypedAlone", u"a ‸", u'x', u""}),
    [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// The range selects the c at position 7. With a selection there is no answer, even for a character
// that would otherwise get its closer.
TEST(TypedPairTest, ASelectionIsReplacedByTheCharacterAlone) {
    EXPECT_FALSE(CSSBraceEditing::typed(u"a { b: c }", TextRange{7, 1}, u'('));
}

} // namespace
} // namespace quarnet
