#pragma once

#include <optional>

namespace quarnet {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const ScreenRect&) const = default;
};

struct WindowSize {
    int width = 0;
    int height = 0;

    bool operator==(const WindowSize&) const = default;
};

// Top-left corner, y growing downward.
struct WindowPoint {
    int x = 0;
    int y = 0;

    bool operator==(const WindowPoint&) const = default;
};

// The first placement of the two windows before any size was remembered: the editor on the
// left, the preview filling the rest of the screen to its right. On a very wide screen both
// keep their sizes and stay where the window manager puts them (no origins).
struct WindowPlacement {
    WindowSize editorContent;
    WindowSize previewContent;
    std::optional<WindowPoint> editorOrigin;
    std::optional<WindowPoint> previewOrigin;

    [[nodiscard]] bool movesWindows() const { return editorOrigin.has_value(); }
    bool operator==(const WindowPlacement&) const = default;
};

// Window contents as built, before placement.
inline constexpr WindowSize initialEditorContent{1440, 940};
inline constexpr WindowSize initialPreviewContent{1020, 900};
// The screen assumed when no monitor can be asked.
inline constexpr ScreenRect fallbackVisibleFrame{0, 0, 1440, 900};

// `visibleFrame`: the usable area of the main monitor, or none without one.
[[nodiscard]] WindowPlacement windowPlacement(const std::optional<ScreenRect>& visibleFrame);

// A window's height for a content height under its header bar: as much of both as the screen
// holds. (The placement's sizes are contents, as under a title bar that is not the window's.)
[[nodiscard]] int windowHeightWithHeader(int contentHeight, int headerHeight,
                                         const std::optional<ScreenRect>& visibleFrame);

// The editor window's minimum size: 640 × 700, lower on a screen too short for that, so the
// whole window stays inside the work area.
[[nodiscard]] WindowSize editorMinimumSize(const std::optional<ScreenRect>& visibleFrame);

// The editor window puts the styles pane under the code below this content width.
inline constexpr int compactEditorWidthLimit = 1100;
[[nodiscard]] bool isCompactEditorLayout(int contentWidth);

// The height of the styles pane under the code in the compact layout: room for five rules of
// the match list where the window has it, the code keeping at least the height it needs; on
// a low screen the pane gives way down to the height a 1024 × 768 screen with a top bar leaves.
// `contentHeight` is the window's below its header bar.
[[nodiscard]] int compactStylesPaneHeight(int contentHeight);

} // namespace quarnet
