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

// The editor keeps its rules read edit by edit; every query until the next edit shares them.
// A nested rule is located like any other, by its resolved selector and its chain.
const CSSRuleTable& editorRules(const AppDelegate& controller) {
    static const CSSRuleTable none;
    return controller.code ? controller.code->locatableTable() : none;
}

// The rules a locator with this selector and context counts among, kept up to date with the
// editor's table as it changes, so that a keystroke does not look through every rule.
const RuleLocator::Candidates&
candidatesFor(const AppDelegate& controller, std::u16string_view selector,
              const std::optional<std::vector<std::u16string>>& context) {
    const CSSEditorView* editor = controller.code;
    return controller.ruleCandidates.candidates(
        editorRules(controller), controller.editorText16(), editor ? editor->ruleRevision() : 0,
        [editor](std::uint64_t revision) {
            return editor ? editor->ruleChangeSince(revision) : std::nullopt;
        },
        selector, context);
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
    const auto located = RuleLocator::locate(candidatesFor(*this, rule.selector, rule.context),
                                             editorRules(*this), rule);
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
    const RuleLocator::Locator locator = ruleLocator(*this);
    const auto index =
        RuleLocator::target(candidatesFor(*this, locator.selector, locator.context), locator);
    return index ? std::optional<CSSRule>(editorRules(*this).rule(*index, editorText16()))
                 : std::nullopt;
}

std::optional<std::size_t> AppDelegate::inspectorRuleIndex() const {
    const RuleLocator::Locator locator = ruleLocator(*this);
    return RuleLocator::inspected(candidatesFor(*this, locator.selector, locator.context), locator);
}

std::optional<CSSRule> AppDelegate::inspectorRule() const {
    const auto index = inspectorRuleIndex();
    return index ? std::optional<CSSRule>(editorRules(*this).rule(*index, editorText16()))
                 : std::nullopt;
}

} // namespace quarnet
