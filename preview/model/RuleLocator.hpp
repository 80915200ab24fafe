#pragma once

// The rule locator names one rule of a CSS text that may hold the same selector many
// times: its selector, the context of enclosing at-rules and its occurrence among the
// rules with both. These functions resolve it against the rules of the current text
// (CSSDocument::allRules); each tab keeps the three fields in its state.

#include "css/CSSRule.hpp"

#include <cstdint>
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

// The locator of a rule of `rules`: its context, and its position among the rules that
// resolving would count it with (0 when it is not among them).
[[nodiscard]] Locator locate(const std::vector<CSSRule>& rules, const CSSRule& rule);

// The located rule: among the rules whose selector and context entries equal the
// locator's in canonical form, the one at its occurrence. None without a context.
[[nodiscard]] std::optional<CSSRule> target(const std::vector<CSSRule>& rules,
                                            const Locator& locator);

// The rule the inspector edits: the located rule when there is a context, otherwise the
// one top-level rule whose selector is exactly the locator's, if there is exactly one.
[[nodiscard]] std::optional<CSSRule> inspected(const std::vector<CSSRule>& rules,
                                               const Locator& locator);

} // namespace quarnet::RuleLocator
