#pragma once

#include "css/CSSRule.hpp"
#include "preview/model/RuleLocator.hpp"

#include <vector>

namespace quarnet {

class AppDelegate;

// The controller's rule locator (currentSelector, ruleContext, ruleOccurrence) in the
// model's terms, for callers that resolve it against rules they already scanned.
[[nodiscard]] RuleLocator::Locator ruleLocator(const AppDelegate& controller);

} // namespace quarnet
