#include "app/model/WindowPlacement.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(WindowPlacementTest, LaptopScreenPutsThePreviewBesideTheEditor) {
    const auto placement = windowPlacement(ScreenRect{0, 25, 1440, 875});
    // Half of 1440 is 720 for each window, and the content height is 30 less than the screen's
    // 875.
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
    // When the windows are left where they are, the origin is absent rather than zero.
    EXPECT_FALSE(placement.previewOrigin);
}

TEST(WindowPlacementTest, NarrowScreenKeepsTheMinimumWidths) {
    const auto placement = windowPlacement(ScreenRect{100, 0, 1100, 700});
    EXPECT_EQ(placement.editorContent, (WindowSize{640, 670}));
    EXPECT_EQ(placement.previewContent, (WindowSize{600, 670}));
    // Half of 1100 is below both minimum widths, so 640 and 600 apply and the preview starts at
    // 100 + 640.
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

// A 1024 × 768 screen with a 27-pixel top bar: the windows' first sizes, their minimums and
// the styles pane under the code all fit its work area.
TEST(WindowPlacementTest, AShortScreensWorkAreaHoldsBothWindows) {
    const ScreenRect workArea{0, 27, 1024, 741};
    const WindowPlacement placement = windowPlacement(workArea);
    // With libadwaita's 47-pixel header bar over the content.
    const int window = windowHeightWithHeader(placement.editorContent.height, 47, workArea);
    EXPECT_EQ(window, workArea.height);
    EXPECT_LE(windowHeightWithHeader(placement.previewContent.height, 47, workArea),
              workArea.height);
    EXPECT_LE(editorMinimumSize(workArea).height, window);
    // Below the header bar, the code's room leaves the styles pane its lowest height.
    EXPECT_EQ(compactStylesPaneHeight(window - 47), 289);
    // Where the screen has room, the window is the content and the header bar.
    EXPECT_EQ(windowHeightWithHeader(850, 47, ScreenRect{0, 0, 1920, 1170}), 897);

    // Taller screens keep the usual minimum and pane; a tiny one goes no lower than 500.
    EXPECT_EQ(editorMinimumSize(ScreenRect{0, 0, 1440, 875}), (WindowSize{640, 700}));
    EXPECT_EQ(editorMinimumSize(ScreenRect{0, 0, 800, 480}).height, 500);
    EXPECT_EQ(editorMinimumSize(std::nullopt), (WindowSize{640, 700}));
}

TEST(WindowPlacementTest, TheCompactStylesPaneTakesWhatTheCodeLeavesWithinItsBounds) {
    // The default height on a screen 880 or more high, and what a 768 px laptop screen gives.
    EXPECT_EQ(compactStylesPaneHeight(850), 445);
    EXPECT_EQ(compactStylesPaneHeight(1400), 460);
    EXPECT_EQ(compactStylesPaneHeight(800), 395);
    EXPECT_EQ(compactStylesPaneHeight(738), 333);
    EXPECT_EQ(compactStylesPaneHeight(700), 295);
    EXPECT_EQ(compactStylesPaneHeight(0), 280);
}

} // namespace
} // namespace quarnet
