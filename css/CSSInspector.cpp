// Completeness, the rule under the caret, editability and effective values.

#include "css/CSSInspector.hpp"

#include "css/CSSNestedRules.hpp"
#include "css/CharacterClasses.hpp"
#include "css/CompletenessScanner.hpp"
#include "css/DelimiterScanner.hpp"
#include "css/RuleScan.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace quarnet {

namespace {

bool holdsNestedBlock(std::u16string_view body) {
    bool found = false;
    detail::walkDelimiters(body, detail::braceDelimiters,
                           [&](std::size_t, char16_t) { found = true; });
    return found;
}

bool holdsColon(std::u16string_view segment) {
    bool found = false;
    detail::walkDelimiters(segment, detail::colonDelimiters,
                           [&](std::size_t, char16_t) { found = true; });
    return found;
}

// The length of a body's declarations before its first nested block, with the white space
// up to that block's prelude; none without a block, or when a declaration follows one.
std::optional<std::size_t> leadingDeclarationsLength(std::u16string_view body) {
    // In "color: red; a { top: 0 }" the semicolon moves segmentStart to 11, the brace records 11
    // as firstBlock, and skipping one space gives 12. Semicolons inside the block are passed over
    // because depth is 1 there.
    std::int64_t depth = 0;
    std::size_t segmentStart = 0;
    std::optional<std::size_t> firstBlock;
    bool trailing = false;
    detail::walkDelimiters(body, detail::blockDelimiters, [&](std::size_t position, char16_t unit) {
        if (unit == u'{') {
            if (depth++ == 0 && !firstBlock) {
                firstBlock = segmentStart;
            }
        } else if (unit == u';') {
            if (depth == 0) {
                // Only segments that end at a semicolon or at the end of the body are tested for a
                // colon. The prelude of a later block is not, so a selector such as "a:hover"
                // after the first block does not count as a trailing declaration.
                trailing =
                    trailing ||
                    (firstBlock && holdsColon(body.substr(segmentStart, position - segmentStart)));
                segmentStart = position + 1;
            }
        } else if (--depth == 0) {
            segmentStart = position + 1;
        }
    });
    // The last declaration may lack a semicolon: in "a { } color: red" the tail from 5 on holds a
    // colon, so the body has no leading area.
    trailing = trailing || (firstBlock && holdsColon(body.substr(segmentStart)));
    if (!firstBlock || trailing) {
        return std::nullopt;
    }
    std::size_t end = *firstBlock;
    while (end < body.size() && detail::isWhiteSpace(body[end])) {
        ++end;
    }
    return end;
}

// A segment between top-level semicolons is plain when it is empty but for comments, or
// when it is one declaration with a name and a value that is more than a comment.
bool isPlainSegment(std::u16string_view segment) {
    if (CSSDocument::stripComments(segment).empty()) {
        return true;
    }
    const std::vector<CSSDeclaration> found = CSSDocument::declarations(segment);
    // any_of is false for an empty list, so text that yields no declaration at all makes its
    // segment not plain.
    return std::any_of(found.begin(), found.end(), [](const CSSDeclaration& declaration) {
        return !declaration.property.empty() &&
               !CSSDocument::stripComments(declaration.value).empty();
    });
}

// Both ends are inclusive. For a whole range from 10 to 20, an empty range at 10 or at 20 is held,
// so a caret between two touching rules is held by both.
bool holds(TextRange whole, TextRange at) {
    return whole.location <= at.location && whole.end() >= at.location + at.length;
}

// A rule found in the text is the record: same whole range, selector and context.
bool isRecord(TextRange whole, std::u16string_view selector,
              const std::vector<std::u16string>& context, const CSSRule& record) {
    return whole == record.whole && selector == record.selector && context == record.context;
}

// The shortest rule whose whole range contains a range; the earliest among equals.
class InnermostRule final : public detail::RuleVisitor {
public:
    explicit InnermostRule(TextRange at) : at(at) {}

    void found(const detail::FoundRule& rule) override {
        // The strict comparison keeps the rule found first when a later one has the same length.
        if (holds(rule.whole, at) && (!innermost || rule.whole.length < innermost->whole.length)) {
            innermost = CSSRule{std::u16string(rule.selector), rule.body, rule.whole, rule.context};
            changedSinceCheckpoint = true;
        }
    }
    void checkpoint() override {
        // Copying a rule copies its strings, so a checkpoint saves only when something was found
        // since the last one.
        if (changedSinceCheckpoint) {
            saved = innermost;
            changedSinceCheckpoint = false;
        }
    }
    void rollback() override {
        // Puts back the last saved rule, or none if nothing was saved yet. The flag stays set,
        // which costs no more than a repeated copy of an equal value.
        if (changedSinceCheckpoint) {
            innermost = saved;
        }
    }

    std::optional<CSSRule> innermost;

private:
    TextRange at;
    std::optional<CSSRule> saved;
    bool changedSinceCheckpoint = false;
};

// Whether the text still holds a rule record: same whole range, selector and context.
class SameRulePresent final : public detail::RuleVisitor {
public:
    explicit SameRulePresent(const CSSRule& rule) : rule(rule) {}

    void found(const detail::FoundRule& candidate) override {
        if (!present && isRecord(candidate.whole, candidate.selector, candidate.context, rule)) {
            present = true;
        }
    }
    void checkpoint() override { presentAtCheckpoint = present; }
    // A match found after the last checkpoint is withdrawn, so present is final only once the scan
    // has returned.
    void rollback() override { present = presentAtCheckpoint; }

    bool present = false;

private:
    // Held by reference: the record must outlive the visitor.
    const CSSRule& rule;
    bool presentAtCheckpoint = false;
};

} // namespace

// The view points into owned, so the class must declare owned before view; members are initialised
// in declaration order, not in the order written here.
CSSInspector::CSSInspector(std::u16string text) : owned(std::move(text)), view(owned) {}

// The text is not copied and must outlive the inspector. A reading without a rule table is dropped
// whole, its completeness flag included, so the other methods can use reading->rules without
// checking it for null.
CSSInspector::CSSInspector(std::u16string_view text, CSSTextReading reading) : view(text) {
    if (reading.rules) {
        this->reading = reading;
    }
}

// Each call copies the whole text, which is why the paths that have a reading work on its rule
// table instead.
CSSDocument CSSInspector::document() const {
    return CSSDocument(std::u16string(view));
}

bool CSSInspector::isComplete() const {
    if (reading) {
        return reading->complete;
    }
    detail::CompletenessScanner scanner(view);
    scanner.advanceTo(view.size());
    return scanner.complete();
}

std::optional<CSSRule> CSSInspector::rule(TextRange at) const {
    if (!isComplete()) {
        return std::nullopt;
    }
    // The table answers from rules already read; without it the whole text is scanned. Both come
    // after the completeness check, so an incomplete text has no rule at any position.
    if (reading) {
        const auto index = reading->rules->holding(at);
        return index ? std::optional<CSSRule>(reading->rules->rule(*index, view)) : std::nullopt;
    }
    InnermostRule visitor(at);
    detail::scanRules(view, detail::GroupingBlocks::enter, visitor);
    return std::move(visitor.innermost);
}

bool CSSInspector::hasSelector(std::u16string_view selector) const {
    if (reading) {
        const CSSRuleTable& rules = *reading->rules;
        for (std::size_t index = 0; index < rules.size(); ++index) {
            // Selectors are compared unit for unit, so a difference in case or white space is a
            // different selector.
            if (rules.selector(index, view) == selector) {
                return true;
            }
        }
        return false;
    }
    const auto rules = document().allRules();
    return std::any_of(rules.begin(), rules.end(),
                       [&](const CSSRule& rule) { return rule.selector == selector; });
}

std::optional<CSSRule> CSSInspector::innermost(const std::vector<CSSRule>& rules, TextRange at) {
    // Points into the caller's list, so that only the rule finally chosen is copied.
    const CSSRule* found = nullptr;
    for (const CSSRule& rule : rules) {
        if (holds(rule.whole, at) && (!found || rule.whole.length < found->whole.length)) {
            found = &rule;
        }
    }
    return found ? std::optional<CSSRule>(*found) : std::nullopt;
}

bool CSSInspector::stillPresent(const CSSRule& rule) const {
    // Nested records are looked for with full equality in a list of nested rules: the reading's
    // own if it has one, else one built from its rule table or from a fresh parse.
    if (isNestedRule(rule)) {
        const auto present = [&](const std::vector<CSSRule>& nested) {
            return std::find(nested.begin(), nested.end(), rule) != nested.end();
        };
        if (reading && reading->nested) {
            return present(*reading->nested);
        }
        return present(reading ? nestedRules(view, *reading->rules)
                               : nestedRules(view, document().allRules()));
    }
    if (reading) {
        // Rules never overlap: the only rule that can be the record is the one holding its
        // whole range.
        const CSSRuleTable& rules = *reading->rules;
        const auto index = rules.holding(rule.whole);
        // The rule holding the range may be larger than the record or have another selector by
        // now, so finding one is not enough.
        return index && isRecord(rules.whole(*index), rules.selector(*index, view),
                                 rules.context(*index), rule);
    }
    SameRulePresent visitor(rule);
    detail::scanRules(view, detail::GroupingBlocks::enter, visitor);
    return visitor.present;
}

// The record's ranges must fit this text, since substr throws when the location is past its end;
// editable therefore asks stillPresent first. A body without blocks is returned whole, and a
// nested rule with blocks gives only the part before the first one.
std::optional<TextRange> CSSInspector::declarationArea(const CSSRule& rule) const {
    const std::u16string_view body =
        view.substr(rule.body.location, rule.body.length);
    if (!holdsNestedBlock(body)) {
        return rule.body;
    }
    // The rules of allRules keep to their body as a whole: one with blocks is the code's.
    if (!isNestedRule(rule)) {
        return std::nullopt;
    }
    const std::optional<std::size_t> length = leadingDeclarationsLength(body);
    if (!length) {
        return std::nullopt;
    }
    return TextRange{rule.body.location, static_cast<std::int64_t>(*length)};
}

bool CSSInspector::editable(const CSSRule& rule) const {
    if (!isComplete()) {
        return false;
    }
    if (!stillPresent(rule)) {
        return false;
    }
    const std::optional<TextRange> area = declarationArea(rule);
    if (!area) {
        return false;
    }
    const std::u16string_view body =
        view.substr(area->location, area->length);
    // Every segment has to be plain. "color: red;" is checked as "color: red" and then as an empty
    // segment, which passes. The call after the walk covers the text behind the last semicolon, or
    // the whole area when there is none.
    std::size_t segmentStart = 0;
    bool plain = true;
    const auto checkSegment = [&](std::size_t end) {
        plain = plain && isPlainSegment(body.substr(segmentStart, end - segmentStart));
        segmentStart = end + 1;
    };
    detail::walkDelimiters(body, detail::semicolonDelimiters,
                           [&](std::size_t position, char16_t) { checkSegment(position); });
    checkSegment(body.size());
    return plain;
}

// Reads the value from its end: the word in any ASCII case, optional white space, then the
// exclamation mark. "red !IMPORTANT" leaves "red !" and is important; "important" alone leaves
// nothing and is not. The size test comes first because the subtraction would wrap on a shorter
// value.
bool CSSInspector::important(std::u16string_view value) {
    const std::u16string stripped = CSSDocument::stripComments(value);
    std::u16string_view rest = detail::trimmed(stripped);
    constexpr std::u16string_view flag = u"important";
    if (rest.size() < flag.size() ||
        !detail::equalsIgnoringAsciiCase(rest.substr(rest.size() - flag.size()), flag)) {
        return false;
    }
    rest.remove_suffix(flag.size());
    while (!rest.empty() && detail::isWhiteSpace(rest.back())) {
        rest.remove_suffix(1);
    }
    return !rest.empty() && rest.back() == u'!';
}

std::map<std::u16string, std::u16string> CSSInspector::values(const CSSRule& rule) const {
    std::map<std::u16string, std::u16string> result;
    if (!editable(rule)) {
        return result;
    }
    // editable returned true only after declarationArea gave a range, so the optional holds a
    // value here.
    const TextRange area = *declarationArea(rule);
    const std::u16string_view body =
        view.substr(area.location, area.length);
    for (CSSDeclaration& declaration : CSSDocument::declarations(body)) {
        const auto stored = result.find(declaration.property);
        if (stored == result.end()) {
            // The later declaration of a property replaces the earlier one, unless the earlier is
            // important and the later is not: "color: red !important; color: blue" keeps "red
            // !important". The flag stays part of the stored value, which lets the next duplicate
            // be compared with it.
            result.emplace(std::move(declaration.property), std::move(declaration.value));
        } else if (!important(stored->second) || important(declaration.value)) {
            stored->second = std::move(declaration.value);
        }
    }
    return result;
}

} // namespace quarnet
