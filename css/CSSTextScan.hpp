#pragma once

#include "css/CSSBraceEditing.hpp"
#include "css/CSSRuleTable.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarnet {

// What an edit changed among the rules: the rules [first, first + removed) of the table before
// the edit became [first, first + added) of the table after it; the rules after them are the
// same rules, moved by the edit's length.
struct RuleTableChange {
    std::size_t first = 0;
    std::size_t removed = 0;
    std::size_t added = 0;
    bool operator==(const RuleTableChange&) const = default;
};

// One change made of two in a row (the later one counted on the table the earlier one left); a
// change of nothing (no rule removed or added) leaves the other as it is.
[[nodiscard]] RuleTableChange merged(const RuleTableChange& earlier, const RuleTableChange& later);

// What the editor reads from its CSS text, kept up to date edit by edit: its rules
// (CSSDocument::allRules, as a CSSRuleTable), whether it is complete (CSSInspector::isComplete),
// whether its braces balance (CSSDocument::braceError) and its first brace problem
// (CSSBraceEditing::issue). Every answer is exactly that of a fresh reading of the text.
//
// The text is read in segments: each starts where every one of those readings stands at the
// top level with nothing open (position 0, or after a "}" or ";" that ends a top-level block or
// statement), so that reading on from there goes as reading a new text would. An edit is read
// again from the start of the segment it falls in, up to the first segment boundary after it
// that was one before the edit; from there on nothing changed but the positions, which move by
// the edit's length.
class CSSTextScan {
public:
    // The reading of an empty text.
    CSSTextScan();
    // The reading of a text (a full scan).
    explicit CSSTextScan(std::u16string_view text);

    // The text changed: `removed` units at `location` were replaced by `inserted` units, which
    // made `text`, the whole new text.
    RuleTableChange edit(std::u16string_view text, std::int64_t location, std::int64_t removed,
                         std::int64_t inserted);

    [[nodiscard]] const CSSRuleTable& rules() const { return table; }
    [[nodiscard]] bool complete() const;
    [[nodiscard]] bool braceError() const;
    [[nodiscard]] std::optional<CSSBraceEditing::Issue> issue() const;
    // Whether a style rule's body holds a block: only then can the text hold nested rules
    // (css/CSSNestedRules.hpp).
    [[nodiscard]] bool mayHoldNestedRules() const { return nestingSegments != 0; }

    // How many segments the text is read in.
    [[nodiscard]] std::size_t segmentCount() const { return segments.size(); }

private:
    struct Segment {
        std::int64_t start = 0;
        // The index of the segment's first rule.
        std::size_t firstRule = 0;
        // The 1-based line of `start`.
        std::int64_t line = 1;
        bool complete = true;
        // The braces went below zero (a "}" with no "{" before it).
        bool braceBelowZero = false;
        // The line of the segment's first "}" without an opening brace, from `line` on.
        std::optional<std::int64_t> unexpectedLine;
        // A style rule of the segment holds a block.
        bool nesting = false;
    };

    // The end of the text, which belongs to the last segment.
    struct Ending {
        // Open braces at the end, as the brace error counts them.
        std::int64_t braceCount = 0;
        // The line of the innermost opening brace left open, from the last segment's line on.
        std::optional<std::int64_t> openingLine;
    };

    // Reads the text from segment `from` on, until a position past `editEnd` that was the
    // start of segment m (as position + `delta`) before, or to the end; answers m, or the
    // segment count when it read to the end.
    std::size_t read(std::u16string_view text, std::size_t from, std::int64_t editEnd,
                     std::int64_t delta, std::vector<Segment>& found,
                     std::vector<CSSRuleTable::Entry>& rules, Ending& ending) const;

    // Counts the segments in [first, last) in or out of the counters below.
    void count(std::vector<Segment>::const_iterator first,
               std::vector<Segment>::const_iterator last, int sign);

    CSSRuleTable table;
    std::vector<Segment> segments;
    Ending ending;
    // How many segments are incomplete, and how many hold a block in a style rule.
    std::int64_t incompleteSegments = 0;
    std::int64_t nestingSegments = 0;
};

} // namespace quarnet
