#pragma once

// The display-free logic of the stylesheet picker: captions, search, keeping the selected
// stylesheet by identity while the list changes, and keyboard movement.

#include "preview/model/PageRecords.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet::SourcePicker {

// The text searched and shown in full: the name, else the second name, else "ページ内 CSS".
[[nodiscard]] std::string searchable(const SourceRecord& record);

// Two lines: the file name (or the whole name) with the record's status, then the full name,
// so equal file names from different places read differently.
[[nodiscard]] std::string title(const SourceRecord& record);

struct FilterResult {
    std::vector<SourceRecord> filtered;
    // Row to select; none only when nothing passed the search.
    std::optional<std::size_t> selectedRow;
};

// The records whose searchable text contains the trimmed query, ignoring case, in their
// order. The row to select is the first record with the previously selected key (a record
// without a key matches when there was none), else row 0.
[[nodiscard]] FilterResult filterRecords(const std::vector<SourceRecord>& records,
                                         std::string_view query,
                                         const std::optional<std::string>& previousKey);

// The key to remember before filtering again: that of the selected row, or none.
[[nodiscard]] std::optional<std::string> selectedKey(const std::vector<SourceRecord>& filtered,
                                                     std::optional<std::size_t> selectedRow);

// The row after moving by `delta` from `current`, kept within the list; row 0 when nothing
// was selected; none for an empty list.
[[nodiscard]] std::optional<std::size_t> moveSelection(std::optional<std::size_t> current,
                                                       int delta, std::size_t count);

// Under the table: the selected record's full name, or the empty-state text.
[[nodiscard]] std::string detailText(const std::vector<SourceRecord>& filtered,
                                     std::optional<std::size_t> selectedRow);

} // namespace quarnet::SourcePicker
