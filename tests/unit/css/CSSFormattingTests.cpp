/*
 * Pins down what CSSFormatting may change in a stylesheet and what it must leave alone. A table of
 * texts with their expected layouts runs first, and each result is formatted a second time to
 * prove that the layout is stable. Smaller tests cover the mapping of positions, the measuring of
 * lines and the guess whether a text is minified. The randomized test feeds generated stylesheets
 * through the formatter and compares each text before and after in two reduced forms: its units
 * without free white space, and its rules with their declarations. Those forms ignore layout, so
 * no expected output has to be written for random input.
 */
#include "CSSTestSupport.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"

#include <gtest/gtest.h>
#include <random>

namespace quarnet {
namespace {

// One row of the layout table. The name also becomes the suffix of the googletest name, so it has
// to be unique within the table and made of ASCII letters, digits or underscores.
struct FormatCase {
    const char* name;
    std::u16string text;
    // The exact expected output, line breaks included. It has to be a fixed point too, because the
    // test formats the result again and expects no change.
    std::u16string formatted;
};

// Found by argument-dependent lookup, so it must stay in the namespace of FormatCase. Without it
// googletest would describe a failing parameter by the raw bytes of the struct.
void PrintTo(const FormatCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

// Both sides are compared as UTF-8, so a failure shows readable text rather than lists of char16_t
// units.
TEST_P(FormatTest, LaysTheTextOutKeepingEveryToken) {
    const auto result = CSSFormatting::format(GetParam().text);
    EXPECT_EQ(toUtf8(result.text), toUtf8(GetParam().formatted));
    // Formats the output rather than the input: a rule that adds a space or a blank line on each
    // pass would satisfy the first check and fail here.
    EXPECT_EQ(toUtf8(CSSFormatting::format(result.text).text), toUtf8(result.text))
        << "formatting again changes nothing";
}

INSTANTIATE_TEST_SUITE_P(
    CSSFormatting, FormatTest,
    testing::Values(
        FormatCase{"NestedBlocksIndentByDepth",
                   u"@media (min-width:1px){.a{color:red;margin:0}.b{}@supports (x:y){i{j:k}}}",
                   u"@media (min-width:1px) {\n  .a {\n    color: red;\n    margin: 0\n  }\n"
                   u"  .b {}\n  @supports (x:y) {\n    i {\n      j: k\n    }\n  }\n}"},
        FormatCase{"CSSNesting", u".a{color:red;&:hover{color:blue}}",
                   u".a {\n  color: red;\n  &:hover {\n    color: blue\n  }\n}"},
        FormatCase{"CommentsBetweenAndInsideRules",
                   u"/* head */\n.a{color:red;/* why */margin:/* m */0}/* between */\n"
                   u".b{/* inside */}\n/* last */",
                   u"/* head */\n.a {\n  color: red; /* why */\n  margin: /* m */0\n} "
                   u"/* between */\n.b { /* inside */\n}\n/* last */"},
        FormatCase{"CommentsOnTheirOwnLinesStayThere",
                   u".a{\n/* first */\ncolor:red;\n/* before the end */\n}",
                   u".a {\n  /* first */\n  color: red;\n  /* before the end */\n}"},
        FormatCase{"StringsHoldingBracesAndSemicolons", u"a{content:\"{;}\";quotes:'x;y' \"}\"}",
                   u"a {\n  content: \"{;}\";\n  quotes: 'x;y' \"}\"\n}"},
        FormatCase{"UnquotedURLWithParentheses", u"a{background:url(a(b);c{d}.png) no-repeat}",
                   u"a {\n  background: url(a(b);c{d}.png) no-repeat\n}"},
        FormatCase{"DataURLKept",
                   u"@font-face{font-family:X;src:url(data:font/woff2;base64,AA+/{}==) "
                   u"format(\"woff2\")}",
                   u"@font-face {\n  font-family: X;\n  src: url(data:font/woff2;base64,AA+/{}==) "
                   u"format(\"woff2\")\n}"},
        FormatCase{"Escapes", u".a\\{b{x:y\\;z}.c\\:d{e:f}.g\\ {h:i\\ }",
                   u".a\\{b {\n  x: y\\;z\n}\n.c\\:d {\n  e: f\n}\n.g\\  {\n  h: i\\ \n}"},
        FormatCase{"ImportantWithAndWithoutSpaces",
                   u"a{color:red!important;margin:0 ! important;padding:0 !IMPORTANT}",
                   u"a {\n  color: red!important;\n  margin: 0 ! important;\n"
                   u"  padding: 0 !IMPORTANT\n}"},
        FormatCase{"CarriageReturnLineFeedText", u"a {\r\n  color: red;\r\n}\r\nb{c:d}",
                   u"a {\r\n  color: red;\r\n}\r\nb {\r\n  c: d\r\n}"},
        FormatCase{"UnbalancedText", u"a{color:red}}b{c:d", u"a {\n  color: red\n}\n}\nb {\n  c:d"},
        FormatCase{"UnclosedCommentAndStringRunToTheEnd", u"a{b:c}/* open  \n",
                   u"a {\n  b: c\n} /* open  \n"},
        FormatCase{"UnclosedString", u"a{content:\"open  ", u"a {\n  content:\"open  "},
        FormatCase{"AlreadyFormattedTextUnchanged",
                   u"/* Theme */\n\n:root {\n  --accent: #06c;\n}\n\n@media (min-width: 40em) {\n"
                   u"  .card > h2,\n  .card > h3 {\n    color: var(--accent); /* brand */\n"
                   u"    margin: 0 0 .5em;\n  }\n\n  .empty {\n  }\n  .none {}\n}\n",
                   u"/* Theme */\n\n:root {\n  --accent: #06c;\n}\n\n@media (min-width: 40em) {\n"
                   u"  .card > h2,\n  .card > h3 {\n    color: var(--accent); /* brand */\n"
                   u"    margin: 0 0 .5em;\n  }\n\n  .empty {\n  }\n  .none {}\n}\n"},
        FormatCase{"CustomPropertyValuesUnchanged",
                   u":root{--empty:;--spaced:  a  b ;--block:{a:b;c{ d }};--x:1}",
                   u":root {\n  --empty:;\n  --spaced:  a  b;\n  --block:{a:b;c{ d }};\n"
                   u"  --x:1\n}"},
        FormatCase{
            "UnknownAtRulesUnchanged",
            u"@font-feature-values Foo{@styleset{nice:12}}@custom-thing x{a  b;c{ d }}p{x:y}",
            u"@font-feature-values Foo {\n  @styleset {\n    nice: 12\n  }\n}\n"
            u"@custom-thing x{a  b;c{ d }}\np {\n  x: y\n}"},
        FormatCase{
            "AtRuleStatements",
            u"@charset \"utf-8\";@import url(\"a.css\") screen;@layer a,b;a{b:c}",
            u"@charset \"utf-8\";\n@import url(\"a.css\") screen;\n@layer a,b;\na {\n  b: c\n}"},
        FormatCase{
            "KeyframesAndPrefixedAtRules", u"@-webkit-keyframes s{0%{opacity:0}to{opacity:1}}",
            u"@-webkit-keyframes s {\n  0% {\n    opacity: 0\n  }\n  to {\n    opacity: 1\n  }\n}"},
        FormatCase{"BlankLinesShrinkToOne", u"a{}\n\n\n\nb{}\n\n", u"a {}\n\nb {}\n"},
        FormatCase{"TheTextsOwnIndentation", u"a {\n    color: red;\n}\nb{c:d}",
                   u"a {\n    color: red;\n}\nb {\n    c: d\n}"},
        FormatCase{"TabIndentation", u"a {\n\tcolor: red;\n}\nb{c:d}",
                   u"a {\n\tcolor: red;\n}\nb {\n\tc: d\n}"},
        FormatCase{"ByteOrderMarkStaysFirst", u"\uFEFF a{b:c}", u"\uFEFFa {\n  b: c\n}"},
        FormatCase{"NoBreakSpaceIsNoWhiteSpace", u"a\u00A0{b:\u00A0c}",
                   u"a\u00A0 {\n  b: \u00A0c\n}"},
        FormatCase{"EmptyText", u"", u""}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

// The input has 17 units and the output 23, so each expectation below maps an index of the first
// into the second.
TEST(CSSFormattingPositions, MapsKeptTextExactlyAndReplacedSpaceToWhatFollows) {
    const std::u16string text = u"a{color:red}  b{}";
    const auto result = CSSFormatting::format(text);
    // Asserted before the mapping, since the positions searched for below mean nothing if the
    // layout itself is different.
    ASSERT_EQ(toUtf8(result.text), "a {\n  color: red\n}\nb {}");
    EXPECT_EQ(result.formattedPosition(0), 0);
    // Kept text maps unit by unit: `red` starts at 8 in the input and at 13 in the output, after a
    // space, a line break, two spaces of indentation and the space behind the colon were added.
    EXPECT_EQ(result.formattedPosition(text.find(u"red")), result.text.find(u"red"));
    // The two spaces before `b` are replaced by a line break, so they have no exact counterpart.
    // Position 12, the first of them, maps to 19, where `b` now stands, and not to the break at
    // 18.
    EXPECT_EQ(result.formattedPosition(text.find(u"  b")), result.text.find(u"b {"));
    // The position behind the last unit is valid as well, as a caret can stand there: 17 maps to
    // 23.
    EXPECT_EQ(result.formattedPosition(static_cast<std::int64_t>(text.size())),
              static_cast<std::int64_t>(result.text.size()));
}

// The mixed text splits into `ab`, `abcd` and `x`. If a lone carriage return did not end a line,
// `abcd\rx` would count as 6 units instead of 4. The last text has no break at all and is measured
// to its end.
TEST(CSSFormattingLines, LongestLineCountsUnitsBetweenLineBreaks) {
    EXPECT_EQ(CSSFormatting::longestLine(u""), 0);
    EXPECT_EQ(CSSFormatting::longestLine(u"ab\r\nabcd\rx\n"), 4);
    EXPECT_EQ(CSSFormatting::longestLine(u"a{b:c}"), 6);
}

// Sets two texts with an overlong line against each other: many rules run together, and one rule
// holding a single long value. Length alone therefore cannot give the expected answers.
TEST(CSSFormattingMinified, ALongLineThatFormattingBreaksUp) {
    std::u16string minified;
    std::u16string readable = u".logo {\n  background: url(data:image/png;base64,";
    // Each rule adds 23 to 25 units depending on the digits of its number, 4890 in all, and none
    // adds a line break. The value grows by 24 units a round, to 4800.
    for (int index = 0; index < 200; ++index) {
        minified += u".r" + toUtf16(std::to_string(index)) + u"{color:red;margin:0}";
        readable += u"iVBORw0KGgoAAAANSUhEUg==";
    }
    readable += u");\n}\n";
    // These two are preconditions. If the limit were raised above either length, the checks below
    // could pass without testing the distinction, so the test stops here instead.
    ASSERT_GT(CSSFormatting::longestLine(minified), CSSFormatting::minifiedLineLength);
    ASSERT_GT(CSSFormatting::longestLine(readable), CSSFormatting::minifiedLineLength);
    EXPECT_TRUE(CSSFormatting::looksMinified(minified));
    EXPECT_FALSE(CSSFormatting::looksMinified(readable)) << "one long value is no minified text";
    // The first 2000 units are still one unbroken line cut off inside a rule; neither the missing
    // break nor the unclosed block is enough to call it minified.
    EXPECT_FALSE(CSSFormatting::looksMinified(minified.substr(0, 2000))) << "short enough to read";
    // Formatting must settle the matter: a caller that formats a minified text and asks again gets
    // a different answer.
    EXPECT_FALSE(CSSFormatting::looksMinified(CSSFormatting::format(minified).text));
}

// ---- Randomized ------------------------------------------------------------------------

// The text with white space removed wherever the scan reads it outside comments and strings:
// the part of a text formatting must keep.
std::u16string withoutFreeWhiteSpace(std::u16string_view text) {
    // Both the source and the formatted text pass through this function, so it has to treat them
    // alike, even where they are malformed.
    std::u16string kept;
    std::size_t index = 0;
    while (index < text.size()) {
        const char16_t unit = text[index];
        if (unit == u'/' && index + 1 < text.size() && text[index + 1] == u'*') {
            const std::size_t close = text.find(u"*/", index + 2);
            const std::size_t end = close == std::u16string_view::npos ? text.size() : close + 2;
            kept.append(text.substr(index, end - index));
            index = end;
        } else if (unit == u'"' || unit == u'\'') {
            std::size_t end = index + 1;
            // Tracks whether the current unit follows an active backslash. In `"\\"` the first
            // backslash sets the flag and the second clears it, so the quote after them ends the
            // string; in `"\""` the middle quote is skipped.
            bool escaped = false;
            while (end < text.size() && (escaped || text[end] != unit)) {
                escaped = !escaped && text[end] == u'\\';
                ++end;
            }
            // Steps over the closing quote; the minimum keeps an unclosed string from reaching
            // past the end of the text.
            end = std::min(end + 1, text.size());
            kept.append(text.substr(index, end - index));
            index = end;
        } else if (unit == u'\\') {
            kept.append(text.substr(index, 2));
            index += 2;
        } else {
            // Only these five units count as white space. A no-break space or an ideographic space
            // is kept, so a formatter that dropped one would be caught.
            if (unit != u' ' && unit != u'\t' && unit != u'\n' && unit != u'\r' && unit != u'\f') {
                kept.push_back(unit);
            }
            ++index;
        }
    }
    return kept;
}

// Builds random texts that resemble stylesheets by recursive descent: items contain blocks, and
// blocks contain declarations and further items. Space is inserted at almost every joint, because
// that is what the formatter rewrites. One seed gives one sequence of texts, though another
// standard library may turn the same seed into different ones, as the distribution's algorithm is
// not fixed by the standard.
class CSSLikeText {
public:
    explicit CSSLikeText(std::uint32_t seed) : random(seed) {}

    // Each call goes on with the random state the previous one left, so successive texts differ.
    // No items at all gives an empty text, or a lone broken ending.
    std::u16string next() {
        // A file keeps to one kind of line break.
        lineBreak = between(0, 1) == 0 ? u"\n" : u"\r\n";
        std::u16string text;
        const int items = between(0, 12);
        for (int index = 0; index < items; ++index) {
            item(text, 0);
        }
        // About one text in six gets an ending that leaves a brace, comment or string open, or a
        // stray closer, so the formatter also meets text that does not balance.
        if (between(0, 5) == 0) {
            text += pick({u"}", u"{", u"/* open", u"\"open", u"a{b:", u";"});
        }
        return text;
    }

private:
    // Calls block, which calls back with a greater depth. As block nests items only below depth 2,
    // the recursion ends with blocks at most three deep.
    void item(std::u16string& text, int depth) {
        space(text);
        // Of the ten values, one gives a comment, one an at-rule with a block and one a statement;
        // the other seven give style rules.
        switch (between(0, 9)) {
        case 0:
            text += pick({u"/* c */", u"/* { ; } */", u"/**/", u"/* 日本語 */"});
            break;
        case 1:
            if (depth < 3) {
                text += pick({u"@media (min-width:1px)", u"@supports (display:grid)", u"@layer x",
                              u"@unknown y"});
                block(text, depth);
                break;
            }
            [[fallthrough]];
        case 2:
            text += pick({u"@import url(a.css)", u"@layer a,b", u"@charset \"x\""});
            space(text);
            text += u";";
            break;
        default:
            if (between(0, 8) == 0) {
                // A selector list broken across lines, with the text's own kind of line break, so
                // that the formatter meets a break inside a prelude.
                text += u"h1,";
                text += lineBreak;
                text += u"h2";
            } else {
                text += pick({u".a", u"a > b", u".x\\:y", u"[title=\"{;}\"]", u"a:hover",
                              u"&:focus", u".\u00E9"});
            }
            block(text, depth);
            break;
        }
    }

    void block(std::u16string& text, int depth) {
        space(text);
        text += u"{";
        const int count = between(0, 4);
        for (int index = 0; index < count; ++index) {
            space(text);
            // A nested item brings its own ending, so the semicolon logic below is skipped for it.
            if (depth < 2 && between(0, 5) == 0) {
                item(text, depth + 1);
                continue;
            }
            declaration(text);
            // A declaration followed by anything in the same block always gets its semicolon, as
            // it would otherwise run into the next entry. The last one gets it half the time,
            // since CSS allows leaving it out.
            if (index + 1 < count || between(0, 1) == 0) {
                space(text);
                text += u";";
            }
        }
        space(text);
        text += u"}";
    }

    // Space may fall on either side of the colon. The values include braces, semicolons and
    // escapes that must not be taken for structure, and an empty value.
    void declaration(std::u16string& text) {
        text += pick({u"color", u"--v", u"Margin", u"background", u"content"});
        space(text);
        text += u":";
        space(text);
        text += pick({u"red", u"0 1px", u"url(a(b);c.png)", u"\"{;}\"", u"'x\\'y'",
                      u"red!important", u"1px ! important", u"{a:b;c}", u"x\\ ",
                      u"url(data:font/woff2;base64,AA{}==)", u"/* v */blue", u""});
    }

    // The empty string is listed twice to make it twice as likely as the other choices beside it.
    // A comment can come out too, so comments turn up in places such as between a property and its
    // colon.
    void space(std::u16string& text) {
        switch (between(0, 8)) {
        case 0:
            text += lineBreak;
            break;
        case 1:
            text += lineBreak;
            text += lineBreak;
            text += u"  ";
            break;
        default:
            text += pick({u"", u"", u" ", u"  ", u"\t", u" /* s */ ", u"\f"});
            break;
        }
    }

    // The list must not be empty, or the range passed to between would be inverted. The returned
    // view stays valid after the list is gone because the callers pass string literals.
    std::u16string_view pick(std::initializer_list<std::u16string_view> choices) {
        return *(choices.begin() + between(0, static_cast<int>(choices.size()) - 1));
    }

    // Both bounds are included.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::mt19937 random;
    // A view is enough, as next assigns only string literals, which live as long as the program.
    std::u16string_view lineBreak = u"\n";
};

// What a rule says without where it stands: formatting moves ranges, so they are left out and only
// selector, context and declarations are compared.
struct RuleShape {
    std::u16string selector;
    std::vector<std::u16string> context;
    std::vector<std::pair<std::u16string, std::u16string>> declarations;
    bool operator==(const RuleShape&) const = default;
};

// Reads a text into comparable rules, in the order allRules reports them; a changed order
// therefore counts as a difference too.
std::vector<RuleShape> shapes(const std::u16string& text) {
    const CSSDocument document(text);
    std::vector<RuleShape> result;
    for (const CSSRule& rule : document.allRules()) {
        RuleShape shape{rule.selector, rule.context, {}};
        const std::u16string_view body = slice(text, rule.body);
        // A body with nested rules is no list of declarations, as the app reads it too.
        if (!CSSDocument::delimiters(body, u"{}").empty()) {
            // Still records selector and context, so a rule with nested blocks may not vanish or
            // change its name; only its declarations go uncompared.
            result.push_back(std::move(shape));
            continue;
        }
        for (const CSSDeclaration& declaration : CSSDocument::declarations(body)) {
            shape.declarations.emplace_back(declaration.property, declaration.value);
        }
        result.push_back(std::move(shape));
    }
    return result;
}

// Checks four properties on 3000 texts, and the first failure ends the run, with the source text
// in the trace to reproduce it.
TEST(CSSFormattingRandomized, KeepsEveryTokenAndEveryRuleAndFormatsOnce) {
    CSSLikeText generator(11);
    for (int round = 0; round < 3000; ++round) {
        const std::u16string text = generator.next();
        SCOPED_TRACE(toUtf8(text));
        const std::u16string formatted = CSSFormatting::format(text).text;
        // Catches lost, added or reordered units, but not white space placed where it changes the
        // meaning. The comparison of the rules below covers part of that.
        ASSERT_EQ(toUtf8(withoutFreeWhiteSpace(formatted)), toUtf8(withoutFreeWhiteSpace(text)));
        ASSERT_EQ(toUtf8(CSSFormatting::format(formatted).text), toUtf8(formatted));
        ASSERT_TRUE(shapes(formatted) == shapes(text)) << toUtf8(formatted);
        // Formatting must not repair or worsen unbalanced braces, so both texts have to report the
        // same error, or both none.
        ASSERT_EQ(CSSDocument(formatted).braceError(), CSSDocument(text).braceError());
    }
}

} // namespace
} // namespace quarnet
