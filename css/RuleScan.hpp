#pragma once

// The one scan behind rules(), allRules() and the inspector's rule lookups (internal to
// css/). It reports rules to a visitor, so that a caller that wants one rule does not build
// them all.

#include "css/TextRange.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace quarnet::detail {

// A rule as the scan finds it. The views live only for the duration of the call.
struct FoundRule {
    std::u16string_view selector;
    TextRange body;
    TextRange whole;
    const std::vector<std::u16string>& context;
};

class RuleVisitor {
public:
    virtual void found(const FoundRule& rule) = 0;
    // A grouping block opens at the top level. If it never closes, the scan calls rollback
    // at the end: the rules found since then are not rules of the text.
    virtual void checkpoint() = 0;
    virtual void rollback() = 0;

protected:
    ~RuleVisitor() = default;
};

enum class GroupingBlocks { skip, enter };

// The prelude opens one of the grouping at-rules whose rules the scan enters.
[[nodiscard]] bool isGroupingPrelude(std::u16string_view prelude);

void scanRules(std::u16string_view text, GroupingBlocks grouping, RuleVisitor& visitor);

} // namespace quarnet::detail
