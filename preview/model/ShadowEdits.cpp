/*
 * Chooses a route by falling through three cases, using only the arguments passed in and changing
 * none of them.
 */
#include "preview/model/ShadowEdits.hpp"

namespace quarnet {

namespace {

// A rule of the element's own root that a virtual copy of its stylesheet can edit.
bool isEditableComponentRule(const MatchRecord& record, const ShadowPlacement& placement) {
    const bool written =
        record.origin == MatchOrigin::page || record.origin == MatchOrigin::virtualCopy;
    // Scripted and adopted rules have no source text that a copy could start from, and a missing
    // key or selector leaves nothing to find the rule by.
    return written && record.host == placement.host && record.key && record.selector &&
           !record.adopted && !record.imported && !record.scripted;
}

} // namespace

ShadowEditRoute shadowEditRoute(const ShadowPlacement& placement,
                                const std::vector<MatchRecord>& matched,
                                const std::map<std::string, std::size_t>& winners,
                                std::string_view property) {
    // The winner is an index into matched, so with 3 records an index of 3 is refused and the part
    // is tried next.
    if (const auto winner = winners.find(std::string(property));
        winner != winners.end() && winner->second < matched.size() &&
        isEditableComponentRule(matched[winner->second], placement)) {
        return {ShadowEditRoute::Kind::componentRule, winner->second, {}};
    }
    // An empty part selector counts as none.
    if (placement.partSelector && !placement.partSelector->empty()) {
        return {ShadowEditRoute::Kind::part, 0, *placement.partSelector};
    }
    return {};
}

} // namespace quarnet
