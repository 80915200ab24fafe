/*
 * Checks the texts that describe matched rules, style sources and ancestors in lists, popups and
 * tooltips. Records are filled in directly, with unset fields left at their defaults, and passed
 * to the formatting functions, which share conventions for file names, line numbers and notes. The
 * literal Japanese expectations rely on the global test environment that sets LANGUAGE to "ja"
 * before the tests run.
 */
#include "preview/model/MatchTitles.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

struct TitleCase {
    const char* name;
    // Rows set just the fields that matter to them. Designated initializers must follow the order
    // in which MatchRecord declares its members, so reordering those breaks the build here.
    MatchRecord record;
    std::string expected;
};

void PrintTo(const TitleCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class MatchTitleTest : public testing::TestWithParam<TitleCase> {};

// The title reads source, line, selector, conditions and then notes. A missing source becomes
// "CSS", and a missing line is made up for by the occurrence in brackets, except for a style
// attribute, which shows neither.
TEST_P(MatchTitleTest, BuildsOneLine) {
    EXPECT_EQ(matchTitle(GetParam().record), GetParam().expected);
}

// Occurrences are stored from 0 and shown from 1, so 2 reads as [3]. INT64_MAX shown that way is
// 9223372036854775808, one more than a signed 64-bit integer can hold, so the addition has to
// avoid that type. The notes have a fixed order, whatever the order of the fields.
INSTANTIATE_TEST_SUITE_P(
    MatchRecords, MatchTitleTest,
    testing::Values(
        TitleCase{"Defaults", MatchRecord{}, "CSS —  [1]"},
        TitleCase{"URLSourceShowsFileNameAndLine",
                  MatchRecord{.selector = "#hero",
                              .source = "https://a.test/theme/style.css?v=2",
                              .line = 12},
                  "style.css:12 — #hero"},
        TitleCase{"PercentEncodedFileNameDecoded",
                  MatchRecord{.selector = "a", .source = "https://a.test/my%20site.css"},
                  "my site.css — a [1]"},
        TitleCase{"LabelKept", MatchRecord{.selector = "p", .source = "ページ内 CSS 3", .line = 1},
                  "ページ内 CSS 3:1 — p"},
        TitleCase{"WithoutALineTheOccurrenceCountsFromOne",
                  MatchRecord{.selector = "p", .occurrence = 2}, "CSS — p [3]"},
        TitleCase{"ContextJoined",
                  MatchRecord{.selector = "p",
                              .context = {"@media screen", "@supports (display: grid)"},
                              .line = 4},
                  "CSS:4 — p / @media screen › @supports (display: grid)"},
        TitleCase{"NotesInOrder",
                  MatchRecord{.selector = "p",
                              .imported = true,
                              .related = true,
                              .conditionsActive = false,
                              .origin = MatchOrigin::virtualCopy,
                              .line = 2},
                  "CSS:2 — p（仮想コピー）（@import・参照のみ）（条件不成立）（状態・疑似要素）"},
        TitleCase{
            "ReferenceOnlyRulesSaySo",
            MatchRecord{.selector = "h2",
                        .source = "x-card#first ▸ #shadow adoptedStyleSheets 1",
                        .host = "#first",
                        .adopted = true},
            "x-card#first ▸ #shadow adoptedStyleSheets 1 — h2 [1]（adoptedStyleSheets・参照のみ）"},
        TitleCase{"ARuleAScriptMadeSaysSo", MatchRecord{.selector = "#target", .scripted = true},
                  "CSS — #target [1]（スクリプトが作成）"},
        TitleCase{"ActiveConditionsAddNothing",
                  MatchRecord{.selector = "p", .conditionsActive = true, .line = 9}, "CSS:9 — p"},
        TitleCase{"OverrideCSSIsTheUsersAddedCSS",
                  MatchRecord{.selector = ".card", .origin = MatchOrigin::override, .line = 3},
                  "追加 CSS:3 — .card"},
        TitleCase{"StyleAttributeShowsItsText",
                  MatchRecord{.selector = "color: red", .origin = MatchOrigin::styleAttribute},
                  "style 属性 — color: red"},
        TitleCase{"HugeOccurrenceDoesNotOverflow",
                  MatchRecord{.selector = "p", .occurrence = INT64_MAX},
                  "CSS — p [9223372036854775808]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchRowTest, LeadsWithWhereTheRuleIsAndReadsAsFileLineSelector) {
    // Occurrence 1 is set along with a line, and it shows up in none of the texts below: the line
    // already tells the rules apart.
    const MatchRecord record{.selector = ".reveal h3",
                             .source = "https://a.test/css/black.css",
                             .context = {"@media (min-width: 40em)"},
                             .occurrence = 1,
                             .line = 12};
    const MatchRowText row = matchRowText(record);
    EXPECT_EQ(row.location, "black.css:12");
    EXPECT_EQ(row.selector, ".reveal h3");
    EXPECT_EQ(row.context, "@media (min-width: 40em)");
    EXPECT_EQ(row.notes, "");
    // The tooltip keeps the full address, while the row shortens it to the file name. Its parts
    // are separated by line breaks.
    EXPECT_EQ(row.tooltip, "https://a.test/css/black.css:12\n.reveal h3\n@media (min-width: 40em)");
    // The conditions are left out of the label and given as the description, so assistive
    // technology does not receive them twice.
    EXPECT_EQ(row.accessibleLabel, "black.css:12, .reveal h3");
    EXPECT_EQ(row.accessibleDescription, "@media (min-width: 40em)");
    EXPECT_FALSE(row.dimmed);
    // The popup title is the one-line title with the given number in front; that number is the
    // caller's and unrelated to the occurrence.
    EXPECT_EQ(matchPopupTitle(8, record),
              "[8] black.css:12 — .reveal h3 / @media (min-width: 40em)");

    const MatchRecord longRecord{.selector = std::string(100, 'x'), .line = 1};
    // Of the 100 characters 59 remain, and the ellipsis makes 60. The location in front is not
    // cut.
    EXPECT_EQ(matchPopupTitle(1, longRecord), "[1] CSS:1 — " + std::string(59, 'x') + "…");
}

TEST(MatchRowTest, RulesWithNothingInForceAreDimmedAndSaySo) {
    MatchRecord overridden{.selector = "*", .source = "a.css", .line = 1};
    // The record above left this field at its default and was not dimmed; it takes an explicit
    // false to dim a rule whose conditions hold.
    overridden.inForce = false;
    const MatchRowText row = matchRowText(overridden);
    EXPECT_TRUE(row.dimmed);
    EXPECT_EQ(row.accessibleDescription, "宣言はすべて他の規則に上書きされています");
    // The explanation is added as the tooltip's last line, so the reason for dimming can be read
    // there too.
    EXPECT_EQ(row.tooltip, "a.css:1\n*\n宣言はすべて他の規則に上書きされています");

    // A rule that does not apply now says why, not that it is overridden.
    MatchRecord inactive{
        .selector = "p", .context = {"@media print"}, .conditionsActive = false, .line = 4};
    // Both reasons for dimming are now present. The unmet condition wins, and the text about
    // overridden declarations must not appear.
    inactive.inForce = false;
    const MatchRowText inactiveRow = matchRowText(inactive);
    EXPECT_TRUE(inactiveRow.dimmed);
    EXPECT_EQ(inactiveRow.notes, "（条件不成立）");
    // Conditions and notes are joined without a space, since the note brings its own full-width
    // brackets.
    EXPECT_EQ(inactiveRow.accessibleDescription, "@media print（条件不成立）");
}

TEST(MatchRowTest, ValueSourceNamesTheRuleAndWhereItIs) {
    // The order is the reverse of a row's: selector first, then the place in parentheses, again
    // with the shortened file name.
    EXPECT_EQ(valueSourceText(MatchRecord{
                  .selector = ".reveal h3", .source = "https://a.test/black.css", .line = 12}),
              ".reveal h3 (black.css:12)");
    EXPECT_EQ(
        valueSourceText(MatchRecord{.selector = "#a", .origin = MatchOrigin::override, .line = 3}),
        "#a (追加 CSS:3)");
    // A style attribute has no selector or line to name, so its declaration text is dropped and
    // the fixed label stands alone.
    EXPECT_EQ(valueSourceText(
                  MatchRecord{.selector = "color: red", .origin = MatchOrigin::styleAttribute}),
              "style 属性");
}

TEST(SourcePopupTest, StatusFollowsReadableAndImported) {
    EXPECT_EQ(sourcePopupTitle(1, SourceRecord{.name = "https://a.test/a.css", .readable = true}),
              "[1] 取得可能 — https://a.test/a.css");
    // Imported takes precedence over readable, and a missing name falls back to "CSS".
    EXPECT_EQ(sourcePopupTitle(2, SourceRecord{.readable = true, .imported = true}),
              "[2] @import 参照のみ — CSS");
    // Being imported does not help a sheet that cannot be read: the unreadable status is shown
    // instead.
    EXPECT_EQ(sourcePopupTitle(3, SourceRecord{.name = "x", .imported = true}), "[3] 取得不可 — x");
    // For an adopted sheet the order differs. It is marked as reference only even though readable
    // was not set.
    EXPECT_EQ(sourcePopupTitle(4, SourceRecord{.name = "y", .host = "#card", .adopted = true}),
              "[4] adoptedStyleSheets 参照のみ — y");
    // The line break and the two spaces collapse into one space, keeping the popup entry on a
    // single line. The second field does not appear in the title.
    EXPECT_EQ(ancestorPopupTitle(AncestorRecord{"div#main\n  .card", "#main"}), "div#main .card");
    EXPECT_EQ(ancestorPopupTitle(AncestorRecord{}), "");
}

TEST(LastPathComponentTest, OnlyURLsWithASchemeAreShortened) {
    // A trailing slash does not produce an empty name; the last non-empty component is used.
    EXPECT_EQ(lastPathComponentIfURL("https://a.test/dir/"), "dir");
    // With no component after the host there is nothing to shorten to, so the whole address is
    // returned.
    EXPECT_EQ(lastPathComponentIfURL("https://a.test/"), "https://a.test/");
    EXPECT_EQ(lastPathComponentIfURL("file:///home/u/site/page.html"), "page.html");
    EXPECT_EQ(lastPathComponentIfURL("style.css"), "style.css");
    // Without a scheme the text is taken as a label and returned whole, even if it contains
    // slashes.
    EXPECT_EQ(lastPathComponentIfURL("dir/style.css"), "dir/style.css");
    // Decoding "%2F" would put a slash into the name and make it look like a path, so this
    // component stays encoded, whereas "my%20site.css" in the table above is decoded.
    EXPECT_EQ(lastPathComponentIfURL("https://a.test/a%2Fb.css"), "a%2Fb.css");
}

} // namespace
} // namespace quarnet
