/*
 * Turns JSON messages from the page into plain records. parseSelectionReport is the main path: it
 * first requires the two identifying strings, then fills one report field by field, handing nested
 * objects to the parsers of their records. Wrong types are absorbed where a field is read, through
 * an empty optional or a default. The matches have to be parsed before the winners, whose values
 * are indexes into them. sheetKeyBelongsTo stands apart and only compares text.
 */
#include "preview/model/PageRecords.hpp"

#include "preview/model/JsonValues.hpp"

#include <nlohmann/json.hpp>

namespace quarnet {

namespace {

using JsonValues::booleanMember;
using JsonValues::integerMember;
using JsonValues::member;
using JsonValues::stringMember;

// An array whose entries are all objects, each parsed; none for anything else, so a
// list holding a stray value counts as absent as a whole.
template <typename Record, typename Parse>
std::optional<std::vector<Record>> parseObjectList(const nlohmann::json* value, Parse parse) {
    // A null pointer stands for a member that was not found, so callers can pass the lookup result
    // straight in.
    if (!value || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<Record> records;
    records.reserve(value->size());
    for (const auto& entry : *value) {
        if (!entry.is_object()) {
            return std::nullopt;
        }
        records.push_back(parse(entry));
    }
    return records;
}

MatchOrigin matchOrigin(std::string_view name) {
    if (name == "override") {
        return MatchOrigin::override;
    }
    if (name == "virtual") {
        return MatchOrigin::virtualCopy;
    }
    if (name == "inline") {
        return MatchOrigin::styleAttribute;
    }
    // An unknown name is treated as a stylesheet of the page, the same as an absent one.
    return MatchOrigin::page;
}

// Property → index into the report's matches; a map with any other value, or an index past
// the matches, is of the wrong type as a whole.
std::map<std::string, std::size_t> parseWinners(const nlohmann::json* value,
                                                std::size_t matchCount) {
    std::map<std::string, std::size_t> winners;
    if (!value || !value->is_object()) {
        return winners;
    }
    for (const auto& [property, index] : value->items()) {
        const auto position = JsonValues::integer(index);
        // With 3 matches, index 2 is kept, while 3, -1 or 1.5 discards the whole map, entries
        // already stored included. An index that gets through therefore fits the matches it was
        // checked against.
        if (!position || *position < 0 || static_cast<std::uint64_t>(*position) >= matchCount) {
            return {};
        }
        winners.emplace(property, static_cast<std::size_t>(*position));
    }
    return winners;
}

} // namespace

MatchRecord parseMatchRecord(const nlohmann::json& object) {
    MatchRecord record;
    record.selector = stringMember(object, "selector");
    record.source = stringMember(object, "source");
    if (const auto* context = member(object, "context")) {
        record.context = JsonValues::stringList(*context).value_or(std::vector<std::string>{});
    }
    record.occurrence = integerMember(object, "occurrence");
    record.key = stringMember(object, "key");
    record.imported = booleanMember(object, "imported").value_or(false);
    record.related = booleanMember(object, "related").value_or(false);
    // Stays optional, unlike the flags around it: absent means no usable answer, and readers
    // compare with false, so only a stated false marks the rule as not applying.
    record.conditionsActive = booleanMember(object, "conditionsActive");
    record.origin = matchOrigin(stringMember(object, "origin").value_or("page"));
    record.line = integerMember(object, "line");
    // inForce and inspectable default to true, unlike the other flags: a record without inForce is
    // neither dimmed nor called overridden in the match table.
    record.inForce = booleanMember(object, "inForce").value_or(true);
    record.inspectable = booleanMember(object, "inspectable").value_or(true);
    record.scripted = booleanMember(object, "scripted").value_or(false);
    record.cssText = stringMember(object, "cssText");
    record.host = stringMember(object, "host");
    record.adopted = booleanMember(object, "adopted").value_or(false);
    return record;
}

SourceRecord parseSourceRecord(const nlohmann::json& object) {
    SourceRecord record;
    record.key = stringMember(object, "key");
    record.name = stringMember(object, "name");
    record.source = stringMember(object, "source");
    record.readable = booleanMember(object, "readable").value_or(false);
    record.imported = booleanMember(object, "imported").value_or(false);
    record.host = stringMember(object, "host");
    record.adopted = booleanMember(object, "adopted").value_or(false);
    return record;
}

AncestorRecord parseAncestorRecord(const nlohmann::json& object) {
    return AncestorRecord{stringMember(object, "label"), stringMember(object, "selector")};
}

std::optional<ShadowPlacement> parseShadowPlacement(const nlohmann::json& object) {
    auto host = object.is_object() ? stringMember(object, "host") : std::nullopt;
    if (!host) {
        return std::nullopt;
    }
    return ShadowPlacement{std::move(*host), stringMember(object, "partSelector")};
}

std::optional<std::vector<SourceRecord>> parseSourceRecords(const nlohmann::json& answer) {
    // Unlike the same list inside a report, which falls back to empty, a malformed answer stays
    // none here, so the caller can tell it from a page with no stylesheets.
    return parseObjectList<SourceRecord>(&answer, parseSourceRecord);
}

std::optional<SelectionReport> parseSelectionReport(const nlohmann::json& body) {
    auto page = stringMember(body, "page");
    auto documentID = stringMember(body, "documentID");
    // An empty string passes; a missing or non-string value rejects the report. A body that is no
    // object fails here too, as both lookups give none.
    if (!page || !documentID) {
        return std::nullopt;
    }

    SelectionReport report;
    report.page = std::move(*page);
    report.documentID = std::move(*documentID);
    report.serial = integerMember(body, "serial");
    report.ready = booleanMember(body, "ready").value_or(false);
    report.selector = stringMember(body, "selector");
    report.variant = stringMember(body, "variant").value_or("normal");
    report.copySelector = stringMember(body, "copySelector");
    if (const auto* values = member(body, "values")) {
        report.values =
            JsonValues::stringMap(*values).value_or(std::map<std::string, std::string>{});
    }
    report.matches = parseObjectList<MatchRecord>(member(body, "matches"), parseMatchRecord)
                         .value_or(std::vector<MatchRecord>{});
    // The bound is the parsed list's size: if matches was malformed and became empty, no index
    // fits and winners ends up empty too.
    report.winners = parseWinners(member(body, "winners"), report.matches.size());
    report.breadcrumbs = stringMember(body, "breadcrumbs");
    report.blocked = integerMember(body, "blocked").value_or(0);
    report.sources = parseObjectList<SourceRecord>(member(body, "sources"), parseSourceRecord)
                         .value_or(std::vector<SourceRecord>{});
    report.ancestors =
        parseObjectList<AncestorRecord>(member(body, "ancestors"), parseAncestorRecord)
            .value_or(std::vector<AncestorRecord>{});
    report.inlineStyle = stringMember(body, "inlineStyle").value_or("");
    report.revealVariant = booleanMember(body, "revealVariant").value_or(false);
    report.revealSelection = booleanMember(body, "revealSelection").value_or(false);
    report.contextMenu = booleanMember(body, "contextMenu").value_or(false);
    if (const auto* x = member(body, "x")) {
        report.x = JsonValues::number(*x).value_or(0);
    }
    if (const auto* y = member(body, "y")) {
        report.y = JsonValues::number(*y).value_or(0);
    }
    // A shadow value without a usable host leaves report.shadow empty, the same as for an element
    // in the document.
    if (const auto* shadow = member(body, "shadow")) {
        report.shadow = parseShadowPlacement(*shadow);
    }
    report.closedShadow = booleanMember(body, "closedShadow").value_or(false);
    return report;
}

namespace {

std::string_view withoutFragment(std::string_view url) {
    return url.substr(0, url.find('#'));
}

} // namespace

bool sheetKeyBelongsTo(std::string_view key, std::string_view pageURL) {
    constexpr std::string_view marker = "|sheet:";
    const std::size_t at = key.find(marker);
    // Both sides lose their fragment: key "a.html#top|sheet:2" and page "a.html#end" compare as
    // "a.html" and match. The key is cut at the marker first, since cutting at its fragment would
    // take the marker along. A key without the marker belongs to no page.
    return at != std::string_view::npos &&
           withoutFragment(key.substr(0, at)) == withoutFragment(pageURL);
}

} // namespace quarnet
