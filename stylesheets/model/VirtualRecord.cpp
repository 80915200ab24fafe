/*
 * Turns page records into requests to open a stylesheet as a virtual copy, and finds the rule such
 * a request names in the copy's text. Both conversions need a source key, but only a match record
 * brings a selector, so a request made from a source record opens the copy without a target rule.
 * The lookup parses the text afresh on each call and keeps nothing between calls.
 */
#include "stylesheets/model/VirtualRecord.hpp"

#include "css/CSSDocument.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/MenuText.hpp"
#include "preview/model/URLText.hpp"

#include <algorithm>

namespace quarnet {

std::optional<VirtualRecord> VirtualRecord::from(const MatchRecord& record) {
    if (!record.key) {
        return std::nullopt;
    }
    // A match without an occurrence number counts as the first, number 0.
    return VirtualRecord{*record.key, record.source, record.selector, record.context,
                         record.occurrence.value_or(0)};
}

std::optional<VirtualRecord> VirtualRecord::from(const SourceRecord& record) {
    if (!record.key) {
        return std::nullopt;
    }
    return VirtualRecord{.key = *record.key, .source = record.source};
}

std::optional<CSSRule> virtualRule(std::u16string_view text, const VirtualRecord& record) {
    if (!record.selector) {
        return std::nullopt;
    }
    // The record's side is put in canonical form once, before the loop; each rule's side is
    // converted as it is compared, so differences that the canonical form removes don't prevent a
    // match.
    const std::u16string selector = CSSDocument::canonical(toUtf16(*record.selector));
    std::vector<std::u16string> contexts;
    contexts.reserve(record.context.size());
    for (const auto& entry : record.context) {
        contexts.push_back(CSSDocument::canonical(toUtf16(entry)));
    }

    std::int64_t remaining = record.occurrence;
    if (remaining < 0) {
        return std::nullopt;
    }
    // A match record may name a nested rule, by its resolved selector and its chain.
    const CSSDocument document{std::u16string(text)};
    const std::vector<CSSRule> rules = document.allRules();
    for (auto& rule : locatableRules(rules, nestedRules(document.text, rules))) {
        // The sizes are compared first because this form of std::equal reads as many entries of
        // contexts as the rule has.
        const bool sameContext =
            rule.context.size() == contexts.size() &&
            std::equal(rule.context.begin(), rule.context.end(), contexts.begin(),
                       [](const std::u16string& ruleEntry, const std::u16string& canonicalEntry) {
                           return CSSDocument::canonical(ruleEntry) == canonicalEntry;
                       });
        if (!sameContext || CSSDocument::canonical(rule.selector) != selector) {
            continue;
        }
        if (remaining == 0) {
            return std::move(rule);
        }
        // Only full matches count down: with occurrence 2, the first two matches lower remaining
        // to 1 and 0, and the third is returned.
        --remaining;
    }
    return std::nullopt;
}

std::string virtualCopyName(const VirtualRecord& record) {
    return record.source.value_or("CSS");
}

std::string virtualWindowTitle(std::string_view name) {
    return L("Quarnet — 仮想 CSS: %@", MenuText::compact(lastPathComponentIfURL(name)));
}

} // namespace quarnet
