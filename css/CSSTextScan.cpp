// Reading the editor's text again only where an edit changed it.

#include "css/CSSTextScan.hpp"

#include "css/BraceScanner.hpp"
#include "css/CompletenessScanner.hpp"
#include "css/DelimiterScanner.hpp"
#include "css/RuleScan.hpp"
#include "css/RuleTableBuilder.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quarnet {

namespace {

// Replaces items [first, last) of `items` with `replacement`.
template <typename Item>
void splice(std::vector<Item>& items, std::size_t first, std::size_t last,
            std::vector<Item>&& replacement) {
    // Overwrites the items both sides have, then erases or inserts the rest in one step, so the
    // tail moves at most once. Replacing 3 items with 1 assigns one and erases two; replacing 3
    // with 5 assigns three and inserts two.
    const auto begin = items.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = items.begin() + static_cast<std::ptrdiff_t>(last);
    const std::size_t common = std::min(last - first, replacement.size());
    std::move(replacement.begin(), replacement.begin() + static_cast<std::ptrdiff_t>(common),
              begin);
    if (common < last - first) {
        items.erase(begin + static_cast<std::ptrdiff_t>(common), end);
    } else {
        items.insert(
            end, std::make_move_iterator(replacement.begin() + static_cast<std::ptrdiff_t>(common)),
            std::make_move_iterator(replacement.end()));
    }
}

} // namespace

// Expresses two successive changes as one. The indexes of `later` count in the table that
// `earlier` produced, so the order of the arguments matters.
RuleTableChange merged(const RuleTableChange& earlier, const RuleTableChange& later) {
    // A change of nothing leaves the other as it is.
    if (earlier.removed == 0 && earlier.added == 0) {
        return later;
    }
    if (later.removed == 0 && later.added == 0) {
        return earlier;
    }
    // The changed span in the latest table, and how much longer the table has grown.
    const std::size_t low = std::min(earlier.first, later.first);
    // The end is taken in the table between the changes, then carried into the latest one. With
    // earlier {2, 1, 3} and later {4, 2, 1}, it is max(5, 6) + 1 - 2 = 5; growth is 1, so the
    // result is {2, 2, 3}.
    const std::size_t high = std::max(earlier.first + earlier.added, later.first + later.removed) +
                             later.added - later.removed;
    const auto growth =
        static_cast<std::int64_t>(earlier.added) - static_cast<std::int64_t>(earlier.removed) +
        static_cast<std::int64_t>(later.added) - static_cast<std::int64_t>(later.removed);
    return RuleTableChange{
        low, static_cast<std::size_t>(static_cast<std::int64_t>(high) - growth) - low, high - low};
}

// Even an empty text has one segment, since edit() and issue() index the list without checking for
// emptiness.
CSSTextScan::CSSTextScan() : segments(1) {}

CSSTextScan::CSSTextScan(std::u16string_view text) {
    std::vector<Segment> found;
    read(text, 0, 0, 0, found, table.entries, ending);
    segments = std::move(found);
    count(segments.begin(), segments.end(), 1);
}

// Adds segments to the running totals with sign 1 and takes them out with -1, so complete() need
// not visit the segments.
void CSSTextScan::count(std::vector<Segment>::const_iterator first,
                        std::vector<Segment>::const_iterator last, int sign) {
    for (auto segment = first; segment != last; ++segment) {
        incompleteSegments += segment->complete ? 0 : sign;
        nestingSegments += segment->nesting ? sign : 0;
    }
}

// Reads the text from the start of segment `from`, appending segments and rules to the output
// vectors. Returns the index of the old segment where reading could stop, or segments.size() if it
// ran to the end. It writes only through its parameters, so edit() can still consult the old
// state. editEnd is a position in the new text; delta is what the edit adds to the positions
// behind it.
std::size_t CSSTextScan::read(std::u16string_view text, std::size_t from, std::int64_t editEnd,
                              std::int64_t delta, std::vector<Segment>& found,
                              std::vector<CSSRuleTable::Entry>& rules, Ending& end) const {
    const Segment origin = from < segments.size() ? segments[from] : Segment{};
    const auto start = static_cast<std::size_t>(origin.start);
    RuleTableBuilder builder(text, rules);
    detail::RuleScanner ruleScanner(text, detail::GroupingBlocks::enter, builder, origin.start);
    detail::BraceScanner braces(text, start, origin.line);
    detail::CompletenessScanner completeness(text, start);
    Segment current{origin.start, 0, origin.line};
    std::int64_t braceCount = 0;
    bool belowZero = false;
    std::size_t resumed = segments.size();

    const auto endSegment = [&] {
        current.complete = completeness.complete();
        current.nesting = ruleScanner.sawNestedBlock();
        ruleScanner.clearNestedBlock();
        current.braceBelowZero = belowZero;
        current.unexpectedLine =
            braces.unexpected ? std::optional<std::int64_t>(*braces.unexpected - current.line)
                              : std::nullopt;
        found.push_back(current);
    };

    detail::walkDelimiters(
        text.substr(start), detail::blockDelimiters, [&](std::size_t at, char16_t unit) {
            // The walk sees only the text from `start` on, while the scanners and entries use
            // positions in the whole text.
            const auto position = static_cast<std::int64_t>(start + at);
            ruleScanner.delimiter(position, unit);
            if (unit == u'{') {
                ++braceCount;
            } else if (unit == u'}') {
                // Remembers a dip below zero, which the final count alone would hide: "}{" ends at
                // 0.
                belowZero = belowZero || --braceCount < 0;
            }
            if (!ruleScanner.atTopLevelBoundary(position)) {
                return true;
            }
            const auto boundary = static_cast<std::size_t>(position + 1);
            braces.advanceTo(boundary);
            completeness.advanceTo(boundary);
            // All three scanners must be at rest, because the next segment starts with fresh brace
            // and completeness scanners that know nothing of what came before.
            if (!braces.atTopLevel() || !completeness.atRest()) {
                return true;
            }
            endSegment();
            // firstRule counts from this reading's first rule; edit() adds the offset into the
            // table.
            current = Segment{position + 1, builder.count(), braces.line()};
            braces = detail::BraceScanner(text, boundary, braces.line());
            completeness = detail::CompletenessScanner(text, boundary);
            braceCount = 0;
            belowZero = false;
            if (position + 1 < editEnd) {
                return true;
            }
            // Past the edit, a boundary that was one before it: from here
            // on the text and its reading are as they were.
            const auto old = std::lower_bound(
                segments.begin() + static_cast<std::ptrdiff_t>(from), segments.end(),
                position + 1 - delta,
                [](const Segment& segment, std::int64_t wanted) { return segment.start < wanted; });
            // If 2 units were replaced by 5, delta is 3 and a new boundary at 43 matches an old
            // segment starting at 40. Without an exact match, reading goes on to the next
            // boundary.
            if (old == segments.end() || old->start != position + 1 - delta) {
                return true;
            }
            resumed = static_cast<std::size_t>(old - segments.begin());
            found.push_back(current); // only its line is read
            return false;
        });
    // The last segment ends with the text rather than at a boundary. It is added even when empty,
    // so the list never runs out of segments, and only here is the ending written.
    if (resumed == segments.size()) {
        ruleScanner.finish();
        braces.advanceTo(text.size());
        completeness.advanceTo(text.size());
        endSegment();
        end.braceCount = braceCount;
        end.openingLine = braces.openings.empty()
                              ? std::nullopt
                              : std::optional<std::int64_t>(braces.openings.back() - current.line);
    }
    return resumed;
}

RuleTableChange CSSTextScan::edit(std::u16string_view text, std::int64_t location,
                                  std::int64_t removed, std::int64_t inserted) {
    const std::int64_t delta = inserted - removed;
    // The segment the edit falls in: the last that starts at or before it (the first starts
    // at 0). The text before it is as it was, and so is the reading up to it.
    const auto after = std::upper_bound(
        segments.begin(), segments.end(), location,
        [](std::int64_t wanted, const Segment& segment) { return wanted < segment.start; });
    const auto from =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - segments.begin() - 1, 0));

    // The new segments and rules are collected apart, because the reading still searches the old
    // segments.
    std::vector<Segment> found;
    std::vector<CSSRuleTable::Entry> rules;
    Ending end = ending;
    const std::size_t resumed = read(text, from, location + inserted, delta, found, rules, end);
    const bool toEnd = resumed == segments.size();

    const std::size_t firstRule = segments[from].firstRule;
    // The replaced rules run up to the first rule of the segment where reading resumed, or to the
    // table's end.
    const std::size_t endRule = toEnd ? table.entries.size() : segments[resumed].firstRule;
    const RuleTableChange change{firstRule, endRule - firstRule, rules.size()};
    const auto ruleDelta =
        static_cast<std::int64_t>(rules.size()) - static_cast<std::int64_t>(endRule - firstRule);

    // The rules after the edit's segments move with the text.
    for (std::size_t index = endRule; index < table.entries.size(); ++index) {
        // This has to precede the splice, as endRule is an index into the old table.
        table.entries[index].shift(delta);
    }
    splice(table.entries, firstRule, endRule, std::move(rules));

    for (Segment& segment : found) {
        segment.firstRule += firstRule;
    }
    if (!toEnd) {
        // The segment the reading resumed at: the old one, moved by the edit.
        const std::int64_t lineDelta = found.back().line - segments[resumed].line;
        found.pop_back();
        // Only start, line and firstRule change here. Completeness, nesting and relative lines
        // stay valid, so these segments need no recount.
        for (std::size_t index = resumed; index < segments.size(); ++index) {
            Segment& segment = segments[index];
            segment.start += delta;
            segment.line += lineDelta;
            segment.firstRule =
                static_cast<std::size_t>(static_cast<std::int64_t>(segment.firstRule) + ruleDelta);
        }
    } else {
        // When reading resumed early, the last segment was not read again and the old ending still
        // holds, its line being relative to that segment.
        ending = end;
    }
    // Totals are adjusted before the splice, which overwrites the old segments and moves out of
    // `found`.
    count(segments.begin() + static_cast<std::ptrdiff_t>(from),
          segments.begin() + static_cast<std::ptrdiff_t>(resumed), -1);
    count(found.begin(), found.end(), 1);
    splice(segments, from, resumed, std::move(found));
    return change;
}

bool CSSTextScan::complete() const {
    return incompleteSegments == 0;
}

// Both checks are needed: the count shows braces left open at the end, the flags show a closing
// brace that came too early even if later ones balance it.
bool CSSTextScan::braceError() const {
    return ending.braceCount != 0 ||
           std::any_of(segments.begin(), segments.end(),
                       [](const Segment& segment) { return segment.braceBelowZero; });
}

std::optional<CSSBraceEditing::Issue> CSSTextScan::issue() const {
    using Issue = CSSBraceEditing::Issue;
    // Segments are in text order, so the first hit is the earliest. An unexpected closing brace is
    // reported ahead of an unclosed block.
    for (const Segment& segment : segments) {
        if (segment.unexpectedLine) {
            return Issue{Issue::Kind::unexpectedClose, segment.line + *segment.unexpectedLine};
        }
    }
    if (ending.openingLine) {
        return Issue{Issue::Kind::unclosed, segments.back().line + *ending.openingLine};
    }
    return std::nullopt;
}

} // namespace quarnet
