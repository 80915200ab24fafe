#include "preview/model/ElementMenu.hpp"

#include <algorithm>
#include <cmath>

namespace quarnet::MenuText {

const std::vector<ContextAction>& contextActions() {
    static const std::vector<ContextAction> actions = {
        {"Copy Selector — セレクタをコピー", "copySelector"},
        {"要素のパスをコピー", "copyElementPath"},
        {"関連 CSS を右パネルで確認", "focusRelatedCSS"},
        {"選択を解除", "clearElement"},
        {"編集モードを終了", "exitEditMode"},
    };
    return actions;
}

} // namespace quarnet::MenuText

namespace quarnet {

namespace {

double limited(double value, double extent) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // A view not laid out yet has no extent; its corner is the only point inside it.
    return std::clamp(value, 0.0, std::isfinite(extent) ? std::max(extent, 0.0) : 0.0);
}

} // namespace

MenuPoint elementMenuPoint(double x, double y, double width, double height) {
    return MenuPoint{limited(x, width), limited(y, height)};
}

} // namespace quarnet
