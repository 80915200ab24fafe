// Nested rules: the body of each rule the scan found, read again for the blocks written in it.

#include "css/CSSNestedRules.hpp"

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"
#include "css/DelimiterScanner.hpp"
#include "css/RuleScan.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quarnet {

namespace {

constexpr detail::AsciiClasses combinatorClasses = detail::delimiterClasses(u" \t\n\f\r>+~");

bool isNestedPrelude(std::u16string_view prelude) {
    // A custom property may hold a {}-block as its value; it is no rule.
    return !prelude.empty() && !prelude.starts_with(u'@') && !prelude.starts_with(u"--");
}

// What decides how the parent is written in place of "&".
struct Parent {
    std::u16string_view text;
    // Several branches: only ":is()" keeps them together.
    bool list = false;
    // One compound, no combinator: it can be written out wherever "&" stands.
    bool compound = false;
    // Its first simple selector is a type or "*", which must not follow another one.
    bool startsWithType = false;
};

Parent describe(std::u16string_view text) {
    Parent parent{text};
    parent.list = !CSSDocument::delimiters(text, u",").empty();
    bool combined = false;
    detail::walkDelimiters(
        text, combinatorClasses, [](char16_t unit) { return detail::isWhiteSpace(unit); },
        [&](std::size_t, char16_t) { combined = true; });
    parent.compound = !parent.list && !combined;
    parent.startsWithType = !text.empty() && std::u16string_view(u".#[:").find(text.front()) ==
                                                 std::u16string_view::npos;
    return parent;
}

// Positions of "&" outside comments, strings and escapes; unlike a delimiter, one inside
// parentheses counts too (":is(&)", ":has(> &)").
std::vector<std::size_t> nestingPositions(std::u16string_view text) {
    std::vector<std::size_t> positions;
    const char16_t* units = text.data();
    const std::size_t size = text.size();
    std::size_t index = 0;
    while (index < size) {
        const char16_t unit = units[index];
        if (unit == u'/' && index + 1 < size && units[index + 1] == u'*') {
            index = detail::skipComment(units, size, index + 2);
        } else if (unit == u'\\') {
            index += 2;
        } else if (unit == u'"' || unit == u'\'') {
            index = detail::skipQuoted(units, size, index + 1, unit);
        } else {
            if (unit == u'&') {
                positions.push_back(index);
            }
            ++index;
        }
    }
    return positions;
}

// "&" begins a compound: nothing but white space, a combinator or an opening of an argument
// list stands before it.
bool beginsCompound(std::u16string_view branch, std::size_t at) {
    if (at == 0) {
        return true;
    }
    const char16_t before = branch[at - 1];
    return detail::isWhiteSpace(before) ||
           std::u16string_view(u">+~(,").find(before) != std::u16string_view::npos;
}

std::u16string wrapped(const Parent& parent) {
    return u":is(" + std::u16string(parent.text) + u")";
}

std::u16string resolvedBranch(std::u16string_view branch, const Parent& parent) {
    if (branch.empty()) {
        return {};
    }
    const std::vector<std::size_t> positions = nestingPositions(branch);
    if (positions.empty()) {
        // Relative to the parent; appending keeps what a complex parent means.
        return (parent.list ? wrapped(parent) : std::u16string(parent.text)) + u" " +
               std::u16string(branch);
    }
    std::u16string resolved;
    std::size_t copied = 0;
    for (const std::size_t at : positions) {
        resolved.append(branch.substr(copied, at - copied));
        const bool begins = beginsCompound(branch, at);
        // A complex parent written out keeps its meaning only where it begins the branch: in
        // ".x &" its first compound would have to be inside .x, where :is() lets any of it be.
        const bool written = !parent.list && (begins ? parent.compound || at == 0
                                                     : parent.compound && !parent.startsWithType);
        resolved.append(written ? std::u16string(parent.text) : wrapped(parent));
        copied = at + 1;
    }
    resolved.append(branch.substr(copied));
    return resolved;
}

bool holdsDeclaration(std::u16string_view segment) {
    bool found = false;
    detail::walkDelimiters(segment, detail::colonDelimiters,
                           [&](std::size_t, char16_t) { found = true; });
    return found;
}

class BodyScan {
public:
    BodyScan(std::u16string_view text, std::vector<CSSRule>& found) : text(text), found(found) {}

    // The blocks of a body whose rule stands for `selector`, inside the chain `chain` (which
    // ends with that rule). Answers whether the body holds a declaration of its own.
    bool scan(TextRange body, const std::u16string& selector,
              const std::vector<std::u16string>& chain) {
        const std::u16string_view part = text.substr(body.location, body.length);
        std::int64_t depth = 0;
        std::int64_t segmentStart = 0;
        std::int64_t bodyStart = 0;
        bool declares = false;
        const auto declarationEnds = [&](std::int64_t end) {
            declares = declares || holdsDeclaration(part.substr(segmentStart, end - segmentStart));
        };
        detail::walkDelimiters(part, detail::blockDelimiters, [&](std::size_t at, char16_t unit) {
            const auto position = static_cast<std::int64_t>(at);
            if (unit == u'{') {
                if (depth++ == 0) {
                    bodyStart = position;
                }
                return;
            }
            if (unit == u';') {
                if (depth == 0) {
                    declarationEnds(position);
                    segmentStart = position + 1;
                }
                return;
            }
            if (--depth != 0) {
                return;
            }
            const std::u16string prelude =
                CSSDocument::stripComments(part.substr(segmentStart, bodyStart - segmentStart));
            const TextRange inner{body.location + bodyStart + 1, position - bodyStart - 1};
            const TextRange whole{body.location + segmentStart, position + 1 - segmentStart};
            block(prelude, inner, whole, selector, chain);
            segmentStart = position + 1;
        });
        declarationEnds(std::ssize(part));
        return declares;
    }

private:
    void block(const std::u16string& prelude, TextRange inner, TextRange whole,
               const std::u16string& selector, const std::vector<std::u16string>& chain) {
        std::vector<std::u16string> innerChain = chain;
        innerChain.push_back(prelude);
        if (detail::isGroupingPrelude(prelude)) {
            // Its declarations are the parent's under a condition: a rule of the parent's
            // selector, placed before the rules written inside it.
            const std::size_t at = found.size();
            found.push_back({selector, inner, whole, innerChain});
            if (!scan(inner, selector, innerChain)) {
                found.erase(found.begin() + static_cast<std::ptrdiff_t>(at));
            }
        } else if (isNestedPrelude(prelude)) {
            const std::u16string resolved = resolvedNestedSelector(prelude, selector);
            found.push_back({resolved, inner, whole, chain});
            scan(inner, resolved, innerChain);
        }
        // Any other at-rule block (font-face, keyframes…) is skipped with its contents.
    }

    std::u16string_view text;
    std::vector<CSSRule>& found;
};

} // namespace

bool isNestedRule(const CSSRule& rule) {
    return std::any_of(rule.context.begin(), rule.context.end(),
                       [](const std::u16string& entry) { return !entry.starts_with(u'@'); });
}

std::u16string resolvedNestedSelector(std::u16string_view selector, std::u16string_view parent) {
    const Parent described = describe(detail::trimmed(parent));
    std::u16string resolved;
    std::size_t start = 0;
    const auto addBranch = [&](std::size_t end) {
        if (start != 0) {
            resolved.append(u", ");
        }
        resolved.append(
            resolvedBranch(detail::trimmed(selector.substr(start, end - start)), described));
        start = end + 1;
    };
    for (const std::int64_t comma : CSSDocument::delimiters(selector, u",")) {
        addBranch(static_cast<std::size_t>(comma));
    }
    addBranch(selector.size());
    return resolved;
}

std::vector<CSSRule> nestedRules(std::u16string_view text, const std::vector<CSSRule>& rules) {
    std::vector<CSSRule> found;
    BodyScan scan(text, found);
    for (const CSSRule& rule : rules) {
        // Most bodies hold no brace at all, and a body without one holds no block.
        if (text.substr(rule.body.location, rule.body.length).find(u'{') ==
            std::u16string_view::npos) {
            continue;
        }
        std::vector<std::u16string> chain = rule.context;
        chain.push_back(rule.selector);
        scan.scan(rule.body, rule.selector, chain);
    }
    return found;
}

std::vector<CSSRule> nestedRules(std::u16string_view text, const CSSRuleTable& rules) {
    std::vector<CSSRule> found;
    std::vector<std::uint32_t> counts;
    collectNestedRules(text, rules, 0, rules.size(), found, counts);
    return found;
}

void collectNestedRules(std::u16string_view text, const CSSRuleTable& rules, std::size_t first,
                        std::size_t end, std::vector<CSSRule>& found,
                        std::vector<std::uint32_t>& counts) {
    BodyScan scan(text, found);
    for (std::size_t index = first; index < end && index < rules.size(); ++index) {
        const std::size_t before = found.size();
        const TextRange body = rules.body(index);
        if (text.substr(body.location, body.length).find(u'{') != std::u16string_view::npos) {
            const std::u16string selector(rules.selector(index, text));
            std::vector<std::u16string> chain = rules.context(index);
            chain.push_back(selector);
            scan.scan(body, selector, chain);
        }
        counts.push_back(static_cast<std::uint32_t>(found.size() - before));
    }
}

std::vector<CSSRule> locatableRules(const std::vector<CSSRule>& rules,
                                    const std::vector<CSSRule>& nested) {
    std::vector<CSSRule> merged;
    merged.reserve(rules.size() + nested.size());
    std::merge(rules.begin(), rules.end(), nested.begin(), nested.end(), std::back_inserter(merged),
               [](const CSSRule& rule, const CSSRule& other) {
                   return rule.body.location < other.body.location;
               });
    return merged;
}

std::vector<CSSRule> CSSDocument::nestedRules() const {
    return quarnet::nestedRules(text, allRules());
}

} // namespace quarnet
