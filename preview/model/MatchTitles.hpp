#pragma once

// Texts that show the selection's match, stylesheet and ancestor records in the match
// table and the popups of the editor window.

#include "preview/model/PageRecords.hpp"
#include "preview/model/URLText.hpp"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace quarnet {

// One line: selector, stylesheet name, context, 1-based occurrence and the notes for
// imported, inactive and state rules.
[[nodiscard]] std::string matchTitle(const MatchRecord& record);

// The match table's stylesheet column: the file name of a stylesheet URL, or its label.
[[nodiscard]] std::string matchSourceName(const MatchRecord& record);

// The match table's rule column; the compact layout puts the selector on a line of its own.
[[nodiscard]] std::string matchTableText(const MatchRecord& record, bool compactLayout);

// The full stylesheet name above the title.
[[nodiscard]] std::string matchTooltip(const MatchRecord& record);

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
