#pragma once

#include "app/model/Utf16Mirror.hpp"
#include "css/CSSRule.hpp"
#include "css/CSSTextScan.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarnet {

// The editor's text as the CSS model reads it: in UTF-16 (a mirror of the buffer, patched edit
// by edit) and the model's reading of it (a CSSTextScan). The reading catches up with the edits
// when it is next asked for: however many edits the buffer made in between (a replacement is a
// deletion and an insertion), it reads their span once. The view feeds it the buffer's edits.
class ScannedText {
public:
    // The buffer's edits, in code points as the buffer counts them.
    void insert(std::int64_t codePoint, std::string_view utf8);
    void erase(std::int64_t from, std::int64_t to);
    // The buffer changed in a way that cannot be followed: the text is taken again (take) and
    // read afresh when next needed.
    void forget();
    void take(std::string_view utf8);
    [[nodiscard]] bool holdsText() const { return text.has_value(); }
    // The text; only while holdsText().
    [[nodiscard]] const Utf16Mirror& mirror() const { return *text; }

    // The reading of the text now, which `revision` names.
    [[nodiscard]] const CSSTextScan& scan(std::uint64_t revision);
    // The nested rules of the text (css/CSSNestedRules.hpp) and every rule a locator can name,
    // the reading's rules and the nested ones in document order, as of the reading scan() last
    // answered. Both follow the reading rule by rule: only the rules an edit read again are
    // read again for the blocks written in them.
    [[nodiscard]] const std::vector<CSSRule>& nestedRules() const { return nested; }
    [[nodiscard]] const CSSRuleTable& locatableRules() const {
        return locatable ? *locatable : reading->rules();
    }
    // Which locatable rules changed since the reading was of the text that `revision` named,
    // when that is known (none: the rules are to be read whole). Counted from the reading
    // scan() last answered.
    [[nodiscard]] std::optional<RuleTableChange> ruleChangeSince(std::uint64_t revision) const;

private:
    void noteEdit(std::int64_t location, std::int64_t removed, std::int64_t inserted);
    // Reads the nested rules of the whole reading.
    void readNestedRules();
    // Follows a change of the reading's rules (an edit that made the text grow by `growth`)
    // among the nested rules; answers the change among the locatable rules.
    RuleTableChange followNestedRules(const RuleTableChange& change, std::int64_t growth);

    std::optional<Utf16Mirror> text{std::in_place};
    std::optional<CSSTextScan> reading;
    // The span of today's text that changed since the reading, and how much the text grew.
    struct Span {
        std::int64_t low = 0;
        std::int64_t high = 0;
        std::int64_t growth = 0;
    };
    std::optional<Span> unread;
    // What each catching up changed among the rules, from the revision before to the one after.
    struct Step {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        RuleTableChange change;
    };
    std::vector<Step> steps;
    std::uint64_t readRevision = 0;
    // The nested rules in document order, how many each rule of the reading holds, and the
    // locatable rules while there are any nested ones (the reading's rules otherwise).
    std::vector<CSSRule> nested;
    std::vector<std::uint32_t> nestedCounts;
    std::optional<CSSRuleTable> locatable;
};

} // namespace quarnet
