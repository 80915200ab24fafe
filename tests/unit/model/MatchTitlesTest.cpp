#include "preview/model/MatchTitles.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

struct TitleCase {
    const char* name;
    MatchRecord record;
    std::string expected;
};

void PrintTo(const TitleCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class MatchTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(MatchTitleTest, BuildsOneLine) {
    EXPECT_EQ(matchTitle(GetParam().record), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    MatchRecords, MatchTitleTest,
    testing::Values(
        TitleCase{"Defaults", MatchRecord{}, "  — CSS [1]"},
        TitleCase{"URLSourceShowsFileName",
                  MatchRecord{.selector = "#hero", .source = "https://a.test/theme/style.css?v=2"},
                  "#hero  — style.css [1]"},
        TitleCase{"PercentEncodedFileNameDecoded",
                  MatchRecord{.selector = "a", .source = "https://a.test/my%20site.css"},
                  "a  — my site.css [1]"},
        TitleCase{"LabelKept", MatchRecord{.selector = "p", .source = "ページ内 CSS 3"},
                  "p  — ページ内 CSS 3 [1]"},
        TitleCase{"OccurrenceCountsFromOne", MatchRecord{.selector = "p", .occurrence = 2},
                  "p  — CSS [3]"},
        TitleCase{
            "ContextJoined",
            MatchRecord{.selector = "p", .context = {"@media screen", "@supports (display: grid)"}},
            "p  — CSS / @media screen › @supports (display: grid) [1]"},
        TitleCase{
            "NotesInOrder",
            MatchRecord{
                .selector = "p", .imported = true, .related = true, .conditionsActive = false},
            "p  — CSS [1]（@import・参照のみ）（条件不成立）（状態・疑似要素）"},
        TitleCase{"ActiveConditionsAddNothing",
                  MatchRecord{.selector = "p", .conditionsActive = true}, "p  — CSS [1]"},
        TitleCase{"HugeOccurrenceDoesNotOverflow",
                  MatchRecord{.selector = "p", .occurrence = INT64_MAX},
                  "p  — CSS [9223372036854775808]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchTableTest, CellsTooltipAndPopupItem) {
    const MatchRecord record{
        .selector = ".card", .source = "https://a.test/css/site.css", .occurrence = 1};
    EXPECT_EQ(matchSourceName(record), "site.css");
    EXPECT_EQ(matchSourceName(MatchRecord{}), "CSS");
    EXPECT_EQ(matchTableText(record, false), ".card  — site.css [2]");
    EXPECT_EQ(matchTableText(record, true), ".card\n.card  — site.css [2]");
    EXPECT_EQ(matchTooltip(record), "https://a.test/css/site.css\n.card  — site.css [2]");
    // Compacting also collapses the title's double space.
    EXPECT_EQ(matchPopupTitle(8, record), "[8] .card — site.css [2]");

    const MatchRecord longRecord{.selector = std::string(100, 'x')};
    EXPECT_EQ(matchPopupTitle(1, longRecord), "[1] " + std::string(67, 'x') + "…");
}

TEST(SourcePopupTest, StatusFollowsReadableAndImported) {
    EXPECT_EQ(sourcePopupTitle(1, SourceRecord{.name = "https://a.test/a.css", .readable = true}),
              "[1] 取得可能 — https://a.test/a.css");
    EXPECT_EQ(sourcePopupTitle(2, SourceRecord{.readable = true, .imported = true}),
              "[2] @import 参照のみ — CSS");
    EXPECT_EQ(sourcePopupTitle(3, SourceRecord{.name = "x", .imported = true}), "[3] 取得不可 — x");
    EXPECT_EQ(ancestorPopupTitle(AncestorRecord{"div#main\n  .card", "#main"}), "div#main .card");
    EXPECT_EQ(ancestorPopupTitle(AncestorRecord{}), "");
}

TEST(LastPathComponentTest, OnlyURLsWithASchemeAreShortened) {
    EXPECT_EQ(lastPathComponentIfURL("https://a.test/dir/"), "dir");
    EXPECT_EQ(lastPathComponentIfURL("https://a.test/"), "https://a.test/");
    EXPECT_EQ(lastPathComponentIfURL("file:///home/u/site/page.html"), "page.html");
    EXPECT_EQ(lastPathComponentIfURL("style.css"), "style.css");
    EXPECT_EQ(lastPathComponentIfURL("dir/style.css"), "dir/style.css");
    EXPECT_EQ(lastPathComponentIfURL("https://a.test/a%2Fb.css"), "a%2Fb.css");
}

} // namespace
} // namespace quarnet
