#pragma once

// Whether the rule the inspector shows is one the selected element matches now, so that the
// element's computed values are shown only beside a rule that could give them.

#include "preview/model/PageRecords.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

// The inspected rule as the rule locator names it, in the text the editor shows: the override
// CSS (no source key) or the copy of the stylesheet with that key.
struct InspectedRule {
    std::optional<std::string> sourceKey;
    std::string selector;
    std::optional<std::vector<std::string>> context;
    std::int64_t occurrence = 0;
};

// True when one of the element's matches is that rule and applies to the element as shown
// (its conditions hold and it is not about another state); none when there are no matches to
// tell (nothing selected, or no report yet).
[[nodiscard]] std::optional<bool> inspectedRuleMatches(const std::vector<MatchRecord>& matched,
                                                       const InspectedRule& rule);

} // namespace quarnet
