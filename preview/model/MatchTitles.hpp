#pragma once

// Texts that show the selection's match, stylesheet and ancestor records in the match
// table and the popups of the editor window.

#include "preview/model/PageRecords.hpp"
#include "preview/model/URLText.hpp"

#include <cstddef>
#include <string>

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

} // namespace quarnet
