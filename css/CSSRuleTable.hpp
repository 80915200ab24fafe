#pragma once

#include "css/CSSRule.hpp"
#include "css/TextRange.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// The rules of one text, as CSSDocument::allRules finds them, without copies of the text: a
// selector is a range of the text, unless its prelude holds a comment, when it is a string of
// its own; the rules of one grouping block share their context. A CSSRule record is made only
// for a rule asked for. Accessors that answer text take the text the table was read from.
class CSSRuleTable {
public:
    CSSRuleTable() = default;
    // The rules of the text (a full scan).
    [[nodiscard]] static CSSRuleTable of(std::u16string_view text);
    // The rules of a table and the nested rules of the same text (css/CSSNestedRules.hpp)
    // together, in document order as locatableRules lists them. Its rules may hold one another,
    // so holding() and firstBodyEndingFrom() do not apply to it.
    [[nodiscard]] static CSSRuleTable withNested(const CSSRuleTable& rules,
                                                 const std::vector<CSSRule>& nested);

    // Follows a change in a table made withNested: its entries [first, first + removed) become
    // the rules [from, to) of `rules` with the nested rules `nested` written in them, and the
    // entries after them move by `growth`.
    void spliceWithNested(std::size_t first, std::size_t removed, const CSSRuleTable& rules,
                          std::size_t from, std::size_t to, const std::vector<CSSRule>& nested,
                          std::int64_t growth);

    [[nodiscard]] std::size_t size() const { return entries.size(); }
    [[nodiscard]] bool empty() const { return entries.empty(); }

    [[nodiscard]] TextRange body(std::size_t index) const;
    [[nodiscard]] TextRange whole(std::size_t index) const;
    [[nodiscard]] std::u16string_view selector(std::size_t index, std::u16string_view text) const;
    [[nodiscard]] const std::vector<std::u16string>& context(std::size_t index) const;
    // The rule as a record of its own.
    [[nodiscard]] CSSRule rule(std::size_t index, std::u16string_view text) const;
    // Every rule as a record (CSSDocument::allRules).
    [[nodiscard]] std::vector<CSSRule> rules(std::u16string_view text) const;

    // The rule whose whole range holds the range, as CSSInspector::innermost chooses among
    // rules: the shortest, the earliest among equals. Rules never overlap, so at most the two
    // that meet at one position qualify, and bisection finds them.
    [[nodiscard]] std::optional<std::size_t> holding(TextRange range) const;
    // The first rule whose body ends at or after the position.
    [[nodiscard]] std::size_t firstBodyEndingFrom(std::int64_t position) const;

private:
    friend class CSSTextScan;
    friend class RuleTableBuilder;

    // Positions are 32-bit to keep the table small: the editor's texts stay far below that.
    struct Entry {
        std::uint32_t selectorStart = 0;
        std::uint32_t selectorLength = 0;
        std::uint32_t bodyStart = 0;
        std::uint32_t bodyLength = 0;
        std::uint32_t wholeStart = 0;
        std::uint32_t wholeLength = 0;
        // Set for a selector that is no range of the text (its prelude held a comment, or it is
        // a nested rule's resolved selector); the range is then unused.
        std::shared_ptr<const std::u16string> stripped;
        std::shared_ptr<const std::vector<std::u16string>> context;

        void shift(std::int64_t delta);
    };

    std::vector<Entry> entries;
};

} // namespace quarnet
