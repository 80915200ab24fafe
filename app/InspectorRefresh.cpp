// Refilling the inspector from the CSS text. The pane keeps no values of its own: every
// refresh reads the targeted rule from the editor text and the computed values from the
// last selection report.

#include "app/App.hpp"
#include "app/ColorSwatch.hpp"
#include "app/InspectorFieldState.hpp"
#include "app/InspectorRows.hpp"
#include "app/ProgramChanges.hpp"
#include "css/CSSInspector.hpp"
#include "css/Utf16.hpp"
#include "css/VisualValues.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/InspectedRule.hpp"
#include "preview/model/MatchTitles.hpp"
#include "preview/model/UnicodeText.hpp"

#include <algorithm>
#include <gtkmm/colorbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <map>
#include <optional>
#include <string>

namespace quarnet {

namespace {

using Values = std::map<std::u16string, std::u16string>;

std::optional<std::string> valueOf(const Values& values, const std::string& property) {
    const auto found = values.find(toUtf16(property));
    if (found == values.end()) {
        return std::nullopt;
    }
    return toUtf8(found->second);
}

std::optional<std::string> computedValue(const std::map<std::string, std::string>& computed,
                                         const std::string& property) {
    const auto found = computed.find(property);
    if (found == computed.end() || found->second.empty()) {
        return std::nullopt;
    }
    return found->second;
}

// The unit menu's item for a rule value: its unit's item for a number with a known unit, the
// title item for anything else, none (keep the choice) when the rule does not set the property.
std::optional<std::size_t> unitMenuChoice(const std::optional<std::string>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto scalar = VisualValues::scalar(toUtf16(*value))) {
        if (const auto index = VisualValues::unitIndex(scalar->unit)) {
            return *index + 1;
        }
    }
    return 0;
}

// GTK rebuilds a widget's tooltip (and tells assistive technologies) on every call, which for
// every field on every caret move adds up: only real changes are passed on.
void setTooltip(Gtk::Widget& widget, const std::string& text) {
    if (widget.get_tooltip_text().raw() != text) {
        widget.set_tooltip_text(text);
    }
}

void setPlaceholder(Gtk::Entry& field, const std::string& text) {
    if (field.get_placeholder_text().raw() != text) {
        field.set_placeholder_text(text);
    }
}

// The colour a rule's value names, in the notations the toolkit reads (names, #hex, rgb(),
// hsl()); none for keywords such as currentColor or inherit, which only the page resolves.
std::optional<Gdk::RGBA> ruleValueColor(const std::optional<std::string>& value) {
    if (!value) {
        return std::nullopt;
    }
    Gdk::RGBA color;
    if (!color.set(std::string(trimWhiteSpace(*value)))) {
        return std::nullopt;
    }
    return color;
}

std::string hintText(bool complete, bool enabled) {
    if (!complete) {
        return L("CSS 入力途中のため視覚編集を停止中 • コードは保持");
    }
    if (enabled) {
        return L("選択規則の値を編集 • 薄字はページの計算値 • 他規則／短縮指定の優先順位に注意");
    }
    return L("対象規則をコード／一覧で選択してください（不完全・入れ子はコードで編集）");
}

} // namespace

std::optional<std::string> AppDelegate::valueSource(const std::string& property) const {
    const auto winner = winners.find(property);
    if (winner == winners.end() || winner->second >= matched.size()) {
        return std::nullopt;
    }
    return valueSourceText(matched[winner->second]);
}

void AppDelegate::refreshFields() {
    // Rows still to be built show what this refresh would have shown once they are.
    if (editorViews.inspector.empty()) {
        fieldsRefreshPending = true;
        return;
    }
    // The editor keeps one UTF-16 copy and one scan per text revision; reuse them.
    const CSSInspector inspector = editorInspector();
    const std::optional<CSSRule> rule = inspectorRule();
    const Values values = rule ? inspector.values(*rule) : Values();
    const bool complete = inspector.isComplete();

    bool enabled = false;
    if (complete && !tabState().selector.empty()) {
        if (rule) {
            enabled = inspector.editable(*rule);
        } else if (tabState().activeSource) {
            enabled = false; // a virtual copy is edited in its own rules only
        } else {
            // A rule with this selector that is not identified uniquely must not be duplicated
            // by the first edit; without one, that edit creates it.
            enabled = !inspector.hasSelector(toUtf16(tabState().selector)) && !tabState().context;
        }
    }

    // The element's computed values belong beside a rule that applies to it; beside another
    // rule (the caret moved into it) they would read as that rule's.
    const bool ofElement =
        !rule ||
        inspectedRuleMatches(matched, InspectedRule{tabState().activeSource, tabState().selector,
                                                    tabState().context, tabState().occurrence})
            .value_or(true);
    const std::map<std::string, std::string> none;
    const std::map<std::string, std::string>& shownComputed = ofElement ? computed : none;

    if (editorViews.inspectorHint) {
        editorViews.inspectorHint->set_text(
            ofElement ? hintText(complete, enabled)
                      : L("この規則は選択中の要素に一致しません • ページの計算値は表示しません"));
    }

    const std::optional<Gdk::RGBA> foreground =
        previewColor(computedValue(shownComputed, "color").value_or(""));
    for (const auto& [property, row] : editorViews.inspector) {
        Gtk::Entry& field = *row.field;
        field.set_sensitive(enabled);
        const std::optional<std::string> value = valueOf(values, property);
        const std::optional<std::string> pageValue = computedValue(shownComputed, property);
        if (!isBeingEdited(field)) {
            std::string shown = value.value_or("");
            if (row.unitPicker) {
                shown = toUtf8(VisualValues::dimensionFieldValue(toUtf16(shown)));
            }
            if (field.get_text().raw() != shown) {
                setTextSilently(field, shown);
            }
        }
        // Where the page could tell, the value in force names the rule it comes from.
        const std::optional<std::string> source = ofElement ? valueSource(property) : std::nullopt;
        if (pageValue && source) {
            setPlaceholder(field, L("計算値: %@ ← %@", *pageValue, *source));
        } else {
            setPlaceholder(field, pageValue ? L("計算値: ") + *pageValue : L("指定なし"));
        }
        const std::string ruleValue = value.value_or(L("指定なし"));
        const std::string tooltip = pageValue && source
                                        ? L("%@ — 選択規則: %@ / ページの計算値: %@ ← %@", property,
                                            ruleValue, *pageValue, *source)
                                        : L("%@ — 選択規則: %@ / ページの計算値: %@", property,
                                            ruleValue, pageValue.value_or(L("未取得")));
        setTooltip(field, tooltip);
        if (row.keywordField) {
            setTooltip(*row.keywordField, tooltip);
        }

        if (row.unitPicker) {
            row.unitPicker->set_sensitive(enabled);
            if (const auto choice = unitMenuChoice(value)) {
                selectSilently(*row.unitPicker, *choice);
            }
        }
        if (row.colorPicker) {
            row.colorPicker->set_sensitive(enabled);
            selectSilently(*row.colorPicker, 0);
            setCurrentColorSwatch(*row.colorPicker, foreground);
        }
        if (row.well) {
            row.well->set_sensitive(enabled);
            // The well shows the colour the rule's value names; without one (no value, or a
            // value that is no plain colour), the page's computed colour.
            const std::optional<Gdk::RGBA> ruleColor = ruleValueColor(value);
            setTooltip(*row.well,
                       ruleColor
                           ? L("選択規則の色。操作すると選択した規則の色を変更します。")
                           : L("ページの計算済み色。操作すると選択した規則の色を変更します。"));
            if (const auto color = ruleColor ? ruleColor : previewColor(pageValue.value_or(""))) {
                row.well->set_rgba(*color);
            }
        }
    }
}

} // namespace quarnet
