/*
 * Records the rules of a CSS text as compact entries and turns them back into full records on
 * request. A scan reports each rule to a RuleTableBuilder, which appends it straight to the
 * table's vector. Entries hold positions rather than text, so the accessors need the matching
 * text, and entries behind an edit have to be shifted before they are used again. Nested rules can
 * be merged in between, after which the positions are still ordered by body start but the ranges
 * may contain one another.
 */
#include "css/CSSRuleTable.hpp"

#include "css/RuleScan.hpp"
#include "css/RuleTableBuilder.hpp"

#include <algorithm>

namespace quarnet {

namespace {

TextRange range(std::uint32_t start, std::uint32_t length) {
    return TextRange{static_cast<std::int64_t>(start), static_cast<std::int64_t>(length)};
}

// Both ends are inclusive: an empty range at position 10 is held by a rule spanning 0 to 10 and
// also by one that starts at 10.
bool holds(TextRange whole, TextRange at) {
    return whole.location <= at.location && whole.end() >= at.location + at.length;
}

} // namespace

// The vector may already hold entries. Because kept starts at its current size, a rollback without
// a checkpoint removes only what this builder added.
RuleTableBuilder::RuleTableBuilder(std::u16string_view text, std::vector<Entry>& entries)
    : text(text), entries(entries), first(entries.size()), kept(entries.size()) {}

// One shared empty list serves the rules outside grouping blocks. It is used instead of a null
// pointer because context() dereferences without a check.
const std::shared_ptr<const std::vector<std::u16string>>& RuleTableBuilder::noContext() {
    static const auto none = std::make_shared<const std::vector<std::u16string>>();
    return none;
}

void RuleTableBuilder::found(const detail::FoundRule& rule) {
    Entry entry;
    const char16_t* start = text.data();
    const char16_t* selector = rule.selector.data();
    // A selector inside the text's own buffer is stored as an offset from the buffer's start. That
    // needs the builder and the scan to view the same buffer, so a reading that begins midway
    // still passes the whole text to both.
    if (selector >= start && selector + rule.selector.size() <= start + text.size()) {
        entry.selectorStart = static_cast<std::uint32_t>(selector - start);
        entry.selectorLength = static_cast<std::uint32_t>(rule.selector.size());
    } else {
        // A prelude with a comment: its stripped form is a string of the scan's own.
        entry.stripped = std::make_shared<const std::u16string>(rule.selector);
    }
    entry.bodyStart = static_cast<std::uint32_t>(rule.body.location);
    entry.bodyLength = static_cast<std::uint32_t>(rule.body.length);
    entry.wholeStart = static_cast<std::uint32_t>(rule.whole.location);
    entry.wholeLength = static_cast<std::uint32_t>(rule.whole.length);
    if (rule.context.empty()) {
        entry.context = noContext();
    } else {
        // Only the latest context is compared, by content. Neighbouring rules of one block share a
        // list; a rule that follows an inner block gets a fresh copy of the outer context, which
        // costs memory but reads the same.
        if (!lastContext || *lastContext != rule.context) {
            lastContext = std::make_shared<const std::vector<std::u16string>>(rule.context);
        }
        entry.context = lastContext;
    }
    entries.push_back(std::move(entry));
}

void RuleTableBuilder::checkpoint() {
    kept = entries.size();
}

// Drops the entries added since the last checkpoint and leaves the earlier ones alone.
void RuleTableBuilder::rollback() {
    entries.resize(kept);
}

// Lengths and context do not depend on the position. The sum is made in 64 bits so that a negative
// delta works: position 100 with delta -30 becomes 70.
void CSSRuleTable::Entry::shift(std::int64_t delta) {
    const auto moved = [delta](std::uint32_t position) {
        return static_cast<std::uint32_t>(static_cast<std::int64_t>(position) + delta);
    };
    selectorStart = stripped ? selectorStart : moved(selectorStart);
    bodyStart = moved(bodyStart);
    wholeStart = moved(wholeStart);
}

CSSRuleTable CSSRuleTable::of(std::u16string_view text) {
    CSSRuleTable table;
    // The builder keeps a reference to table.entries, so the scan fills the table directly and
    // nothing is copied afterwards.
    RuleTableBuilder builder(text, table.entries);
    detail::scanRules(text, detail::GroupingBlocks::enter, builder);
    return table;
}

namespace {

// The entries of rules [from, to) of a table and of the nested rules written in them, merged
// as locatableRules merges: by the bodies' starts, a rule before the nested rules that start
// where it does.
template <typename Entry>
std::vector<Entry> mergedEntries(const std::vector<Entry>& entries, std::size_t from,
                                 std::size_t to, const std::vector<CSSRule>& nested) {
    // The entry type is a template parameter because CSSRuleTable::Entry is private and cannot be
    // named by this free function.
    std::vector<Entry> merged;
    merged.reserve(to - from + nested.size());
    std::shared_ptr<const std::vector<std::u16string>> lastContext;
    const auto nestedEntry = [&](const CSSRule& rule) {
        Entry entry;
        // A nested rule brings its selector as a string, so it is kept as one, and shift() then
        // leaves the unused selector range at 0.
        entry.stripped = std::make_shared<const std::u16string>(rule.selector);
        entry.bodyStart = static_cast<std::uint32_t>(rule.body.location);
        entry.bodyLength = static_cast<std::uint32_t>(rule.body.length);
        entry.wholeStart = static_cast<std::uint32_t>(rule.whole.location);
        entry.wholeLength = static_cast<std::uint32_t>(rule.whole.length);
        if (!lastContext || *lastContext != rule.context) {
            lastContext = std::make_shared<const std::vector<std::u16string>>(rule.context);
        }
        entry.context = lastContext;
        return entry;
    };
    auto next = nested.begin();
    for (std::size_t index = from; index < to; ++index) {
        // Both inputs must already be ordered by body start. The strict comparison puts the
        // table's rule first on a tie: bodies at 10 and 50 merged with nested ones at 20 and 50
        // give 10, 20, 50 (table), 50 (nested).
        for (; next != nested.end() && next->body.location < entries[index].bodyStart; ++next) {
            merged.push_back(nestedEntry(*next));
        }
        merged.push_back(entries[index]);
    }
    for (; next != nested.end(); ++next) {
        merged.push_back(nestedEntry(*next));
    }
    return merged;
}

} // namespace

CSSRuleTable CSSRuleTable::withNested(const CSSRuleTable& rules,
                                      const std::vector<CSSRule>& nested) {
    CSSRuleTable table;
    table.entries = mergedEntries(rules.entries, 0, rules.entries.size(), nested);
    return table;
}

void CSSRuleTable::spliceWithNested(std::size_t first, std::size_t removed,
                                    const CSSRuleTable& rules, std::size_t from, std::size_t to,
                                    const std::vector<CSSRule>& nested, std::int64_t growth) {
    // Shifting comes first, while the indexes still count the old entries. The replacement is not
    // shifted, so `rules` and `nested` must already hold positions in the changed text.
    for (std::size_t index = first + removed; index < entries.size(); ++index) {
        entries[index].shift(growth);
    }
    std::vector<Entry> replacement = mergedEntries(rules.entries, from, to, nested);
    const auto at = entries.begin() + static_cast<std::ptrdiff_t>(first);
    entries.erase(at, at + static_cast<std::ptrdiff_t>(removed));
    // The insertion point is computed again because the erase invalidated `at`.
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(replacement.begin()),
                   std::make_move_iterator(replacement.end()));
}

TextRange CSSRuleTable::body(std::size_t index) const {
    return range(entries[index].bodyStart, entries[index].bodyLength);
}

TextRange CSSRuleTable::whole(std::size_t index) const {
    return range(entries[index].wholeStart, entries[index].wholeLength);
}

// The view points either into the table's own string or into the given text, so it must outlive
// neither.
std::u16string_view CSSRuleTable::selector(std::size_t index, std::u16string_view text) const {
    const Entry& entry = entries[index];
    if (entry.stripped) {
        return *entry.stripped;
    }
    return text.substr(entry.selectorStart, entry.selectorLength);
}

const std::vector<std::u16string>& CSSRuleTable::context(std::size_t index) const {
    return *entries[index].context;
}

CSSRule CSSRuleTable::rule(std::size_t index, std::u16string_view text) const {
    return CSSRule{std::u16string(selector(index, text)), body(index), whole(index),
                   context(index)};
}

std::vector<CSSRule> CSSRuleTable::rules(std::u16string_view text) const {
    std::vector<CSSRule> all;
    all.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        all.push_back(rule(index, text));
    }
    return all;
}

std::optional<std::size_t> CSSRuleTable::holding(TextRange at) const {
    // The first rule that ends at or after the range's end; only it and the one after it can
    // hold the range.
    const auto end = at.location + at.length;
    // Bisection works because rules that do not overlap end in ascending order.
    const auto first = static_cast<std::size_t>(
        std::partition_point(entries.begin(), entries.end(),
                             [&](const Entry& entry) {
                                 return static_cast<std::int64_t>(entry.wholeStart) +
                                            static_cast<std::int64_t>(entry.wholeLength) <
                                        end;
                             }) -
        entries.begin());
    std::optional<std::size_t> found;
    for (std::size_t index = first; index < entries.size() && index < first + 2; ++index) {
        // For rules spanning 0 to 10 and 10 to 16, an empty range at 10 is held by both, and the
        // second wins with length 6. The strict comparison keeps the earlier of two equal lengths.
        if (holds(whole(index), at) && (!found || whole(index).length < whole(*found).length)) {
            found = index;
        }
    }
    return found;
}

// Returns size() when every body ends before the position, so callers must check for that before
// using the index. A position just before a closing brace still belongs to that body.
std::size_t CSSRuleTable::firstBodyEndingFrom(std::int64_t position) const {
    return static_cast<std::size_t>(
        std::partition_point(entries.begin(), entries.end(),
                             [&](const Entry& entry) {
                                 return static_cast<std::int64_t>(entry.bodyStart) +
                                            static_cast<std::int64_t>(entry.bodyLength) <
                                        position;
                             }) -
        entries.begin());
}

} // namespace quarnet
