#include "app/model/WindowPlacement.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(WindowPlacementTest, LaptopScreenPutsThePreviewBesideTheEditor) {
    const auto placement = windowPlacement(ScreenRect{0, 25, 1440, 875});
    EXPECT_EQ(placement.editorContent, (WindowSize{720, 845}));
    EXPECT_EQ(placement.previewContent, (WindowSize{720, 845}));
    EXPECT_EQ(placement.editorOrigin, (WindowPoint{0, 25}));
    EXPECT_EQ(placement.previewOrigin, (WindowPoint{720, 25}));
    EXPECT_TRUE(placement.movesWindows());
}

TEST(WindowPlacementTest, WideScreenMovesNothing) {
    const auto placement = windowPlacement(ScreenRect{0, 0, 2560, 1415});
    EXPECT_EQ(placement.editorContent, (WindowSize{1320, 850}));
    EXPECT_EQ(placement.previewContent, initialPreviewContent);
    EXPECT_FALSE(placement.movesWindows());
    EXPECT_FALSE(placement.previewOrigin);
}

TEST(WindowPlacementTest, NarrowScreenKeepsTheMinimumWidths) {
    const auto placement = windowPlacement(ScreenRect{100, 0, 1100, 700});
    EXPECT_EQ(placement.editorContent, (WindowSize{640, 670}));
    EXPECT_EQ(placement.previewContent, (WindowSize{600, 670}));
    EXPECT_EQ(placement.previewOrigin, (WindowPoint{740, 0}));
}

TEST(WindowPlacementTest, WithoutAScreenAssumesTheFallback) {
    EXPECT_EQ(windowPlacement(std::nullopt), windowPlacement(fallbackVisibleFrame));
    EXPECT_EQ(windowPlacement(std::nullopt).editorContent, (WindowSize{720, 850}));
}

TEST(WindowPlacementTest, CompactBelowElevenHundred) {
    EXPECT_TRUE(isCompactEditorLayout(1099));
    EXPECT_FALSE(isCompactEditorLayout(1100));
}

TEST(WindowPlacementTest, TheCompactStylesPaneTakesWhatTheCodeLeavesWithinItsBounds) {
    // The default height on a screen 880 or more high, and what a 768 px laptop screen gives.
    EXPECT_EQ(compactStylesPaneHeight(850), 445);
    EXPECT_EQ(compactStylesPaneHeight(1400), 460);
    EXPECT_EQ(compactStylesPaneHeight(800), 395);
    EXPECT_EQ(compactStylesPaneHeight(738), 333);
    EXPECT_EQ(compactStylesPaneHeight(700), 320);
    EXPECT_EQ(compactStylesPaneHeight(0), 320);
}

} // namespace
} // namespace quarnet
