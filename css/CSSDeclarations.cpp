// Reading the declarations of a rule body.

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"
#include "css/DeclarationText.hpp"
#include "css/DelimiterScanner.hpp"

#include <optional>

namespace quarnet {

// Splits at each semicolon the walk reports and takes the first colon of a segment as the end of
// the name. For "a:b;c:d" the ranges are {0, 4} and {4, 3}.
std::vector<CSSDeclaration> CSSDocument::declarations(std::u16string_view body) {
    // A segment starts in the walk's initial state (it follows a top-level ";"), so the
    // colons of one walk over the body are the colons a walk over each segment would find.
    std::vector<CSSDeclaration> result;
    std::int64_t segmentStart = 0;
    std::optional<std::int64_t> colon;
    const auto finishSegment = [&](std::int64_t end, bool atSemicolon) {
        // A segment without a colon yields no declaration, yet the start still moves past it.
        if (colon) {
            const std::u16string_view name = body.substr(segmentStart, *colon - segmentStart);
            const std::u16string_view value = body.substr(*colon + 1, end - *colon - 1);
            CSSDeclaration declaration;
            declaration.property = detail::propertyName(stripComments(name));
            declaration.value = std::u16string(detail::trimmed(value));
            declaration.range = {segmentStart, end - segmentStart + (atSemicolon ? 1 : 0)};
            result.push_back(std::move(declaration));
        }
        segmentStart = end + 1;
        colon.reset();
    };
    detail::walkDelimiters(body, detail::declarationDelimiters, [&](std::size_t at, char16_t unit) {
        const auto position = static_cast<std::int64_t>(at);
        if (unit == u';') {
            finishSegment(position, true);
        } else if (!colon) {
            colon = position;
        }
    });
    // Flushes the text after the last semicolon; when nothing follows it, no colon is set and
    // nothing is added.
    finishSegment(static_cast<std::int64_t>(body.size()), false);
    return result;
}

std::map<std::u16string, std::u16string> CSSDocument::declarations(std::u16string_view selector,
                                                                   const CSSRule* target) const {
    std::optional<TextRange> body;
    if (target != nullptr) {
        body = target->body;
    } else {
        // There is no early exit, so the last match wins. Selectors are compared unit by unit,
        // without `canonical`.
        for (const CSSRule& rule : rules()) {
            if (rule.selector == selector) {
                body = rule.body;
            }
        }
    }
    std::map<std::u16string, std::u16string> values;
    const auto size = static_cast<std::int64_t>(text.size());
    // A target carries its own positions, which need not fit this text. Out-of-range ones give an
    // empty map, where `substr` could throw.
    if (!body || body->location < 0 || body->length < 0 || body->end() > size) {
        return values;
    }
    for (CSSDeclaration& declaration :
         declarations(std::u16string_view(text).substr(body->location, body->length))) {
        // Assignment overwrites, so "a:1;a:2" leaves "2".
        values[std::move(declaration.property)] = std::move(declaration.value);
    }
    return values;
}

} // namespace quarnet
