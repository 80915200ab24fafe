/*
 * Supplies the fixed tables behind the pop-ups and inspector rows, and the lookups that lead from
 * a chosen position or a property name back to a value. Each table is a function-local static,
 * built on the first call and returned by reference afterwards, so texts taken through L keep the
 * language of that moment. The position in a list is the only link between a control and its
 * value, so reordering a table changes what a position means. The unit and colour menus are filled
 * from VisualValues behind a title item.
 */
#include "app/model/ControlItems.hpp"

#include "css/Utf16.hpp"
#include "css/VisualValues.hpp"
#include "localization/CSSLocalization.hpp"

#include <algorithm>
#include <map>

namespace quarnet {

namespace {

// None has two causes that callers cannot tell apart: a position past the end, or a title item
// that has no value.
std::optional<std::string> valueAt(const std::vector<PopupItem>& items, std::size_t position) {
    return position < items.size() ? items[position].value : std::nullopt;
}

} // namespace

const std::vector<PopupItem>& previewVariantItems() {
    static const std::vector<PopupItem> items{
        {L("通常"), "normal"},
        {L("ホバー"), "hover"},
        {L("フォーカス"), "focus"},
        {L("キーボードフォーカス"), "focus-visible"},
        {L("内側にフォーカス"), "focus-within"},
        {L("押している間"), "active"},
        {"::before", "before"},
        {"::after", "after"},
    };
    return items;
}

std::optional<std::string> previewVariantValue(std::size_t position) {
    return valueAt(previewVariantItems(), position);
}

// The order is tied to `widths` in previewWidthPreset: the title at position n belongs to widths[n
// - 1], so both lists must change together.
const std::vector<std::string>& previewWidthTitles() {
    static const std::vector<std::string> titles{L("幅：自動"), "390 px", "768 px", "1024 px"};
    return titles;
}

std::optional<int> previewWidthPreset(std::size_t position) {
    static constexpr int widths[] = {390, 768, 1024};
    // Position 0 is the automatic width and has no entry in the array, hence `>` rather than `>=`:
    // position 3 is still valid and gives widths[2], 1024, while 4 gives none.
    if (position == 0 || position > std::size(widths)) {
        return std::nullopt;
    }
    return widths[position - 1];
}

const std::vector<InspectorTab>& inspectorTabs() {
    static const std::vector<InspectorTab> tabs{
        {"Text",
         {"color", "font-size", "line-height", "font-family", "font-weight", "font-style",
          "content", "text-decoration", "text-align", "letter-spacing", "text-shadow"}},
        {"Decoration",
         {"background-color", "background-image", "background-position", "background-repeat",
          "background-attachment", "box-shadow", "opacity", "border-top", "border-right",
          "border-bottom", "border-left", "border-radius", "border-style", "border-width",
          "border-color"}},
        {"Layout",
         {"width",       "height",        "min-width",      "max-width",     "min-height",
          "max-height",  "margin-top",    "margin-right",   "margin-bottom", "margin-left",
          "padding-top", "padding-right", "padding-bottom", "padding-left",  "position",
          "top",         "right",         "bottom",         "left",          "display",
          "overflow",    "box-sizing"}},
    };
    return tabs;
}

const std::vector<std::string>& keywordItems(const std::string& property) {
    static const std::map<std::string, std::vector<std::string>> items{
        {"font-weight", {"normal", "bold", "400", "500", "600", "700"}},
        {"font-style", {"normal", "italic", "oblique"}},
        {"text-decoration", {"none", "underline", "line-through"}},
        {"text-align", {"start", "left", "center", "right", "justify"}},
        {"display", {"block", "inline", "inline-block", "flex", "grid", "none"}},
        {"position", {"static", "relative", "absolute", "fixed", "sticky"}},
        {"background-repeat", {"repeat", "no-repeat", "repeat-x", "repeat-y", "space", "round"}},
        {"background-attachment", {"scroll", "fixed", "local"}},
        {"border-style",
         {"none", "hidden", "solid", "dashed", "dotted", "double", "groove", "ridge", "inset",
          "outset"}},
        {"overflow", {"visible", "hidden", "auto", "scroll"}},
        {"box-sizing", {"border-box", "content-box"}},
    };
    // A lasting empty list, so that an unknown property can also be answered by reference.
    static const std::vector<std::string> none;
    const auto found = items.find(property);
    return found == items.end() ? none : found->second;
}

// The set of dimension properties holds UTF-16 strings, so the name is converted before the
// lookup.
bool hasUnitMenu(const std::string& property) {
    return VisualValues::dimensionProperties().contains(toUtf16(property));
}

// Matches whole names only: border-top, for one, gets no colour controls although its value can
// include a colour.
bool hasColorControls(const std::string& property) {
    return property == "color" || property == "background-color" || property == "border-color";
}

const std::vector<PopupItem>& unitMenuItems() {
    static const std::vector<PopupItem> items = [] {
        std::vector<PopupItem> built{{"Unit", std::nullopt}};
        for (const std::u16string& unit : VisualValues::units()) {
            // An empty unit needs a visible title but keeps "" as its value. That is a real value,
            // unlike the none of the title item, so unitMenuValue can tell the two apart.
            built.push_back({unit.empty() ? std::string("unitless") : toUtf8(unit), toUtf8(unit)});
        }
        return built;
    }();
    return items;
}

std::optional<std::string> unitMenuValue(std::size_t position) {
    return valueAt(unitMenuItems(), position);
}

std::optional<std::size_t> unitMenuPosition(const std::string& unit) {
    const auto& items = unitMenuItems();
    // The search starts after the title, which is there even if there are no units. The result is
    // still counted from begin(), so the first unit is at position 1 and unitMenuValue maps it
    // back to the same unit.
    const auto found = std::find_if(items.begin() + 1, items.end(),
                                    [&](const PopupItem& item) { return item.value == unit; });
    if (found == items.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - items.begin());
}

const std::vector<PopupItem>& quickColorMenuItems() {
    static const std::vector<PopupItem> items = [] {
        std::vector<PopupItem> built{{"Colors", std::nullopt}};
        for (const std::u16string& color : VisualValues::colors()) {
            // Title and value are the same untranslated name, as the value is the CSS keyword
            // itself.
            built.push_back({toUtf8(color), toUtf8(color)});
        }
        return built;
    }();
    return items;
}

std::optional<std::string> quickColorMenuValue(std::size_t position) {
    return valueAt(quickColorMenuItems(), position);
}

} // namespace quarnet
