/*
 * Builds the display texts for match, stylesheet and ancestor records. matchTitle() assembles the
 * full line, and the table, tooltip and match popup texts are made from it. Popup texts end in
 * MenuText::compact(), and a number is put in front before that, so it counts towards the length
 * limit and a cut falls at the end of the text. Absent fields get a fallback, so a sparse record
 * still yields a title.
 */
#include "preview/model/MatchTitles.hpp"

#include "localization/CSSLocalization.hpp"
#include "preview/model/MenuText.hpp"

namespace quarnet {

namespace {

std::string sourceOf(const MatchRecord& record) {
    return record.source.value_or("CSS");
}

// Occurrences are 0-based; titles count from 1. Page values are not trusted to be small.
std::string ordinal(std::int64_t occurrence) {
    // Adding in unsigned arithmetic keeps the largest occurrence, 9223372036854775807, from
    // overflowing. A negative one can take the signed addition below: -1 gives "0".
    if (occurrence >= 0) {
        return std::to_string(static_cast<std::uint64_t>(occurrence) + 1);
    }
    return std::to_string(occurrence + 1);
}

std::string numbered(std::size_t number, const std::string& text) {
    return "[" + std::to_string(number) + "] " + text;
}

} // namespace

std::string matchTitle(const MatchRecord& record) {
    // Selector ".a", no source, context "@media print" and occurrence 0 give ".a  — CSS / @media
    // print [1]". An absent occurrence also shows as [1].
    std::string title = record.selector.value_or("") + "  \u2014 " + matchSourceName(record);
    if (!record.context.empty()) {
        title += " / ";
        for (std::size_t index = 0; index < record.context.size(); ++index) {
            if (index > 0) {
                title += " \u203A ";
            }
            title += record.context[index];
        }
    }
    title += " [" + ordinal(record.occurrence.value_or(0)) + "]";
    if (record.imported) {
        title += L("（@import・参照のみ）");
    }
    // The comparison is with an optional: an absent value is not equal to false, so the note
    // appears only when the page reported false.
    if (record.conditionsActive == false) {
        title += L("（条件不成立）");
    }
    if (record.related) {
        title += L("（状態・疑似要素）");
    }
    return title;
}

std::string matchSourceName(const MatchRecord& record) {
    return lastPathComponentIfURL(sourceOf(record));
}

std::string matchTableText(const MatchRecord& record, bool compactLayout) {
    if (compactLayout) {
        return record.selector.value_or("") + "\n" + matchTitle(record);
    }
    return matchTitle(record);
}

std::string matchTooltip(const MatchRecord& record) {
    return sourceOf(record) + "\n" + matchTitle(record);
}

std::string matchPopupTitle(std::size_t number, const MatchRecord& record) {
    return MenuText::compact(numbered(number, matchTitle(record)));
}

std::string sourcePopupTitle(std::size_t number, const SourceRecord& record) {
    std::string status;
    if (record.readable && record.imported) {
        status = L("@import 参照のみ");
    } else if (record.readable) {
        status = L("取得可能");
    } else {
        // An imported stylesheet that is not readable ends up here as well, since its import note
        // depends on both flags.
        status = L("取得不可");
    }
    return MenuText::compact(numbered(number, status + " \u2014 " + record.name.value_or("CSS")));
}

std::string ancestorPopupTitle(const AncestorRecord& record) {
    return MenuText::compact(record.label.value_or(""));
}

} // namespace quarnet
