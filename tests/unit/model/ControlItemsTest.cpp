/*
 * Pins the fixed tables behind the inspector's popups and rows. Popup positions are translated to
 * CSS values and back, so inserting or moving an item shifts the values these positions give. The
 * second test walks the inspector tabs and checks that each property has a single row and at most
 * one of the two menu kinds.
 */
#include "app/model/ControlItems.hpp"

#include <gtest/gtest.h>
#include <set>

namespace quarnet {
namespace {

TEST(ControlItemsTest, PopupPositionsMapToTheValuesTheyStandFor) {
    EXPECT_EQ(unitMenuValue(0), std::nullopt);
    EXPECT_EQ(unitMenuValue(1), "px");
    EXPECT_EQ(unitMenuValue(28), "Q");
    // An empty string is a real choice, the unitless item, and differs from nullopt, which means
    // that the position carries no value. Callers must not treat the two alike.
    EXPECT_EQ(unitMenuValue(29), "");
    EXPECT_EQ(unitMenuValue(30), std::nullopt);
    EXPECT_EQ(unitMenuItems().at(29).title, "unitless");
    EXPECT_EQ(unitMenuPosition("px"), 1U);
    EXPECT_EQ(unitMenuPosition(""), 29U);
    // The lookup is case-sensitive, which matters for units such as "Q".
    EXPECT_EQ(unitMenuPosition("PX"), std::nullopt);

    EXPECT_EQ(quickColorMenuValue(0), std::nullopt);
    EXPECT_EQ(quickColorMenuValue(1), "white");
    EXPECT_EQ(quickColorMenuValue(19), "currentColor");
    EXPECT_EQ(quickColorMenuItems().size(), 20U);

    // Here position 0 does have a value, unlike in the other three popups.
    EXPECT_EQ(previewVariantValue(0), "normal");
    EXPECT_EQ(previewVariantValue(3), "focus-visible");
    EXPECT_EQ(previewVariantValue(7), "after");
    EXPECT_EQ(previewVariantValue(8), std::nullopt);

    EXPECT_EQ(previewWidthPreset(0), std::nullopt);
    EXPECT_EQ(previewWidthPreset(1), 390);
    EXPECT_EQ(previewWidthPreset(3), 1024);
    EXPECT_EQ(previewWidthPreset(4), std::nullopt);
}

TEST(ControlItemsTest, EveryPropertyHasOneRowAndItsControls) {
    std::set<std::string> properties;
    std::size_t rows = 0;
    for (const InspectorTab& tab : inspectorTabs()) {
        for (const std::string& property : tab.properties) {
            properties.insert(property);
            ++rows;
        }
    }
    EXPECT_EQ(rows, 48U);
    // The set drops duplicates, so equal counts prove that no property is listed twice, within a
    // tab or across tabs.
    EXPECT_EQ(properties.size(), rows);
    std::size_t units = 0;
    std::size_t keywords = 0;
    for (const std::string& property : properties) {
        units += hasUnitMenu(property) ? 1 : 0;
        keywords += keywordItems(property).empty() ? 0 : 1;
        // A property has a unit menu or a keyword list, not both. The totals below therefore add
        // up to 34 of the 48 rows, leaving 14 with neither.
        EXPECT_FALSE(hasUnitMenu(property) && !keywordItems(property).empty()) << property;
    }
    // Every dimension property and every keyword property has a row.
    EXPECT_EQ(units, 23U);
    EXPECT_EQ(keywords, 11U);
    EXPECT_EQ(keywordItems("border-style").size(), 10U);
    EXPECT_TRUE(hasColorControls("border-color"));
    EXPECT_FALSE(hasColorControls("border-style"));
}

} // namespace
} // namespace quarnet
