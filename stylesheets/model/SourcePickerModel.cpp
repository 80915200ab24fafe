/*
 * Prepares what a stylesheet picker shows and how its selection moves, as free functions that keep
 * no state of their own. Captions and search both start from the same full name. Row numbers lose
 * their meaning once the list is filtered again, so a selection is carried over as a key:
 * selectedKey reads it from the old list and filterRecords looks it up in the new one.
 */
#include "stylesheets/model/SourcePickerModel.hpp"

#include "localization/CSSLocalization.hpp"
#include "preview/model/GLibText.hpp"
#include "preview/model/URLText.hpp"
#include "preview/model/UnicodeText.hpp"

#include <algorithm>
#include <glib.h>

namespace quarnet::SourcePicker {

namespace {

// Case folded and composed, so that "STYLE.CSS" finds "style.css" and "é" typed either way
// finds the other.
std::string searchForm(std::string_view text) {
    // The view need not end in a null byte, so its length is passed here; the later calls can use
    // -1. Repair comes first because GLib's folding and normalizing expect valid UTF-8.
    const auto valid =
        adoptString(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    const auto folded = adoptString(g_utf8_casefold(valid->c_str(), -1));
    return adoptString(g_utf8_normalize(folded->c_str(), -1, G_NORMALIZE_DEFAULT_COMPOSE))
        .value_or(std::string());
}

} // namespace

std::string searchable(const SourceRecord& record) {
    if (record.name) {
        return *record.name;
    }
    if (record.source) {
        return *record.source;
    }
    return L("ページ内 CSS");
}

std::string title(const SourceRecord& record) {
    const std::string full = searchable(record);
    const std::string display = lastPathComponentIfURL(full);
    std::string status;
    // Being unreadable outranks being imported, so a record that is both shows the first status.
    if (!record.readable) {
        status = L("取得不可");
    } else if (record.imported) {
        status = L("@import · 参照のみ");
    } else {
        status = L("仮想編集");
    }
    return display + " \u00B7 " + status + "\n" + full;
}

FilterResult filterRecords(const std::vector<SourceRecord>& records, std::string_view query,
                           const std::optional<std::string>& previousKey) {
    // A query of nothing but white space becomes empty here and lets every record through.
    const std::string needle = searchForm(trimWhiteSpace(query));
    FilterResult result;
    for (const auto& record : records) {
        // Both sides go through searchForm, as a plain byte search would miss differences in case
        // or composition. The status words of the title are not searched.
        if (needle.empty() || searchForm(searchable(record)).find(needle) != std::string::npos) {
            result.filtered.push_back(record);
        }
    }
    if (result.filtered.empty()) {
        return result;
    }
    const auto same =
        std::find_if(result.filtered.begin(), result.filtered.end(),
                     [&](const SourceRecord& record) { return record.key == previousKey; });
    result.selectedRow = same == result.filtered.end()
                             ? 0
                             : static_cast<std::size_t>(same - result.filtered.begin());
    return result;
}

std::optional<std::string> selectedKey(const std::vector<SourceRecord>& filtered,
                                       std::optional<std::size_t> selectedRow) {
    // A row kept from a longer list may lie past the end of this one; it counts as no selection.
    if (!selectedRow || *selectedRow >= filtered.size()) {
        return std::nullopt;
    }
    return filtered[*selectedRow].key;
}

std::optional<std::size_t> moveSelection(std::optional<std::size_t> current, int delta,
                                         std::size_t count) {
    if (count == 0) {
        return std::nullopt;
    }
    if (!current) {
        return 0;
    }
    // Signed arithmetic lets a step above row 0 go negative instead of wrapping: row 0 with delta
    // -1 gives -1, clamped to 0. With 5 rows, row 3 and delta 10 give 13, clamped to 4.
    const auto last = static_cast<long long>(count) - 1;
    const long long moved = static_cast<long long>(*current) + delta;
    return static_cast<std::size_t>(std::clamp(moved, 0LL, last));
}

std::string detailText(const std::vector<SourceRecord>& filtered,
                       std::optional<std::size_t> selectedRow) {
    if (!selectedRow || *selectedRow >= filtered.size()) {
        return L("一致する CSS がありません");
    }
    return searchable(filtered[*selectedRow]);
}

} // namespace quarnet::SourcePicker
