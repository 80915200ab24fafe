#pragma once

// The fixed item lists of the windows' pop-ups and the inspector's rows, with the value each
// item stands for. Controls are built from these lists, and their actions read the chosen
// item's value back from them by position.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

struct PopupItem {
    std::string title;
    // None for a title item that stands for no value.
    std::optional<std::string> value;
};

// The state popup of the styles pane: "通常" → "normal", …, "::after" → "after".
[[nodiscard]] const std::vector<PopupItem>& previewVariantItems();
[[nodiscard]] std::optional<std::string> previewVariantValue(std::size_t position);

// The width popup: "幅：自動" (no fixed width), then 390, 768 and 1024 px.
[[nodiscard]] const std::vector<std::string>& previewWidthTitles();
// The fixed width of a preset; none for the automatic width or a position out of range.
[[nodiscard]] std::optional<int> previewWidthPreset(std::size_t position);

struct InspectorTab {
    // Not translated.
    std::string label;
    std::vector<std::string> properties;
};
// "Text", "Decoration", "Layout" with their properties in row order.
[[nodiscard]] const std::vector<InspectorTab>& inspectorTabs();

// The items of a keyword property's combo box; empty for a plain field.
[[nodiscard]] const std::vector<std::string>& keywordItems(const std::string& property);
// Rows with a unit menu.
[[nodiscard]] bool hasUnitMenu(const std::string& property);
// Rows with a colour well and a quick-colour menu.
[[nodiscard]] bool hasColorControls(const std::string& property);

// The unit menu: "Unit" (no value), then every unit, "unitless" standing for "".
[[nodiscard]] const std::vector<PopupItem>& unitMenuItems();
[[nodiscard]] std::optional<std::string> unitMenuValue(std::size_t position);
// The position of a unit's item (never the title's).
[[nodiscard]] std::optional<std::size_t> unitMenuPosition(const std::string& unit);

// The quick-colour menu: "Colors" (no value), then every colour name.
[[nodiscard]] const std::vector<PopupItem>& quickColorMenuItems();
[[nodiscard]] std::optional<std::string> quickColorMenuValue(std::size_t position);

} // namespace quarnet
