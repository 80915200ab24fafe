/*
 * Implements the output side of a command-line tool for CSS text: rules as JSON lines, the
 * formatted text and a brace warning. Each function takes UTF-16 text, lets the CSS classes do the
 * analysis and writes UTF-8 to the given stream. The two rule commands differ only in the list of
 * rules they hand to printRecords.
 */
#include "Commands.hpp"

#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"
#include "css/Utf16.hpp"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quarnet::tool {

namespace {

// The pair is start and length, not start and end: location 3 with length 5 becomes [3,5].
nlohmann::ordered_json rangeJSON(const TextRange& range) {
    return nlohmann::ordered_json::array({range.location, range.length});
}

// The editor's texts with the line number in place of the placeholder.
std::string braceWarning(const CSSBraceEditing::Issue& issue) {
    const std::string_view format = issue.kind == CSSBraceEditing::Issue::Kind::unexpectedClose
                                        ? "%@ 行目の } に対応する { がありません。"
                                        : "%@ 行目の { に対応する } がありません。";
    std::string text(format);
    // Both formats contain the placeholder, so find succeeds here. A new text without it would
    // make replace throw.
    text.replace(text.find("%@"), 2, std::to_string(issue.line));
    return text;
}

} // namespace

namespace {

void printRecords(const CSSDocument& document, const std::vector<CSSRule>& rules,
                  std::ostream& out) {
    for (const CSSRule& rule : rules) {
        // The ordered type writes keys in the order they are added, so moving these assignments
        // changes the output.
        nlohmann::ordered_json record;
        record["selector"] = toUtf8(rule.selector);
        record["context"] = nlohmann::ordered_json::array();
        for (const std::u16string& entry : rule.context) {
            record["context"].push_back(toUtf8(entry));
        }
        record["whole"] = rangeJSON(rule.whole);
        record["body"] = rangeJSON(rule.body);
        record["line"] = document.selectorLine(rule);
        // An indent of -1 keeps the record on one line, and line breaks inside strings are
        // escaped. The replace handler substitutes invalid UTF-8 instead of throwing.
        out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    }
}

} // namespace

void printRules(std::u16string_view text, std::ostream& out) {
    const CSSDocument document{std::u16string(text)};
    printRecords(document, document.allRules(), out);
}

void printNestedRules(std::u16string_view text, std::ostream& out) {
    const CSSDocument document{std::u16string(text)};
    printRecords(document, document.nestedRules(), out);
}

void printFormatted(std::u16string_view text, std::ostream& out) {
    // Writes the formatted text alone and adds no newline of its own.
    out << toUtf8(CSSFormatting::format(text).text);
}

// Reports a single issue; true means that a warning was written.
bool printBraceProblem(std::u16string_view text, std::ostream& out) {
    const std::optional<CSSBraceEditing::Issue> issue = CSSBraceEditing::issue(text);
    if (!issue) {
        return false;
    }
    out << braceWarning(*issue) << '\n';
    return true;
}

} // namespace quarnet::tool
