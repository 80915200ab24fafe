#include "preview/model/DeclarationCheck.hpp"

#include "css/Utf16.hpp"
#include "preview/model/JsString.hpp"
#include "preview/model/JsonValues.hpp"

#include <nlohmann/json.hpp>

namespace quarnet {

namespace {

[[nodiscard]] bool isSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// The declaration's span within its segment (relative to the body): its leading white space
// and comments and its trailing ";" and white space left out.
TextRange spanOf(std::u16string_view body, const CSSDeclaration& declaration) {
    std::int64_t start = declaration.range.location;
    std::int64_t end = declaration.range.end();
    while (start < end) {
        const char16_t unit = body[static_cast<std::size_t>(start)];
        if (isSpace(unit)) {
            ++start;
        } else if (unit == u'/' && start + 1 < end &&
                   body[static_cast<std::size_t>(start + 1)] == u'*') {
            const std::size_t close = body.find(u"*/", static_cast<std::size_t>(start + 2));
            start = close == std::u16string_view::npos
                        ? end
                        : std::min<std::int64_t>(static_cast<std::int64_t>(close) + 2, end);
        } else {
            break;
        }
    }
    if (end > start && body[static_cast<std::size_t>(end - 1)] == u';') {
        --end;
    }
    while (end > start && isSpace(body[static_cast<std::size_t>(end - 1)])) {
        --end;
    }
    return {start, end - start};
}

} // namespace

DeclarationsToJudge declarationsToJudge(const CSSRuleTable& rules, std::u16string_view text) {
    // Written out directly: a large stylesheet has tens of thousands of declarations, and a
    // JSON value per pair would cost more than the judging.
    DeclarationsToJudge judged;
    std::string& list = judged.pairs;
    for (std::size_t index = 0; index < rules.size(); ++index) {
        // The top-level rules are those without a context.
        if (!rules.context(index).empty()) {
            continue;
        }
        const TextRange range = rules.body(index);
        const std::u16string_view body = text.substr(static_cast<std::size_t>(range.location),
                                                     static_cast<std::size_t>(range.length));
        // A body with nested rules is no list of declarations: its segments would be counted
        // as declarations the page does not support.
        if (!CSSDocument::delimiters(body, u"{}").empty()) {
            continue;
        }
        for (const CSSDeclaration& declaration : CSSDocument::declarations(body)) {
            list += list.empty() ? "[[" : ",[";
            list += jsString(toUtf8(declaration.property));
            list += ',';
            list += jsString(toUtf8(declaration.value));
            list += ']';
            const TextRange span = spanOf(body, declaration);
            judged.spans.push_back({range.location + span.location, span.length});
        }
    }
    if (!list.empty()) {
        list += ']';
    }
    return judged;
}

DeclarationsToJudge declarationsToJudge(const CSSDocument& document) {
    return declarationsToJudge(CSSRuleTable::of(document.text), document.text);
}

std::vector<UnsupportedDeclaration> unsupportedDeclarations(const nlohmann::json& answer,
                                                            const DeclarationsToJudge& judged,
                                                            std::u16string_view text) {
    std::vector<UnsupportedDeclaration> found;
    if (!answer.is_array()) {
        return found;
    }
    for (const nlohmann::json& entry : answer) {
        if (!entry.is_array() || entry.size() != 2) {
            continue;
        }
        const auto index = JsonValues::integer(entry[0]);
        const auto known = JsonValues::boolean(entry[1]);
        if (!index || !known || *index < 0 ||
            *index >= static_cast<std::int64_t>(judged.spans.size())) {
            continue;
        }
        const TextRange span = judged.spans[static_cast<std::size_t>(*index)];
        if (span.location < 0 || span.end() > static_cast<std::int64_t>(text.size())) {
            continue;
        }
        found.push_back({span, *known});
    }
    return found;
}

} // namespace quarnet
