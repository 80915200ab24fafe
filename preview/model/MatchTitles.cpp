/*
 * Builds the display texts for match, stylesheet and ancestor records out of a few shared pieces.
 * The location of a match comes from one function that the one-line title, the table row and the
 * inspector's source text all use, so they agree with one another. Popup items for matches and
 * stylesheets put the number in front of such a text and shorten the result last. The functions
 * keep no state and fill absent names and selectors with a fallback.
 */
#include "preview/model/MatchTitles.hpp"

#include "localization/CSSLocalization.hpp"
#include "preview/model/MenuText.hpp"

namespace quarnet {

namespace {

// Occurrences are 0-based; titles count from 1. Page values are not trusted to be small.
std::string ordinal(std::int64_t occurrence) {
    // The addition is done unsigned because INT64_MAX + 1 would overflow a signed value; 0 gives
    // "1". A negative occurrence can be added to directly, so -1 gives "0".
    if (occurrence >= 0) {
        return std::to_string(static_cast<std::uint64_t>(occurrence) + 1);
    }
    return std::to_string(occurrence + 1);
}

std::string numbered(std::size_t number, const std::string& text) {
    return "[" + std::to_string(number) + "] " + text;
}

// The stylesheet's name as titles show it, and in full for the tooltip.
std::string sheetName(const MatchRecord& record, bool full) {
    switch (record.origin) {
    case MatchOrigin::override:
        return L("追加 CSS");
    case MatchOrigin::styleAttribute:
        return L("style 属性");
    case MatchOrigin::page:
    case MatchOrigin::virtualCopy:
        break;
    }
    const std::string source = record.source.value_or("CSS");
    return full ? source : lastPathComponentIfURL(source);
}

std::string withLine(std::string name, const MatchRecord& record) {
    // A line on a style attribute's record is ignored, so its location is the bare label.
    if (record.line && record.origin != MatchOrigin::styleAttribute) {
        name += ":" + std::to_string(*record.line);
    }
    return name;
}

bool isOverridden(const MatchRecord& record) {
    // A rule out of force because its conditions fail or because it concerns another state is not
    // called overridden; the notes already give that reason.
    return !record.inForce && record.conditionsActive != false && !record.related;
}

} // namespace

std::string matchLocation(const MatchRecord& record) {
    return withLine(sheetName(record, false), record);
}

std::string matchContext(const MatchRecord& record) {
    std::string joined;
    for (std::size_t index = 0; index < record.context.size(); ++index) {
        if (index > 0) {
            joined += " \u203A ";
        }
        joined += record.context[index];
    }
    return joined;
}

std::string matchNotes(const MatchRecord& record) {
    std::string notes;
    if (record.origin == MatchOrigin::virtualCopy) {
        notes += L("（仮想コピー）");
    }
    if (record.imported) {
        notes += L("（@import・参照のみ）");
    }
    if (record.adopted) {
        notes += L("（adoptedStyleSheets・参照のみ）");
    }
    if (record.scripted) {
        notes += L("（スクリプトが作成）");
    }
    if (record.conditionsActive == false) {
        notes += L("（条件不成立）");
    }
    if (record.related) {
        notes += L("（状態・疑似要素）");
    }
    return notes;
}

std::string matchTitle(const MatchRecord& record) {
    std::string title = matchLocation(record) + " \u2014 " + record.selector.value_or("");
    if (!record.context.empty()) {
        title += " / " + matchContext(record);
    }
    // Without a line, two equal rules would read the same: the third of them, occurrence 2, gets
    // "[3]". An absent occurrence reads as "[1]".
    if (!record.line && record.origin != MatchOrigin::styleAttribute) {
        title += " [" + ordinal(record.occurrence.value_or(0)) + "]";
    }
    return title + matchNotes(record);
}

MatchRowText matchRowText(const MatchRecord& record) {
    MatchRowText row;
    row.location = matchLocation(record);
    row.selector = record.selector.value_or("");
    row.context = matchContext(record);
    row.notes = matchNotes(record);
    row.dimmed = !record.inForce;

    std::string details = row.context;
    if (!row.notes.empty()) {
        details += row.notes;
    }
    if (isOverridden(record)) {
        details += (details.empty() ? "" : " ") + L("宣言はすべて他の規則に上書きされています");
    }
    // The tooltip holds the full sheet name and line, then the selector, then the details on a
    // further line only when there are some.
    row.tooltip = withLine(sheetName(record, true), record) + "\n" + row.selector;
    if (!details.empty()) {
        row.tooltip += "\n" + details;
    }
    row.accessibleLabel = row.location + ", " + row.selector;
    row.accessibleDescription = details;
    return row;
}

std::string valueSourceText(const MatchRecord& record) {
    if (record.origin == MatchOrigin::styleAttribute) {
        return L("style 属性");
    }
    return record.selector.value_or("") + " (" + matchLocation(record) + ")";
}

std::string matchPopupTitle(std::size_t number, const MatchRecord& record) {
    // The number goes on before shortening, so it counts toward the limit and a cut falls on the
    // end of the title.
    return MenuText::compact(numbered(number, matchTitle(record)));
}

std::string sourcePopupTitle(std::size_t number, const SourceRecord& record) {
    std::string status;
    // adopted is tested first, so such a sheet is shown as adopted even when it is also readable
    // or imported.
    if (record.adopted) {
        status = L("adoptedStyleSheets 参照のみ");
    } else if (record.readable && record.imported) {
        status = L("@import 参照のみ");
    } else if (record.readable) {
        status = L("取得可能");
    } else {
        status = L("取得不可");
    }
    return MenuText::compact(numbered(number, status + " \u2014 " + record.name.value_or("CSS")));
}

std::string ancestorPopupTitle(const AncestorRecord& record) {
    return MenuText::compact(record.label.value_or(""));
}

} // namespace quarnet
