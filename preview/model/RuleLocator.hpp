#pragma once

// The rule locator names one rule of a CSS text that may hold the same selector many
// times: its selector, the context of enclosing at-rules and its occurrence among the
// rules with both. These functions resolve it against the rules of the current text
// (CSSDocument::allRules); each tab keeps the three fields in its state.

#include "css/CSSRule.hpp"
#include "css/CSSRuleTable.hpp"
#include "css/CSSTextScan.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet::RuleLocator {

struct Locator {
    std::u16string selector;
    // None: no particular rule is located.
    std::optional<std::vector<std::u16string>> context;
    std::int64_t occurrence = 0;
};

// Each function comes for a list of records and for the table of a text (where it answers the
// rule's index in the table).

// The locator of a rule of `rules`: its context, and its position among the rules that
// resolving would count it with (0 when it is not among them).
[[nodiscard]] Locator locate(const std::vector<CSSRule>& rules, const CSSRule& rule);
[[nodiscard]] Locator locate(const CSSRuleTable& rules, std::u16string_view text,
                             const CSSRule& rule);

// The located rule: among the rules whose selector and context entries equal the
// locator's in canonical form, the one at its occurrence. None without a context.
[[nodiscard]] std::optional<CSSRule> target(const std::vector<CSSRule>& rules,
                                            const Locator& locator);
[[nodiscard]] std::optional<std::size_t> target(const CSSRuleTable& rules, std::u16string_view text,
                                                const Locator& locator);

// The rule the inspector edits: the located rule when there is a context, otherwise the
// one top-level rule whose selector is exactly the locator's, if there is exactly one.
[[nodiscard]] std::optional<CSSRule> inspected(const std::vector<CSSRule>& rules,
                                               const Locator& locator);
[[nodiscard]] std::optional<std::size_t>
inspected(const CSSRuleTable& rules, std::u16string_view text, const Locator& locator);

// The rules a locator counts among in one table, by index, kept as the table changes: with a
// context, the rules whose selector and context equal the locator's in canonical form; without
// one, the top-level rules whose selector is exactly the locator's (of which the inspector
// edits the only one). Resolving against them costs what the candidates cost, not what the
// table does.
class Candidates {
public:
    Candidates(const CSSRuleTable& rules, std::u16string_view text, std::u16string_view selector,
               const std::optional<std::vector<std::u16string>>& context);

    // The table changed as `change` tells; `rules` is the table after the change.
    void follow(const CSSRuleTable& rules, std::u16string_view text, const RuleTableChange& change);

    [[nodiscard]] bool isFor(std::u16string_view selector,
                             const std::optional<std::vector<std::u16string>>& context) const;
    [[nodiscard]] const std::vector<std::size_t>& indexes() const { return found; }

private:
    [[nodiscard]] bool counts(std::u16string_view selector,
                              const std::vector<std::u16string>& context) const;

    std::u16string selector;
    std::optional<std::vector<std::u16string>> context;
    std::u16string key;
    std::u16string canonicalSelector;
    std::vector<std::u16string> canonicalContext;
    std::vector<std::size_t> found;
};

// The same three with the candidates of the table (for locate, those of the rule's own
// selector and context).
[[nodiscard]] Locator locate(const Candidates& candidates, const CSSRuleTable& rules,
                             const CSSRule& rule);
[[nodiscard]] std::optional<std::size_t> target(const Candidates& candidates,
                                                const Locator& locator);
[[nodiscard]] std::optional<std::size_t> inspected(const Candidates& candidates,
                                                   const Locator& locator);

// Candidates for the few locators in use, each kept up to date with the table of one text
// (revisions name texts), as long as the text's owner can tell how its table changed.
class CandidateCache {
public:
    using ChangeSince = std::function<std::optional<RuleTableChange>(std::uint64_t)>;

    [[nodiscard]] const Candidates&
    candidates(const CSSRuleTable& rules, std::u16string_view text, std::uint64_t revision,
               const ChangeSince& changeSince, std::u16string_view selector,
               const std::optional<std::vector<std::u16string>>& context);

private:
    struct Entry {
        std::uint64_t revision;
        Candidates candidates;
    };
    std::vector<Entry> entries;
};

} // namespace quarnet::RuleLocator
