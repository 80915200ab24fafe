#pragma once

// Texts that show the selection's match, stylesheet and ancestor records in the match
// table and the popups of the editor window, and the rule an inspected value comes from.

#include "preview/model/PageRecords.hpp"
#include "preview/model/URLText.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quarnet {

// Where the rule is written: the stylesheet's file name (or label) and the selector's line,
// "site.css:12", "追加 CSS:3", "ページ内 CSS 1:2"; "style 属性" for the style attribute.
[[nodiscard]] std::string matchLocation(const MatchRecord& record);

// The enclosing at-rules, outermost first, joined with " › ".
[[nodiscard]] std::string matchContext(const MatchRecord& record);

// What the row says of the rule beyond where and what it is: imported, conditions that do
// not hold now, another state's rule, a virtual copy's rule.
[[nodiscard]] std::string matchNotes(const MatchRecord& record);

// One line: location, selector, context and notes; without a line number, the occurrence
// tells equal rules apart.
[[nodiscard]] std::string matchTitle(const MatchRecord& record);

// The rule's texts for one row of the match table.
struct MatchRowText {
    std::string location;
    std::string selector;
    std::string context;
    std::string notes;
    // The full stylesheet address, selector and context.
    std::string tooltip;
    // What a screen reader reads for the row ("site.css:12, .card") and after it.
    std::string accessibleLabel;
    std::string accessibleDescription;
    // None of its declarations is in force.
    bool dimmed = false;

    bool operator==(const MatchRowText&) const = default;
};
[[nodiscard]] MatchRowText matchRowText(const MatchRecord& record);

// The rule an inspected value comes from, for the inspector: ".card (site.css:12)", or
// "style 属性".
[[nodiscard]] std::string valueSourceText(const MatchRecord& record);

// Popup items, numbered from 1 and shortened for the menu.
[[nodiscard]] std::string matchPopupTitle(std::size_t number, const MatchRecord& record);
[[nodiscard]] std::string sourcePopupTitle(std::size_t number, const SourceRecord& record);
[[nodiscard]] std::string ancestorPopupTitle(const AncestorRecord& record);

// A popup's items: the prompt, then titleOf(number, record) for each record, numbered from 1.
template <typename Record, typename TitleOf>
[[nodiscard]] std::vector<std::string>
numberedTitles(std::string prompt, const std::vector<Record>& records, TitleOf&& titleOf) {
    std::vector<std::string> titles;
    titles.reserve(records.size() + 1);
    titles.push_back(std::move(prompt));
    for (std::size_t index = 0; index < records.size(); ++index) {
        titles.push_back(titleOf(index + 1, records[index]));
    }
    return titles;
}

} // namespace quarnet
