/*
 * Turns a rule into a locator and back by counting: candidates are taken in document order, and
 * the occurrence is a position among them. The templates make a full pass over a list of records
 * or a table, seen through RecordList and TableList. Candidates keeps the indexes such a pass
 * would yield and moves them along as the table changes, and CandidateCache holds a few of these
 * by selector and context. Both ways must put the same test to a rule, or a locator recorded by
 * one could resolve to a different rule in the other.
 */
#include "preview/model/RuleLocator.hpp"

#include "css/CSSDocument.hpp"

#include <algorithm>
#include <iterator>

namespace quarnet::RuleLocator {

namespace {

// Wider than the white space of CSS itself. Whatever white space CSSDocument::canonical may drop
// or change has to be in this set, otherwise equalsWithoutWhiteSpace turns away rules whose
// canonical forms agree.
bool isWhiteSpace(char16_t unit) {
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || unit == 0x180E || (unit >= 0x2000 && unit <= 0x200A) ||
           unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000 ||
           unit == 0xFEFF;
}

std::u16string withoutWhiteSpace(std::u16string_view text) {
    std::u16string kept;
    kept.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(kept),
                 [](char16_t unit) { return !isWhiteSpace(unit); });
    return kept;
}

// Canonical forms differ from the text only in white space, so two selectors whose
// canonical forms agree also agree with all white space removed. This cheap test, which
// allocates nothing, spares the canonical form for nearly every rule of a large stylesheet.
bool equalsWithoutWhiteSpace(std::u16string_view text, std::u16string_view key) {
    // Counts the units of `key` matched so far. With the key ".a.b" both ".a.b" and ".a .b" pass,
    // although they are different selectors, so a match here still needs the canonical comparison
    // after it.
    std::size_t matched = 0;
    for (const char16_t unit : text) {
        if (isWhiteSpace(unit)) {
            continue;
        }
        // The size test guards the index: a text that goes on after the key is used up differs
        // from it.
        if (matched == key.size() || key[matched] != unit) {
            return false;
        }
        ++matched;
    }
    // A text that ends before the key does is no match either.
    return matched == key.size();
}

// The rules resolved against, by index: a list of records, or a table of a text.
class RecordList {
public:
    explicit RecordList(const std::vector<CSSRule>& rules) : rules(rules) {}
    [[nodiscard]] std::size_t size() const { return rules.size(); }
    [[nodiscard]] std::u16string_view selector(std::size_t index) const {
        return rules[index].selector;
    }
    [[nodiscard]] const std::vector<std::u16string>& context(std::size_t index) const {
        return rules[index].context;
    }
    [[nodiscard]] TextRange whole(std::size_t index) const { return rules[index].whole; }
    [[nodiscard]] CSSRule rule(std::size_t index) const { return rules[index]; }

private:
    // Held by reference, so the list must outlive this object and the contexts and selectors
    // handed out from it.
    const std::vector<CSSRule>& rules;
};

// Gives a table the same members as RecordList, so that one template serves both. The table is
// asked for selectors together with `text`, which must therefore be the text the table describes.
class TableList {
public:
    TableList(const CSSRuleTable& rules, std::u16string_view text) : rules(rules), text(text) {}
    [[nodiscard]] std::size_t size() const { return rules.size(); }
    [[nodiscard]] std::u16string_view selector(std::size_t index) const {
        return rules.selector(index, text);
    }
    [[nodiscard]] const std::vector<std::u16string>& context(std::size_t index) const {
        return rules.context(index);
    }
    [[nodiscard]] TextRange whole(std::size_t index) const { return rules.whole(index); }
    [[nodiscard]] CSSRule rule(std::size_t index) const { return rules.rule(index, text); }

private:
    const CSSRuleTable& rules;
    std::u16string_view text;
};

// Calls `visit` with the index of each rule a locator with this selector and context counts
// among, in document order, until it answers false. Recording and resolving both count in this
// one sequence (comparing canonical forms, so a locator survives respacing), hence resolving
// gives back exactly the recorded rule even where two selectors differ only in spacing.
template <typename Rules, typename Visit>
void forEachCandidate(const Rules& rules, std::u16string_view selector,
                      const std::vector<std::u16string>& context, Visit visit) {
    // The wanted side is brought into both forms once, before the loop; the rules' own canonical
    // forms are made only for those that pass the cheap tests.
    const std::u16string wantedKey = withoutWhiteSpace(selector);
    const std::u16string wantedSelector = CSSDocument::canonical(selector);
    std::vector<std::u16string> wantedContext;
    wantedContext.reserve(context.size());
    for (const auto& entry : context) {
        wantedContext.push_back(CSSDocument::canonical(entry));
    }
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const std::vector<std::u16string>& ruleContext = rules.context(index);
        // Ordered from cheap to costly. The size test is also needed for the std::equal below,
        // which takes no end for wantedContext and would read past it if the rule had more
        // entries.
        if (ruleContext.size() != wantedContext.size() ||
            !equalsWithoutWhiteSpace(rules.selector(index), wantedKey) ||
            CSSDocument::canonical(rules.selector(index)) != wantedSelector) {
            continue;
        }
        // `visit` runs only when the contexts agree, so a rule with another context is neither
        // counted nor able to end the walk. Two empty contexts agree at once.
        if (std::equal(ruleContext.begin(), ruleContext.end(), wantedContext.begin(),
                       [](const std::u16string& entry, const std::u16string& wanted) {
                           return CSSDocument::canonical(entry) == wanted;
                       }) &&
            !visit(index)) {
            return;
        }
    }
}

// Counts the candidates before the one that starts where `rule` does: if it is the second of
// three, `counted` is 1 on reaching it and the occurrence is 1. The locator keeps selector and
// context as written, since resolving makes the canonical forms itself.
template <typename Rules> Locator locateIn(const Rules& rules, const CSSRule& rule) {
    std::int64_t counted = 0;
    std::int64_t occurrence = 0;
    forEachCandidate(rules, rule.selector, rule.context, [&](std::size_t candidate) {
        // The location tells the rule from others with the same selector and context, which the
        // text alone could not.
        if (rules.whole(candidate).location == rule.whole.location) {
            occurrence = counted;
            return false;
        }
        ++counted;
        return true;
    });
    return Locator{rule.selector, rule.context, occurrence};
}

template <typename Rules>
std::optional<std::size_t> targetIn(const Rules& rules, const Locator& locator) {
    // An absent context locates nothing, whereas an empty one is a real context, that of a
    // top-level rule.
    if (!locator.context || locator.occurrence < 0) {
        return std::nullopt;
    }
    std::int64_t counted = 0;
    std::optional<std::size_t> found;
    forEachCandidate(rules, locator.selector, *locator.context, [&](std::size_t candidate) {
        // Compared before the increment, so occurrence 0 is the first candidate. An occurrence
        // past the last one leaves `found` empty.
        if (counted++ == locator.occurrence) {
            found = candidate;
            return false;
        }
        return true;
    });
    return found;
}

template <typename Rules>
std::optional<std::size_t> inspectedIn(const Rules& rules, const Locator& locator) {
    if (locator.context) {
        return targetIn(rules, locator);
    }
    // Without a context the occurrence is ignored and the selector must match unit for unit,
    // spacing included.
    std::optional<std::size_t> only;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        if (rules.selector(index) != locator.selector || !rules.context(index).empty()) {
            continue;
        }
        if (only) {
            return std::nullopt; // two candidates name no rule
        }
        only = index;
    }
    return only;
}

// The record is built only here, after the search by index, so the rules passed over are not
// copied.
template <typename Rules>
std::optional<CSSRule> recordOf(const Rules& rules, std::optional<std::size_t> index) {
    return index ? std::optional<CSSRule>(rules.rule(*index)) : std::nullopt;
}

} // namespace

Locator locate(const std::vector<CSSRule>& rules, const CSSRule& rule) {
    return locateIn(RecordList(rules), rule);
}

Locator locate(const CSSRuleTable& rules, std::u16string_view text, const CSSRule& rule) {
    return locateIn(TableList(rules, text), rule);
}

std::optional<CSSRule> target(const std::vector<CSSRule>& rules, const Locator& locator) {
    return recordOf(RecordList(rules), targetIn(RecordList(rules), locator));
}

std::optional<std::size_t> target(const CSSRuleTable& rules, std::u16string_view text,
                                  const Locator& locator) {
    return targetIn(TableList(rules, text), locator);
}

std::optional<CSSRule> inspected(const std::vector<CSSRule>& rules, const Locator& locator) {
    return recordOf(RecordList(rules), inspectedIn(RecordList(rules), locator));
}

std::optional<std::size_t> inspected(const CSSRuleTable& rules, std::u16string_view text,
                                     const Locator& locator) {
    return inspectedIn(TableList(rules, text), locator);
}

Candidates::Candidates(const CSSRuleTable& rules, std::u16string_view text,
                       std::u16string_view selector,
                       const std::optional<std::vector<std::u16string>>& context)
    : selector(selector), context(context) {
    // Only the comparison with a context uses the canonical forms; without one they stay empty and
    // counts() compares the selector as written.
    if (context) {
        key = withoutWhiteSpace(selector);
        canonicalSelector = CSSDocument::canonical(selector);
        for (const auto& entry : *context) {
            canonicalContext.push_back(CSSDocument::canonical(entry));
        }
    }
    // Indexes are added in rising order. follow() depends on that for its binary searches, and
    // target() for reading a position as an occurrence.
    for (std::size_t index = 0; index < rules.size(); ++index) {
        if (counts(rules.selector(index, text), rules.context(index))) {
            found.push_back(index);
        }
    }
}

// Has to accept the same rules as forEachCandidate when there is a context and as inspectedIn when
// there is none, so that cached and uncached resolving agree.
bool Candidates::counts(std::u16string_view ruleSelector,
                        const std::vector<std::u16string>& ruleContext) const {
    if (!context) {
        return ruleContext.empty() && ruleSelector == selector;
    }
    return ruleContext.size() == canonicalContext.size() &&
           equalsWithoutWhiteSpace(ruleSelector, key) &&
           CSSDocument::canonical(ruleSelector) == canonicalSelector &&
           std::equal(ruleContext.begin(), ruleContext.end(), canonicalContext.begin(),
                      [](const std::u16string& entry, const std::u16string& wanted) {
                          return CSSDocument::canonical(entry) == wanted;
                      });
}

// Compares as written, so a respaced selector gets candidates of its own, and an absent context
// differs from an empty one.
bool Candidates::isFor(std::u16string_view wantedSelector,
                       const std::optional<std::vector<std::u16string>>& wantedContext) const {
    return wantedSelector == selector && wantedContext == context;
}

// Retests only the rules the change added and shifts the later indexes. With found {2, 5, 9} and a
// change at 4 that removes 3 and adds 1, 5 is dropped, 9 becomes 7, and the new rule 4 is tested.
// Every change must be applied once and in order, as the indexes are taken to be those from just
// before it.
void Candidates::follow(const CSSRuleTable& rules, std::u16string_view text,
                        const RuleTableChange& change) {
    const std::size_t end = change.first + change.removed;
    // Signed, because a change that removes more rules than it adds moves the later indexes down.
    const auto growth =
        static_cast<std::int64_t>(change.added) - static_cast<std::int64_t>(change.removed);
    // Until the shift below, `found` holds indexes of the old table, so it is searched with the
    // old bounds, first to first + removed.
    const auto firstChanged = std::lower_bound(found.begin(), found.end(), change.first);
    const auto firstAfter = std::lower_bound(firstChanged, found.end(), end);
    std::vector<std::size_t> added;
    for (std::size_t index = change.first; index < change.first + change.added; ++index) {
        if (counts(rules.selector(index, text), rules.context(index))) {
            added.push_back(index);
        }
    }
    // Shifted before the erase, which invalidates firstAfter.
    std::for_each(firstAfter, found.end(), [growth](std::size_t& index) {
        index = static_cast<std::size_t>(static_cast<std::int64_t>(index) + growth);
    });
    // The erase returns the place of the dropped indexes; inserting the new ones there keeps
    // `found` sorted.
    const auto at = found.erase(firstChanged, firstAfter);
    found.insert(at, added.begin(), added.end());
}

// The position in the index list is the occurrence, which holds only if the candidates were made
// for this rule's selector and context; that is not checked here.
Locator locate(const Candidates& candidates, const CSSRuleTable& rules, const CSSRule& rule) {
    const auto& indexes = candidates.indexes();
    const auto found = std::find_if(indexes.begin(), indexes.end(), [&](std::size_t index) {
        return rules.whole(index).location == rule.whole.location;
    });
    const auto occurrence = found == indexes.end() ? 0 : found - indexes.begin();
    return Locator{rule.selector, rule.context, static_cast<std::int64_t>(occurrence)};
}

std::optional<std::size_t> target(const Candidates& candidates, const Locator& locator) {
    const auto& indexes = candidates.indexes();
    // The negative test comes before the conversion to an unsigned type, in which a negative
    // occurrence would turn into a huge one.
    if (!locator.context || locator.occurrence < 0 ||
        static_cast<std::size_t>(locator.occurrence) >= indexes.size()) {
        return std::nullopt;
    }
    return indexes[static_cast<std::size_t>(locator.occurrence)];
}

std::optional<std::size_t> inspected(const Candidates& candidates, const Locator& locator) {
    if (locator.context) {
        return target(candidates, locator);
    }
    // Here the candidates must have been made without a context too, so that they are the
    // top-level rules with exactly this selector. None or several name no rule.
    const auto& indexes = candidates.indexes();
    return indexes.size() == 1 ? std::optional<std::size_t>(indexes.front()) : std::nullopt;
}

// The reference points into `entries`, so a later call may invalidate it or change what it refers
// to; use it before asking again.
const Candidates&
CandidateCache::candidates(const CSSRuleTable& rules, std::u16string_view text,
                           std::uint64_t revision, const ChangeSince& changeSince,
                           std::u16string_view selector,
                           const std::optional<std::vector<std::u16string>>& context) {
    constexpr std::size_t kept = 4;
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return entry.candidates.isFor(selector, context);
    });
    if (found != entries.end()) {
        // At the same revision the stored indexes still hold and the table is not read. Otherwise
        // they follow the one change since that revision, or are built anew when changeSince
        // cannot tell it.
        if (found->revision != revision) {
            if (const auto change = changeSince(found->revision)) {
                found->candidates.follow(rules, text, *change);
            } else {
                found->candidates = Candidates(rules, text, selector, context);
            }
            // Moved on together with the indexes, or the next call would apply the same change a
            // second time.
            found->revision = revision;
        }
        return found->candidates;
    }
    // Drops the entry added first, not the one unused longest, since a hit does not reorder the
    // entries: a fifth pair of selector and context pushes out the first.
    if (entries.size() >= kept) {
        entries.erase(entries.begin());
    }
    entries.push_back(Entry{revision, Candidates(rules, text, selector, context)});
    return entries.back().candidates;
}

} // namespace quarnet::RuleLocator
