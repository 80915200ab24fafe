#pragma once

// The element menu of the preview: its fixed items and where it opens.

#include <string>
#include <vector>

namespace quarnet::MenuText {

struct ContextAction {
    // Japanese source text, looked up when the menu is built.
    std::string title;
    // The controller operation the item runs, also the item's action name.
    std::string action;
};

// "Copy Selector — セレクタをコピー", "要素のパスをコピー", "関連 CSS を右パネルで確認",
// "選択を解除", "編集モードを終了", in this order.
[[nodiscard]] const std::vector<ContextAction>& contextActions();

} // namespace quarnet::MenuText

namespace quarnet {

struct MenuPoint {
    double x = 0;
    double y = 0;
    bool operator==(const MenuPoint&) const = default;
};

// The point inside a web view of this size at which the menu for a pointer position from the
// page opens: each coordinate limited to 0 … the view's extent, and 0 when it is not finite.
// Both the page and GTK count y downwards, so y is not flipped.
[[nodiscard]] MenuPoint elementMenuPoint(double x, double y, double width, double height);

} // namespace quarnet
