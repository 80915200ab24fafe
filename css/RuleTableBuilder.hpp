#pragma once

// Fills a CSSRuleTable from the rule scan (internal to css/).

#include "css/CSSRuleTable.hpp"
#include "css/RuleScan.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// A visitor of the rule scan that appends each rule it finds to the entries, its selector as a
// range of the text where it can, its context shared with the rules before it that have the
// same one.
class RuleTableBuilder final : public detail::RuleVisitor {
public:
    using Entry = CSSRuleTable::Entry;

    RuleTableBuilder(std::u16string_view text, std::vector<Entry>& entries);

    void found(const detail::FoundRule& rule) override;
    void checkpoint() override;
    void rollback() override;

    // The entries this builder appended (and kept).
    [[nodiscard]] std::size_t count() const { return entries.size() - first; }

    // Entries with a context no rule has.
    static const std::shared_ptr<const std::vector<std::u16string>>& noContext();

private:
    std::u16string_view text;
    std::vector<Entry>& entries;
    std::size_t first;
    std::size_t kept;
    std::shared_ptr<const std::vector<std::u16string>> lastContext;
};

} // namespace quarnet
