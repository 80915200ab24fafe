/*
 * Checks the logic behind a searchable list of stylesheets. filterRecords narrows the records by a
 * query and answers them with the row of the wanted key; selectedKey turns a row back into a key,
 * so a selection can be carried from one query to the next. moveSelection steps through rows, and
 * title and detailText give the text to show. The fixture's records are shared by most of the
 * tests.
 */
#include "stylesheets/model/SourcePickerModel.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarnet {
namespace {

using namespace SourcePicker;

// Leaves source unset, so captions and searches rest on the name unless a test writes its record
// out by hand.
SourceRecord sheet(std::string key, std::optional<std::string> name, bool readable = true,
                   bool imported = false) {
    return SourceRecord{std::move(key), std::move(name), std::nullopt, readable, imported};
}

std::vector<std::optional<std::string>> keysOf(const FilterResult& result) {
    std::vector<std::optional<std::string>> keys;
    for (const auto& record : result.filtered) {
        keys.push_back(record.key);
    }
    return keys;
}

class SourcePickerTest : public testing::Test {
protected:
    // Row order counts, since tests refer to these by index and expect "b" at row 1. The first two
    // share a file name, and "theme" fits only "a" and "import".
    std::vector<SourceRecord> records{
        sheet("a", "https://one.test/theme/style.css"),
        sheet("b", "https://two.test/child/style.css"),
        sheet("inline", "ページ内 CSS 1"),
        sheet("blocked", "https://cdn.test/Vendor.CSS", false),
        sheet("import", "https://one.test/theme/base.css", true, true),
    };
};

TEST_F(SourcePickerTest, CaptionsTellEqualFileNamesApart) {
    EXPECT_EQ(title(records[0]), "style.css · 仮想編集\nhttps://one.test/theme/style.css");
    EXPECT_EQ(title(records[1]), "style.css · 仮想編集\nhttps://two.test/child/style.css");
    EXPECT_EQ(title(records[2]), "ページ内 CSS 1 · 仮想編集\nページ内 CSS 1");
    EXPECT_EQ(title(records[3]), "Vendor.CSS · 取得不可\nhttps://cdn.test/Vendor.CSS");
    EXPECT_EQ(title(records[4]), "base.css · @import · 参照のみ\nhttps://one.test/theme/base.css");
    // An address ending in a slash has no file name to show, so the whole address stands on both
    // lines. With nothing but a source set, the record is captioned as unavailable.
    EXPECT_EQ(title(SourceRecord{.source = "https://x.test/"}),
              "https://x.test/ · 取得不可\nhttps://x.test/");
}

TEST_F(SourcePickerTest, SearchableFallsBackToSourceThenInline) {
    EXPECT_EQ(searchable(SourceRecord{.name = "n", .source = "s"}), "n");
    EXPECT_EQ(searchable(SourceRecord{.source = "s"}), "s");
    EXPECT_EQ(searchable(SourceRecord{}), "ページ内 CSS");
}

TEST_F(SourcePickerTest, SearchesTheFullNameIgnoringCase) {
    EXPECT_THAT(keysOf(filterRecords(records, "style.css", std::nullopt)),
                testing::ElementsAre("a", "b"));
    EXPECT_THAT(keysOf(filterRecords(records, "/child/", std::nullopt)), testing::ElementsAre("b"));
    EXPECT_THAT(keysOf(filterRecords(records, "vendor.css", std::nullopt)),
                testing::ElementsAre("blocked"));
    EXPECT_THAT(keysOf(filterRecords(records, "ページ内", std::nullopt)),
                testing::ElementsAre("inline"));
    // A query of nothing but blanks and a line break filters nothing out.
    EXPECT_EQ(filterRecords(records, "   \n", std::nullopt).filtered, records);
    EXPECT_EQ(filterRecords(records, "", std::nullopt).filtered, records);

    const auto none = filterRecords(records, "nothing", "a");
    EXPECT_TRUE(none.filtered.empty());
    EXPECT_FALSE(none.selectedRow);
    EXPECT_EQ(detailText(none.filtered, none.selectedRow), "一致する CSS がありません");
}

TEST_F(SourcePickerTest, AccentsMatchWhicheverWayTheyAreComposed) {
    // The name holds é as the single code point U+00E9, while the first query spells it e plus
    // U+0301, so a plain comparison of bytes would miss it.
    const std::vector<SourceRecord> accented{sheet("cafe", "https://x.test/Caf\u00E9.css")};
    EXPECT_EQ(filterRecords(accented, "cafe\u0301", std::nullopt).filtered.size(), 1u);
    EXPECT_EQ(filterRecords(accented, "CAF\u00C9", std::nullopt).filtered.size(), 1u);
}

TEST_F(SourcePickerTest, SelectionFollowsTheStylesheetNotTheRow) {
    // "b" is row 1 of everything and row 0 of the "/child/" search.
    const auto narrowed = filterRecords(records, "/child/", "b");
    EXPECT_EQ(narrowed.selectedRow, 0u);
    // The key is read back from the narrowed list, where row 0 is "b"; carrying the row number
    // over would pick "a" instead.
    const auto widened =
        filterRecords(records, "", selectedKey(narrowed.filtered, narrowed.selectedRow));
    EXPECT_EQ(widened.selectedRow, 1u);
    // Filtered out: the first row.
    EXPECT_EQ(filterRecords(records, "theme", "b").selectedRow, 0u);
    EXPECT_EQ(detailText(widened.filtered, widened.selectedRow),
              "https://two.test/child/style.css");
}

TEST_F(SourcePickerTest, KeyboardChoosesByIdentity) {
    auto result = filterRecords(records, "", "b");
    ASSERT_EQ(result.selectedRow, 1u);
    const auto down = moveSelection(result.selectedRow, +1, result.filtered.size());
    ASSERT_TRUE(down);
    // One step down from row 1 is row 2, which holds "inline".
    EXPECT_EQ(result.filtered[*down].key, "inline");
}

TEST(MoveSelectionTest, ClampsToTheList) {
    // With no row selected, either direction starts at the first row.
    EXPECT_EQ(moveSelection(std::nullopt, +1, 3), 0u);
    EXPECT_EQ(moveSelection(std::nullopt, -1, 3), 0u);
    EXPECT_EQ(moveSelection(0, -1, 3), 0u);
    EXPECT_EQ(moveSelection(2, +1, 3), 2u);
    EXPECT_EQ(moveSelection(1, -1, 3), 0u);
    EXPECT_FALSE(moveSelection(std::nullopt, +1, 0));
}

TEST(SourcePickerKeylessTest, AKeylessRecordIsKeptWhenNothingWasSelected) {
    const std::vector<SourceRecord> records{sheet("a", "a.css"), SourceRecord{.name = "keyless"}};
    // Selection is matched by key, and an absent key equals an absent selection, so row 1 is
    // chosen rather than the first row.
    EXPECT_EQ(filterRecords(records, "", std::nullopt).selectedRow, 1u);
    EXPECT_EQ(filterRecords(records, "", "a").selectedRow, 0u);
}

} // namespace
} // namespace quarnet
