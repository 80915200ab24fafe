// Rules a page's script made through the CSSOM live in no text the page has, so no virtual
// copy can show them; the user's own CSS can take them over instead.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/Dialogs.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/TrackedCallback.hpp"
#include "stylesheets/model/RuleCopy.hpp"
#include "tabs/PreviewTab.hpp"

#include <gtkmm/applicationwindow.h>

namespace quarnet {

void AppDelegate::offerRuleCopy(const std::string& ruleText) {
    if (!window || !activeTab) {
        return;
    }
    // The answer comes later: it is for the page and tab it was asked on only.
    TrackedCallback<void()> accepted(
        *this, [this, ruleText, generation = navigationGeneration, tab = activeTab->state.id] {
            if (!activeTab || activeTab->state.id != tab || navigationGeneration != generation) {
                return;
            }
            copyRuleIntoOverrides(ruleText);
        });
    confirm(
        *this, *window,
        {L("このルールはページのスクリプトが作ったもので、ページの CSS テキストにはありません。"),
         L("ルールの CSSOM テキストを追加 CSS の末尾にコピーして編集できます。元のページは"
           "変更しません。"),
         L("追加 CSS にコピー")},
        std::move(accepted));
}

void AppDelegate::copyRuleIntoOverrides(const std::string& ruleText) {
    if (!code) {
        return;
    }
    if (tabState().activeSource) {
        showOverrides();
    }
    const AppendedRule appended = appendingRuleCopy(editorText16(), toUtf16(ruleText));
    replaceCode(toUtf8(appended.text), Undo::record);
    if (const auto rule = copiedRule(code->locatableTable().rules(code->text16()), appended.start)) {
        tabState().selector = toUtf8(rule->selector);
        showSelectorText(tabState().selector);
        setRuleLocator(*rule);
        selectRuleInEditor(*rule, Reveal::yes);
        refreshNavigator();
    }
    showEditor();
    code->grabFocus();
    refreshFields();
    setStatus(L("スクリプトが作ったルールを追加 CSS の末尾にコピーしました。"));
}

} // namespace quarnet
