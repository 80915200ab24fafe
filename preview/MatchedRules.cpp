// The rules that match the selection, as the match table and the matches popup list them:
// choosing one opens the page's rule in a virtual copy and the user's own in the added CSS;
// and the way back from a virtual copy to the added CSS.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSInspector.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/RuleLocator.hpp"

#include <gtkmm/label.h>
#include <optional>

namespace quarnet {

void AppDelegate::selectMatchRow() {
    const std::optional<std::size_t> row =
        editorViews.matchTable ? editorViews.matchTable->selectedRow() : std::nullopt;
    if (row && *row < matched.size()) {
        openContextRule(matched[*row]);
    }
}

void AppDelegate::pickMatch() {
    // Item 0 is the prompt.
    const std::optional<std::size_t> item =
        editorViews.matches ? editorViews.matches->selectedIndex() : std::nullopt;
    if (item && *item >= 1 && *item - 1 < matched.size()) {
        openContextRule(matched[*item - 1]);
    }
}

void AppDelegate::showOverrides() {
    // Pending inspector edits and virtual-copy loads were meant for the copy.
    forgetElementWork();
    // The copy's edits stay in the tab's virtual cache under its key.
    cacheDocument();
    tabState().context.reset();
    leaveCopyForOverrides();
    replaceCode(tabState().overrideCSS, Undo::discardHistory);
}

bool AppDelegate::revealOverrideRule(const MatchRecord& record) {
    if (!record.selector) {
        return false;
    }
    RuleLocator::Locator locator{toUtf16(*record.selector), std::vector<std::u16string>{},
                                 record.occurrence.value_or(0)};
    for (const std::string& entry : record.context) {
        locator.context->push_back(toUtf16(entry));
    }
    if (tabState().activeSource) {
        // Found in the override CSS before the editor leaves the copy for it.
        const CSSDocument overrides(toUtf16(tabState().overrideCSS));
        const std::vector<CSSRule> rules = overrides.allRules();
        if (!RuleLocator::target(locatableRules(rules, nestedRules(overrides.text, rules)),
                                 locator)) {
            return false;
        }
        showOverrides();
    }
    // A nested rule of the override CSS is located among the nested rules too.
    const auto index =
        code ? RuleLocator::target(code->locatableTable(), code->text16(), locator) : std::nullopt;
    if (!index) {
        return false;
    }
    const std::optional<CSSRule> rule = code->locatableTable().rule(*index, code->text16());
    tabState().selector = toUtf8(rule->selector);
    showSelectorText(tabState().selector);
    setRuleLocator(*rule);
    selectRuleInEditor(*rule, Reveal::yes);
    refreshNavigator();
    refreshFields();
    return true;
}

void AppDelegate::leaveCopyForOverrides() {
    tabState().activeSource.reset();
    bindCSSFile(std::nullopt);
    if (editorViews.editorTitle) {
        editorViews.editorTitle->set_text(L("ローカル追加 CSS"));
    }
    setWindowTitle(L("Quarnet — ローカル追加 CSS"));
}

} // namespace quarnet
