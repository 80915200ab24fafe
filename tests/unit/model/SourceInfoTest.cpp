/*
 * Pins the exact wording of sourceInfoLine, which joins its parts with bullets and words them
 * differently for a page selection and for a virtual copy.
 */
#include "preview/model/SourceInfo.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(SourceInfoTest, PageSelectionLine) {
    EXPECT_EQ(sourceInfoLine(8, 0, std::nullopt, false),
              "一致ルール 8 件 • ファイル全体の仮想コピーで編集できます。");
    EXPECT_EQ(sourceInfoLine(0, 3, std::nullopt, false),
              "一致ルール 0 件 • 外部 CSS 3 "
              "件はアクセス制限でルールを取得できません。計算済み値と追加 CSS は利用できます。");
    EXPECT_EQ(sourceInfoLine(1, 0, std::nullopt, true),
              "一致ルール 1 件 • ファイル全体の仮想コピーで編集できます。 • style "
              "属性の直接指定あり（優先度に注意）");
}

TEST(SourceInfoTest, VirtualCopyLine) {
    EXPECT_EQ(sourceInfoLine(5, 0, VirtualCopyInfo{"site.css", 12}, false),
              "仮想コピー: site.css • 12 行付近 • 元ファイルは変更しません");
    // Without a line number that part is dropped whole. The 5 matches are not mentioned, but the 3
    // unreadable sheets are.
    EXPECT_EQ(sourceInfoLine(5, 3, VirtualCopyInfo{"CSS", std::nullopt}, true),
              "仮想コピー: CSS • 元ファイルは変更しません • 取得不可 3 件 • style "
              "属性の直接指定あり（優先度に注意）");
}

} // namespace
} // namespace quarnet
