/*
 * Looks through the element's matches for one that is the inspected rule and applies to the
 * element as shown, stopping at the first hit.
 */
#include "preview/model/InspectedRule.hpp"

#include <algorithm>

namespace quarnet {

namespace {

bool isFromShownText(const MatchRecord& match, const InspectedRule& rule) {
    if (!rule.sourceKey) {
        return match.origin == MatchOrigin::override;
    }
    return (match.origin == MatchOrigin::page || match.origin == MatchOrigin::virtualCopy) &&
           match.key == rule.sourceKey;
}

} // namespace

std::optional<bool> inspectedRuleMatches(const std::vector<MatchRecord>& matched,
                                         const InspectedRule& rule) {
    if (matched.empty()) {
        return std::nullopt;
    }
    return std::any_of(matched.begin(), matched.end(), [&](const MatchRecord& match) {
        // An explicit false is needed to rule a match out by its conditions; an absent
        // conditionsActive counts as applying. A record without an occurrence counts as the first
        // such rule, 0.
        if (!isFromShownText(match, rule) || match.selector != rule.selector || match.related ||
            match.conditionsActive == false) {
            return false;
        }
        // A rule found by its selector alone (not yet located) is any rule of that selector.
        return !rule.context ||
               (match.context == *rule.context && match.occurrence.value_or(0) == rule.occurrence);
    });
}

} // namespace quarnet
