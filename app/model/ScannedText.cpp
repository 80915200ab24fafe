/*
 * Keeps a UTF-16 copy of the text, its parsed rules and the rules nested in them in step with the
 * edits. Edits only patch the copy and widen one pending span; scan() then has the reading take in
 * that span, carries the change over to the nested rules and logs it under the revision.
 * ruleChangeSince() joins logged changes for a reader that has fallen behind. After forget(),
 * take() must supply the text before scan() or mirror() is used.
 */
#include "app/model/ScannedText.hpp"

#include "css/CSSNestedRules.hpp"

#include <algorithm>
#include <numeric>

namespace quarnet {

namespace {

// Older changes than this are not kept: a reader that far behind reads the rules whole.
constexpr std::size_t keptSteps = 32;

} // namespace

// The mirror answers in UTF-16 units, which is what the span is counted in. Without a text the
// edit is dropped, as take() will bring the whole text anyway.
void ScannedText::insert(std::int64_t codePoint, std::string_view utf8) {
    if (text) {
        const TextRange inserted = text->insert(codePoint, utf8);
        noteEdit(inserted.location, 0, inserted.length);
    }
}

void ScannedText::erase(std::int64_t from, std::int64_t to) {
    if (text) {
        const TextRange removed = text->erase(from, to);
        noteEdit(removed.location, removed.length, 0);
    }
}

// Everything derived from the text goes with it. Clearing the steps means that changes from before
// this point can no longer be answered, so readers start over.
void ScannedText::forget() {
    text.reset();
    reading.reset();
    unread.reset();
    steps.clear();
    nested.clear();
    nestedCounts.clear();
    locatable.reset();
}

void ScannedText::take(std::string_view utf8) {
    forget();
    text.emplace(utf8);
}

void ScannedText::noteEdit(std::int64_t location, std::int64_t removed, std::int64_t inserted) {
    // With no reading yet there is nothing to catch up: the first scan reads the whole text.
    if (!reading || (removed == 0 && inserted == 0)) {
        return;
    }
    if (!unread) {
        unread = Span{location, location + inserted, inserted - removed};
        return;
    }
    // Positions before the span and after it stand for the text the reading read; the edit
    // widens the span to take itself in.
    unread->low = std::min(unread->low, location);
    // Worked through for a replacement: erasing 5 units at 10 gives low 10, high 10, growth -5;
    // inserting 8 at 10 then gives high 18 and growth 3. The old text's span ends at 18 - 3 = 15,
    // so scan() reports 5 units replaced by 8.
    unread->high = std::max(unread->high, location + removed) + inserted - removed;
    unread->growth += inserted - removed;
}

const CSSTextScan& ScannedText::scan(std::uint64_t revision) {
    if (!reading) {
        reading.emplace(text->text());
        unread.reset();
        steps.clear();
        readRevision = revision;
        readNestedRules();
        return *reading;
    }
    if (revision == readRevision && !unread) {
        return *reading;
    }
    // Stays empty when the revision moved on without an edit, so the log has no gap between
    // revisions.
    RuleTableChange change;
    if (unread) {
        change =
            reading->edit(text->text(), unread->low, unread->high - unread->growth - unread->low,
                          unread->high - unread->low);
        // From here on the change counts locatable rules, not the reading's own, and that is the
        // form the steps store.
        change = followNestedRules(change, unread->growth);
        unread.reset();
    }
    steps.push_back(Step{readRevision, revision, change});
    if (steps.size() > keptSteps) {
        steps.erase(steps.begin());
    }
    readRevision = revision;
    return *reading;
}

void ScannedText::readNestedRules() {
    nested.clear();
    nestedCounts.clear();
    locatable.reset();
    const CSSRuleTable& rules = reading->rules();
    if (!reading->mayHoldNestedRules()) {
        // The counts need one entry per rule even when all are zero, because followNestedRules()
        // indexes them by rule.
        nestedCounts.assign(rules.size(), 0);
        return;
    }
    collectNestedRules(text->text(), rules, 0, rules.size(), nested, nestedCounts);
    if (!nested.empty()) {
        locatable = CSSRuleTable::withNested(rules, nested);
    }
}

RuleTableChange ScannedText::followNestedRules(const RuleTableChange& change, std::int64_t growth) {
    const CSSRuleTable& rules = reading->rules();
    // The old number of rules, less those removed and plus those added, must give the new number.
    // It is written as sums because unsigned subtraction could wrap around.
    if (nestedCounts.size() + change.added != rules.size() + change.removed ||
        change.first + change.removed > nestedCounts.size()) {
        readNestedRules(); // never expected: read afresh rather than follow a wrong count
        return RuleTableChange{0, nestedCounts.size(), rules.size() + nested.size()};
    }
    const auto count = [&](std::size_t from, std::size_t to) {
        return std::accumulate(nestedCounts.begin() + static_cast<std::ptrdiff_t>(from),
                               nestedCounts.begin() + static_cast<std::ptrdiff_t>(to),
                               std::size_t{0});
    };
    // Turns rule positions into nested positions. With counts {1, 2, 0} and rule 1 replaced by one
    // rule holding one nested rule, before is 1 and removed is 2, so the locatable change is first
    // 2, removed 3, added 2.
    const std::size_t before = count(0, change.first);
    const std::size_t removed = count(change.first, change.first + change.removed);

    std::vector<CSSRule> fresh;
    std::vector<std::uint32_t> freshCounts;
    if (reading->mayHoldNestedRules()) {
        collectNestedRules(text->text(), rules, change.first, change.first + change.added, fresh,
                           freshCounts);
    } else {
        freshCounts.assign(change.added, 0);
    }
    // The nested rules after the change are the same rules, moved by the edit's length.
    for (auto rule = nested.begin() + static_cast<std::ptrdiff_t>(before + removed);
         rule != nested.end(); ++rule) {
        rule->body.location += growth;
        rule->whole.location += growth;
    }
    const std::size_t added = fresh.size();
    const RuleTableChange followed{change.first + before, change.removed + removed,
                                   change.added + added};
    // Must run before the insertion below, which moves the rules out of fresh.
    if (locatable) {
        locatable->spliceWithNested(followed.first, followed.removed, rules, change.first,
                                    change.first + change.added, fresh, growth);
    }
    const auto at = nested.begin() + static_cast<std::ptrdiff_t>(before);
    nested.erase(at, at + static_cast<std::ptrdiff_t>(removed));
    // The position is computed again because the erase invalidated the earlier iterator.
    nested.insert(nested.begin() + static_cast<std::ptrdiff_t>(before),
                  std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    const auto counted = nestedCounts.begin() + static_cast<std::ptrdiff_t>(change.first);
    nestedCounts.erase(counted, counted + static_cast<std::ptrdiff_t>(change.removed));
    nestedCounts.insert(nestedCounts.begin() + static_cast<std::ptrdiff_t>(change.first),
                        freshCounts.begin(), freshCounts.end());

    // Restores the rule that the combined table exists only while there are nested rules. One that
    // already existed was spliced above; the first nested rule to appear has it built whole.
    if (nested.empty()) {
        locatable.reset();
    } else if (!locatable) {
        locatable = CSSRuleTable::withNested(rules, nested);
    }
    return followed;
}

std::optional<RuleTableChange> ScannedText::ruleChangeSince(std::uint64_t revision) const {
    if (revision == readRevision) {
        return RuleTableChange{};
    }
    const auto first = std::find_if(steps.begin(), steps.end(),
                                    [&](const Step& step) { return step.from == revision; });
    if (first == steps.end()) {
        return std::nullopt;
    }
    // Each step begins at the revision where the one before it ended, so merging from the first
    // match to the last covers the whole distance to the current reading.
    RuleTableChange change = first->change;
    for (auto step = std::next(first); step != steps.end(); ++step) {
        change = merged(change, step->change);
    }
    return change;
}

} // namespace quarnet
