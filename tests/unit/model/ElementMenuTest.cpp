/*
 * Checks where the element menu opens and what it lists. A point reported by the page is limited
 * to the view, with special handling for values that are not finite numbers, and the result is
 * compared as a whole MenuPoint. The action identifiers and their order are pinned separately.
 */
#include "preview/model/ElementMenu.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace quarnet {
namespace {

// One row of the table: a point as the page reports it and where the menu should open. The view
// size is not part of the row, because the test body fixes it at 800 by 600.
struct PointCase {
    const char* name;
    double x;
    double y;
    MenuPoint expected;
};

void PrintTo(const PointCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ElementMenuPointTest : public testing::TestWithParam<PointCase> {};

// Finite coordinates are limited to 0 through the width or height, edges included: 10000 gives
// 800, and -15 gives 0.
TEST_P(ElementMenuPointTest, StaysInsideTheView) {
    const MenuPoint point = elementMenuPoint(GetParam().x, GetParam().y, 800, 600);
    EXPECT_EQ(point, GetParam().expected);
}

// Positive infinity goes to 0, not to the far edge as 10000 does, so testing for finite values has
// to come before limiting. NaN needs the same test, as it compares false with both bounds.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    PagePoints, ElementMenuPointTest,
    testing::Values(PointCase{"Inside", 120.5, 40, {120.5, 40}},
                    // y grows downwards in the page and in GTK alike: no flip.
                    PointCase{"YIsNotFlipped", 10, 590, {10, 590}},
                    PointCase{"FarRightGoesToTheRightEdge", 10000, 20, {800, 20}},
                    PointCase{"BelowGoesToTheBottomEdge", 20, 10000, {20, 600}},
                    PointCase{"NegativeBecomesZero", -15, -0.5, {0, 0}},
                    PointCase{"InfiniteBecomesZero", infinity, -infinity, {0, 0}},
                    PointCase{"NotANumberBecomesZero", notANumber, notANumber, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// With a width and height of 0 both bounds coincide, which leaves the corner as the one possible
// point.
TEST(ElementMenuPointTest, AViewWithoutSizeOpensAtItsCorner) {
    EXPECT_EQ(elementMenuPoint(50, 50, 0, 0), (MenuPoint{0, 0}));
}

TEST(ContextActionsTest, ListsTheFiveActionsInMenuOrder) {
    const auto& actions = MenuText::contextActions();
    // Ends the test on a wrong count, since the lines below index up to 4 without checking.
    ASSERT_EQ(actions.size(), 5u);
    EXPECT_EQ(actions[0].title, "Copy Selector — セレクタをコピー");
    // The action string is an identifier, separate from the title, so a title can be reworded
    // without touching what it triggers.
    EXPECT_EQ(actions[0].action, "copySelector");
    EXPECT_EQ(actions[1].action, "copyElementPath");
    EXPECT_EQ(actions[2].action, "focusRelatedCSS");
    EXPECT_EQ(actions[3].action, "clearElement");
    EXPECT_EQ(actions[4].action, "exitEditMode");
}

} // namespace
} // namespace quarnet
