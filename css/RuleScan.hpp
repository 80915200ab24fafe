#pragma once

// The one scan behind rules(), allRules() and the inspector's rule lookups (internal to
// css/). It reports rules to a visitor, so that a caller that wants one rule does not build
// them all.

#include "css/TextRange.hpp"

#include <cstdint>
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

// The prelude of a block: the text before its opening brace without comments, trimmed.
// Without a comment in it (the common case) it is a view of the text, built without copying.
class Prelude {
public:
    void assign(std::u16string_view text);
    [[nodiscard]] std::u16string_view view() const {
        return hasComment ? std::u16string_view(stripped) : trimmedText;
    }

private:
    bool hasComment = false;
    std::u16string_view trimmedText;
    std::u16string stripped;
};

// One level of the block bookkeeping: the whole text, or the body of a grouping block
// entered by allRules. The body of an entered block is walked with the same delimiter
// positions the enclosing walk sees (its state at the opening brace is the initial one), so
// one pass over the text serves every level of nesting.
struct BlockLevel {
    // Signed on purpose: a stray "}" at the top level leaves it at -1.
    std::int64_t depth = 0;
    std::int64_t segmentStart = 0;
    std::int64_t bodyStart = 0;
    // Prelude of the block currently open at depth 1, taken when it opened.
    Prelude prelude;
    std::vector<std::u16string> context;
};

// The block bookkeeping of the rule scan, fed the "{", "}" and ";" the delimiter walk finds,
// at their positions in the text. It may start at any position where a scan of the whole
// text stands at the top level with nothing open and a new segment beginning (position 0, or
// one that atTopLevelBoundary named): from there it finds what the scan of the whole text
// finds.
class RuleScanner {
public:
    RuleScanner(std::u16string_view text, GroupingBlocks grouping, RuleVisitor& visitor,
                std::int64_t start = 0);

    void delimiter(std::int64_t position, char16_t unit);
    // The walk ended: a grouping block left open hides every rule inside it.
    void finish();
    // Right after the delimiter at position: the scan is at the top level, nothing is open,
    // and the next segment starts after it.
    [[nodiscard]] bool atTopLevelBoundary(std::int64_t position) const;
    // A block opened inside the body of a style rule since the scan started or this was last
    // cleared: the text may hold nested rules (css/CSSNestedRules.hpp), which a text without
    // one does not.
    [[nodiscard]] bool sawNestedBlock() const { return nestedBlock; }
    void clearNestedBlock() { nestedBlock = false; }

private:
    std::u16string_view text;
    GroupingBlocks grouping;
    RuleVisitor& visitor;
    std::vector<BlockLevel> levels;
    bool nestedBlock = false;
};

} // namespace quarnet::detail
