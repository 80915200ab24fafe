#include "preview/model/RuleLocator.hpp"

#include "css/CSSDocument.hpp"

#include <algorithm>
#include <iterator>

namespace quarnet::RuleLocator {

namespace {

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
    std::size_t matched = 0;
    for (const char16_t unit : text) {
        if (isWhiteSpace(unit)) {
            continue;
        }
        if (matched == key.size() || key[matched] != unit) {
            return false;
        }
        ++matched;
    }
    return matched == key.size();
}

// Calls `visit` with each rule a locator with this selector and context counts among, in
// document order, until it answers false. Recording and resolving both count in this one
// sequence (comparing canonical forms, so a locator survives respacing), hence resolving
// gives back exactly the recorded rule even where two selectors differ only in spacing.
template <typename Visit>
void forEachCandidate(const std::vector<CSSRule>& rules, std::u16string_view selector,
                      const std::vector<std::u16string>& context, Visit visit) {
    const std::u16string wantedKey = withoutWhiteSpace(selector);
    const std::u16string wantedSelector = CSSDocument::canonical(selector);
    std::vector<std::u16string> wantedContext;
    wantedContext.reserve(context.size());
    for (const auto& entry : context) {
        wantedContext.push_back(CSSDocument::canonical(entry));
    }
    for (const auto& rule : rules) {
        if (rule.context.size() != wantedContext.size() ||
            !equalsWithoutWhiteSpace(rule.selector, wantedKey) ||
            CSSDocument::canonical(rule.selector) != wantedSelector) {
            continue;
        }
        if (std::equal(rule.context.begin(), rule.context.end(), wantedContext.begin(),
                       [](const std::u16string& entry, const std::u16string& wanted) {
                           return CSSDocument::canonical(entry) == wanted;
                       }) &&
            !visit(rule)) {
            return;
        }
    }
}

} // namespace

Locator locate(const std::vector<CSSRule>& rules, const CSSRule& rule) {
    std::int64_t counted = 0;
    std::int64_t occurrence = 0;
    forEachCandidate(rules, rule.selector, rule.context, [&](const CSSRule& candidate) {
        if (candidate.whole.location == rule.whole.location) {
            occurrence = counted;
            return false;
        }
        ++counted;
        return true;
    });
    return Locator{rule.selector, rule.context, occurrence};
}

std::optional<CSSRule> target(const std::vector<CSSRule>& rules, const Locator& locator) {
    if (!locator.context || locator.occurrence < 0) {
        return std::nullopt;
    }
    std::int64_t counted = 0;
    std::optional<CSSRule> found;
    forEachCandidate(rules, locator.selector, *locator.context, [&](const CSSRule& candidate) {
        if (counted++ == locator.occurrence) {
            found = candidate;
            return false;
        }
        return true;
    });
    return found;
}

std::optional<CSSRule> inspected(const std::vector<CSSRule>& rules, const Locator& locator) {
    if (locator.context) {
        return target(rules, locator);
    }
    std::optional<CSSRule> only;
    for (const auto& rule : rules) {
        if (rule.selector != locator.selector || !rule.context.empty()) {
            continue;
        }
        if (only) {
            return std::nullopt; // two candidates name no rule
        }
        only = rule;
    }
    return only;
}

} // namespace quarnet::RuleLocator
