// Edits made in the inspector: live input with its pause, validation by the page's own CSS
// engine, and the one-declaration rewrite that goes into the editor as one undoable step.
// Every answer that arrives later checks that nothing it was computed from has moved on.

#include "app/App.hpp"
#include "app/InspectorFieldState.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ColorText.hpp"
#include "app/model/ControlItems.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/Utf16.hpp"
#include "css/VisualValues.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/PreviewVariants.hpp"
#include "preview/model/ShadowEdits.hpp"
#include "preview/model/UnicodeText.hpp"

#include <algorithm>
#include <chrono>
#include <gtkmm/colorbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <optional>
#include <string>

namespace quarnet {

namespace {

// Typing faster than this applies once, after the last keystroke.
constexpr std::chrono::milliseconds typingPause{150};

// The property's controls; none for a property the inspector does not show.
const InspectorRow& rowOf(const std::map<std::string, InspectorRow>& rows,
                          const std::string& property) {
    static const InspectorRow none;
    const auto found = rows.find(property);
    return found == rows.end() ? none : found->second;
}

std::string trimmedText(const Gtk::Entry& field) {
    return std::string(trimWhiteSpace(field.get_text().raw()));
}

// What the page must have said for a value to be written: exactly the boolean true.
bool accepted(const ScriptResult& result) {
    return result.value && result.value->is_boolean() && result.value->get<bool>();
}

} // namespace

void AppDelegate::controlTextDidChange(const std::string& property) {
    Gtk::Entry* field = rowOf(editorViews.inspector, property).field;
    if (!field) {
        return;
    }
    // A newer edit of any field replaces the one still waiting.
    forgetFieldEdits();
    if (isComposing(*field)) {
        return; // the end of the composition calls again
    }
    inspectorPending.schedule(typingPause, [this, property, revision = propertyEditRevision,
                                            selectorThen = tabState().selector,
                                            sourceThen = tabState().activeSource] {
        if (propertyEditRevision != revision || tabState().selector != selectorThen ||
            tabState().activeSource != sourceThen ||
            !rowOf(editorViews.inspector, property).field) {
            return;
        }
        applyProperty(property, std::nullopt);
    });
}

void AppDelegate::editProperty(const std::string& property) {
    applyProperty(property, std::nullopt);
}

void AppDelegate::applyProperty(const std::string& property,
                                std::optional<std::string> explicitValue) {
    inspectorPending.cancel();
    Gtk::Entry* field = rowOf(editorViews.inspector, property).field;
    if (updating || !field || !field->get_sensitive() || tabState().selector.empty()) {
        return;
    }
    if (!explicitValue && isBeingEdited(*field) && isComposing(*field)) {
        return;
    }
    const std::string raw =
        explicitValue ? std::string(trimWhiteSpace(*explicitValue)) : trimmedText(*field);

    std::u16string value = toUtf16(raw);
    if (Gtk::DropDown* unitMenu = rowOf(editorViews.inspector, property).unitPicker) {
        std::optional<std::u16string> unit;
        if (const auto chosen = unitMenuValue(unitMenu->get_selected())) {
            unit = toUtf16(*chosen);
        }
        value = VisualValues::applyingPreferredUnit(value, unit);
    }

    if (!routeComponentEdit(property, toUtf8(value))) {
        return;
    }

    const std::string textThen = editorText();
    const std::optional<std::string> sourceThen = tabState().activeSource;
    const std::string selectorThen = tabState().selector;
    const std::int64_t generationThen = navigationGeneration;
    const std::optional<CSSRule> target = inspectorRule();
    const std::int64_t revision = ++propertyEditRevision;

    const std::string script = validateScript(tabState().selector, property, toUtf8(value));
    eval(script, [this, property, explicitValue, raw, value, textThen, sourceThen, selectorThen,
                  generationThen, target, revision](const ScriptResult& result) {
        if (propertyEditRevision != revision || editorText() != textThen ||
            tabState().activeSource != sourceThen || tabState().selector != selectorThen ||
            navigationGeneration != generationThen) {
            return;
        }
        if (!accepted(result)) {
            setStatus(
                L("WebKit が解釈できない値です。コード欄ではそのまま保持できます: %@", property));
            return;
        }

        const std::u16string text = toUtf16(textThen);
        const std::u16string property16 = toUtf16(property);
        std::optional<std::u16string> changed;
        if (target) {
            // The editor still holds textThen (checked above): its readings are this text's.
            const CSSInspector inspector = editorInspector();
            changed = inspector.changing(property16, value, *target);
        } else if (!tabState().activeSource && !tabState().context) {
            if (previewVariant == hoverVariant && tabState().selector == variantSelector() &&
                !value.empty()) {
                changed = appendingHoverRule(text, toUtf16(tabState().selector), property16, value);
                // The new rule becomes the target, and the next hover edit finds it there.
                tabState().context = std::vector<std::string>{toUtf8(hoverMediaCondition)};
                tabState().occurrence = 0;
            } else {
                CSSDocument document(text);
                document.set(property16, value, toUtf16(tabState().selector));
                changed = std::move(document.text);
            }
        }
        if (!changed) {
            setStatus(L("安全に一意の宣言を編集できません。コードで対象を確認してください。"));
            return;
        }
        if (*changed != text) {
            replaceCode(toUtf8(*changed), Undo::record);
        }

        // A unit typed into a dimension field moves into the unit menu, which the refresh
        // below selects; the field keeps the bare number the user is typing.
        const InspectorRow& row = rowOf(editorViews.inspector, property);
        Gtk::Entry* field = row.field;
        if (field && !explicitValue && row.unitPicker && isBeingEdited(*field) &&
            !isComposing(*field) && trimmedText(*field) == raw) {
            const std::string shown = toUtf8(VisualValues::dimensionFieldValue(toUtf16(raw)));
            if (shown != raw) {
                const int caret = field->get_position();
                setTextSilently(*field, shown);
                field->set_position(
                    std::min(caret, static_cast<int>(g_utf8_strlen(shown.c_str(), -1))));
            }
        }
        refreshFields();
    });
}

bool AppDelegate::routeComponentEdit(const std::string& property, const std::string& value) {
    // Only the first edit of the element picked in the page is routed: a located rule or a
    // selector the user typed is edited as it is.
    if (!selectionShadow || tabState().activeSource || tabState().context ||
        tabState().selector != tabState().element || inspectorRule()) {
        return true;
    }
    const ShadowEditRoute route = shadowEditRoute(*selectionShadow, matched, winners, property);
    if (route.kind == ShadowEditRoute::Kind::componentRule) {
        // The component's rule gives the value: the edit goes into a copy of its <style>,
        // once that is in the editor with the rule located.
        if (const auto opening = VirtualRecord::from(matched[route.match])) {
            // Opened as a reveal is: the focus stays where the user types.
            openVirtual(*opening, VirtualLoad::cacheFirst, VirtualTrigger::automatic,
                        [this, property, value] { applyProperty(property, value); });
        }
        return false;
    }
    if (route.kind == ShadowEditRoute::Kind::unreachable) {
        setStatus(L("この要素はコンポーネント自身のスタイルシートかカスタムプロパティでのみ"
                    "スタイルを変更できます。"));
        return false;
    }
    // The user's CSS reaches the element through the part its component exposes: the edit
    // goes to that selector's rule, as if the user had typed it, and a reveal of the
    // element's rule still on its way gives way to it.
    forgetRuleReveal();
    tabState().selector = route.selector;
    showSelectorText(route.selector);
    return true;
}

void AppDelegate::changeUnit(const std::string& property) {
    const InspectorRow& row = rowOf(editorViews.inspector, property);
    Gtk::Entry* field = row.field;
    Gtk::DropDown* menu = row.unitPicker;
    if (!field || !menu || !field->get_sensitive()) {
        return;
    }
    const std::optional<std::string> unit = unitMenuValue(menu->get_selected());
    if (!unit) {
        return;
    }
    const std::string text = trimmedText(*field);
    if (text.empty()) {
        // The choice stays; the next number typed gets this unit.
        setStatus(L("単位を選択しました。数値を入力してください。"));
        return;
    }
    if (const auto replaced = VisualValues::replacingUnit(toUtf16(text), toUtf16(*unit))) {
        applyProperty(property, toUtf8(*replaced));
        return;
    }
    setStatus(L("関数・キーワード・複数値は単位を一括変更せず、そのまま保持します。"));
    refreshFields(); // puts the menu back on its title
}

void AppDelegate::changeQuickColor(const std::string& property) {
    const InspectorRow& row = rowOf(editorViews.inspector, property);
    Gtk::Entry* field = row.field;
    Gtk::DropDown* menu = row.colorPicker;
    if (!field || !menu || !field->get_sensitive()) {
        return;
    }
    const std::optional<std::string> name = quickColorMenuValue(menu->get_selected());
    if (!name) {
        return;
    }
    setTextSilently(*field, *name);
    applyProperty(property, *name);
}

void AppDelegate::pickColor(const std::string& property) {
    const InspectorRow& row = rowOf(editorViews.inspector, property);
    Gtk::Entry* field = row.field;
    Gtk::ColorButton* well = row.well;
    if (!field || !well) {
        return;
    }
    // GdkRGBA is sRGB already.
    const Gdk::RGBA color = well->get_rgba();
    const std::string text = hexColorText(color.get_red(), color.get_green(), color.get_blue());
    setTextSilently(*field, text);
    applyProperty(property, text);
}

} // namespace quarnet
