// The switches that change how the page is shown without changing any CSS (mode, spacing,
// compare, width), the pinned state of the selected element and the rule it is edited in,
// and clearing the selection.

#include "app/App.hpp"
#include "app/ProgramChanges.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/PreviewHolder.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/PreviewVariants.hpp"
#include "preview/model/SelectorText.hpp"

#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <optional>
#include <string>

namespace quarnet {

namespace {

constexpr int editSegment = 1;

} // namespace

bool AppDelegate::isEditMode() const {
    return previewViews.mode && previewViews.mode->selectedSegment() == editSegment;
}

void AppDelegate::showSelectorText(const std::string& text) {
    const std::string shown = selectorFieldText(text);
    if (editorViews.selector && editorViews.selector->get_text().raw() != shown) {
        setTextSilently(*editorViews.selector, shown);
    }
}

std::string AppDelegate::variantSelector() const {
    return quarnet::variantSelector(tabState().element, previewVariant);
}

void AppDelegate::changePreviewVariant() {
    if (!isEditMode() || tabState().element.empty() || !editorViews.variantPicker) {
        return;
    }
    const std::optional<std::string> variant =
        previewVariantValue(editorViews.variantPicker->get_selected());
    // The user can only choose another state; the popup showing the current one is the
    // program following a report, which must not drop the rule that report located.
    if (!variant || *variant == previewVariant) {
        return;
    }
    forgetElementWork();
    previewVariant = *variant;
    // The rule of the new state is found when the page reports in it.
    tabState().selector.clear();
    showSelectorText(tabState().selector);
    tabState().context.reset();
    refreshFields();
    eval(setVariantScript(*variant));
}

void AppDelegate::revealVariantRule(VirtualTrigger trigger) {
    forgetRuleReveal();
    cacheDocument();

    // The rule that wins for the element is the one an edit must change to show: the user's
    // own in the override CSS, or the page's in a virtual copy. A click opens the page's
    // rule only while the user wants it to; their own CSS stays in the editor otherwise, and
    // the first edit writes the element's rule there.
    if (const auto index = cascadeTarget(matched)) {
        const MatchRecord& record = matched[*index];
        if (record.origin == MatchOrigin::override) {
            if (revealOverrideRule(record)) {
                return;
            }
        } else if (const auto opening = VirtualRecord::from(record);
                   opening && (trigger == VirtualTrigger::user || opensPageCSS())) {
            openVirtual(*opening, VirtualLoad::cacheFirst, trigger);
            return;
        }
    }

    // A rule of the override CSS for the element in its state, where none of the listed
    // rules wins now (a hover rule under a hover condition the display does not meet).
    const std::string target = variantSelector();
    const auto overrideRules = CSSDocument(toUtf16(tabState().overrideCSS)).allRules();
    if (const auto rule = variantRule(overrideRules, toUtf16(target), previewVariant)) {
        if (tabState().activeSource) {
            showOverrides();
        }
        tabState().selector = toUtf8(rule->selector);
        showSelectorText(tabState().selector);
        setRuleLocator(*rule);
        selectRuleInEditor(*rule, Reveal::yes);
        refreshNavigator();
        return;
    }

    if (trigger == VirtualTrigger::automatic && previewVariant == normalVariant &&
        tabState().activeSource) {
        // The copy the user is working in stays; its rule for the element is found by name.
        tabState().context.reset();
        tabState().selector = target;
        showSelectorText(tabState().selector);
        return;
    }

    if (tabState().activeSource) {
        showOverrides();
    }
    tabState().context.reset();
    tabState().selector = target;
    showSelectorText(tabState().selector);
    if (previewVariant != normalVariant) {
        // Nothing is written yet: the first inspector edit appends the state's rule.
        setStatus(L("この状態の編集を追加 CSS に保存します。"));
    }
}

void AppDelegate::resetPreviewVariant() {
    previewVariant = std::string(normalVariant);
    if (editorViews.variantPicker) {
        selectSilently(*editorViews.variantPicker, 0);
        editorViews.variantPicker->set_sensitive(false);
    }
}

void AppDelegate::changeMode() {
    const bool editing = isEditMode();
    if (editing) {
        if (editorViews.variantPicker) {
            editorViews.variantPicker->set_sensitive(!tabState().element.empty());
        }
    } else {
        forgetRuleReveal();
        if (previewVariant != normalVariant) {
            // The state's rule no longer applies; the element itself stays selected.
            forgetElementWork();
            tabState().selector = tabState().element;
            showSelectorText(tabState().selector);
            tabState().context.reset();
            computed.clear();
            matched.clear();
            winners.clear();
            reloadMatchTable();
            if (editorViews.matches) {
                editorViews.matches->removeAll();
            }
            refreshFields();
        }
        resetPreviewVariant();
    }
    eval(pickScript(editing, previewViews.spacing && previewViews.spacing->get_active(),
                    Refresh::no));
    setStatus(editing ? L("編集モード • クリックで要素を選択")
                      : L("ブラウズモード • リンクを操作できます"));
}

void AppDelegate::toggleSpacing() {
    eval(pickScript(isEditMode(), previewViews.spacing && previewViews.spacing->get_active(),
                    Refresh::no));
}

void AppDelegate::toggleCSS() {
    tabState().enabled = !previewViews.compare || previewViews.compare->get_active();
    applyCSS();
}

void AppDelegate::changeWidth() {
    auto* holder = dynamic_cast<PreviewHolder*>(previewViews.previewHolder);
    if (!holder) {
        return;
    }
    const std::size_t index =
        previewViews.widthPicker ? previewViews.widthPicker->get_selected() : 0;
    holder->setWidth(previewWidthPreset(index));
}

void AppDelegate::clearSelection() {
    PreviewTabState& state = tabState();
    state.context.reset();
    state.element.clear();
    state.copySelector.reset();
    state.selector.clear();
    clearSelectionViews();
    refreshFields();
}

void AppDelegate::clearSelectionViews() {
    forgetRuleReveal();
    forgetElementWork();
    resetPreviewVariant();
    ancestorRecords.clear();
    if (previewViews.ancestorPicker) {
        previewViews.ancestorPicker->setItems({L("編集モードで要素を選択")});
        previewViews.ancestorPicker->selectIndex(0);
    }
    showSelectorText("");
    computed.clear();
    matched.clear();
    winners.clear();
    selectionShadow.reset();
    reloadMatchTable();
    if (editorViews.matches) {
        editorViews.matches->removeAll();
    }
    if (sources) {
        sources->removeAll();
    }
    if (previewViews.breadcrumb) {
        previewViews.breadcrumb->set_text(L("編集モードで要素をクリック"));
    }
    if (editorViews.sourceInfo) {
        editorViews.sourceInfo->set_text(L("要素を選択すると、関連する CSS を表示します。"));
    }
}

} // namespace quarnet
