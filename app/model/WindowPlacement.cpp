#include "app/model/WindowPlacement.hpp"

#include <algorithm>

namespace quarnet {

namespace {

constexpr int wideScreenWidth = 2000;
constexpr int wideEditorWidth = 1320;
constexpr int editorWidthMargin = 640;
constexpr int minimumEditorWidth = 640;
constexpr int maximumEditorWidth = 720;
constexpr int editorHeightMargin = 30;
constexpr int maximumEditorHeight = 850;
constexpr int minimumPreviewWidth = 600;
constexpr int minimumEditorHeight = 700;
// Below this the editor's rows no longer fit: the window is as short as the preview's minimum.
constexpr int minimumPreviewHeight = 500;
// The editor pane above the styles pane (its rows and the code's 220 px) and the status row.
constexpr int compactCodeRoom = 405;
// Low enough for a 1024 × 768 screen with a top bar: its work area, less the header bar and
// the code's room, leaves this much.
constexpr int lowestCompactStylesPane = 280;
constexpr int fullCompactStylesPane = 460;

} // namespace

WindowPlacement windowPlacement(const std::optional<ScreenRect>& visibleFrame) {
    const ScreenRect frame = visibleFrame.value_or(fallbackVisibleFrame);

    WindowPlacement placement;
    // A frame 1366 wide leaves 726, held to 720; one 1024 wide leaves 384, raised to 640.
    placement.editorContent.width =
        frame.width >= wideScreenWidth
            ? wideEditorWidth
            : std::clamp(frame.width - editorWidthMargin, minimumEditorWidth, maximumEditorWidth);
    placement.editorContent.height =
        std::min(frame.height - editorHeightMargin, maximumEditorHeight);

    if (frame.width >= wideScreenWidth) {
        placement.previewContent = initialPreviewContent;
        return placement;
    }
    // Client-side decorations draw no frame outside the content, so a window's frame width
    // is its content width.
    const int editorFrameWidth = placement.editorContent.width;
    // The minimum wins over fitting the screen: at 1024 the editor leaves 384, yet the preview
    // still gets 600.
    placement.previewContent.width = std::max(frame.width - editorFrameWidth, minimumPreviewWidth);
    placement.previewContent.height = placement.editorContent.height;
    placement.editorOrigin = WindowPoint{frame.x, frame.y};
    placement.previewOrigin = WindowPoint{frame.x + editorFrameWidth, frame.y};
    return placement;
}

int windowHeightWithHeader(int contentHeight, int headerHeight,
                           const std::optional<ScreenRect>& visibleFrame) {
    const ScreenRect frame = visibleFrame.value_or(fallbackVisibleFrame);
    return std::min(contentHeight + headerHeight, frame.height);
}

WindowSize editorMinimumSize(const std::optional<ScreenRect>& visibleFrame) {
    const ScreenRect frame = visibleFrame.value_or(fallbackVisibleFrame);
    return WindowSize{minimumEditorWidth, std::clamp(frame.height - editorHeightMargin,
                                                     minimumPreviewHeight, minimumEditorHeight)};
}

bool isCompactEditorLayout(int contentWidth) {
    return contentWidth < compactEditorWidthLimit;
}

int compactStylesPaneHeight(int contentHeight) {
    return std::clamp(contentHeight - compactCodeRoom, lowestCompactStylesPane,
                      fullCompactStylesPane);
}

} // namespace quarnet
