#pragma once

#include "css/CSSRule.hpp"
#include "preview/model/RuleLocator.hpp"

#include <vector>

namespace quarnet {

class AppDelegate;

// The active tab's rule locator (its selector, context and occurrence) in the model's terms,
// for callers that resolve it against rules they already scanned.
[[nodiscard]] RuleLocator::Locator ruleLocator(const AppDelegate& controller);

} // namespace quarnet
