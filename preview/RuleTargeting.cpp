// The rule locator on the controller. It is never adjusted as the text changes; every
// query resolves it afresh against the current editor text.

#include "preview/RuleTargeting.hpp"

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "css/Utf16.hpp"

#include <string>
#include <vector>

namespace quarnet {

namespace {

// The editor scans its text once per revision; every query until the next edit shares it.
// A nested rule is located like any other, by its resolved selector and its chain.
const std::vector<CSSRule>& editorRules(const AppDelegate& controller) {
    static const std::vector<CSSRule> none;
    return controller.code ? controller.code->locatableRules() : none;
}

} // namespace

RuleLocator::Locator ruleLocator(const AppDelegate& controller) {
    RuleLocator::Locator locator{toUtf16(controller.tabState().selector), std::nullopt,
                                 controller.tabState().occurrence};
    if (controller.tabState().context) {
        std::vector<std::u16string> context;
        context.reserve(controller.tabState().context->size());
        for (const auto& entry : *controller.tabState().context) {
            context.push_back(toUtf16(entry));
        }
        locator.context = std::move(context);
    }
    return locator;
}

void AppDelegate::setRuleLocator(const CSSRule& rule) {
    const auto located = RuleLocator::locate(editorRules(*this), rule);
    std::vector<std::string> context;
    context.reserve(rule.context.size());
    for (const auto& entry : rule.context) {
        context.push_back(toUtf8(entry));
    }
    tabState().context = std::move(context);
    tabState().occurrence = located.occurrence;
}

std::optional<CSSRule> AppDelegate::targetRule() const {
    if (!tabState().context) {
        return std::nullopt;
    }
    return RuleLocator::target(editorRules(*this), ruleLocator(*this));
}

std::optional<CSSRule> AppDelegate::inspectorRule() const {
    return RuleLocator::inspected(editorRules(*this), ruleLocator(*this));
}

} // namespace quarnet
