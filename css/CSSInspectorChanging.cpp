// Rewriting one declaration of a rule for the inspector.

#include "css/CSSInspector.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/CharacterClasses.hpp"
#include "css/DeclarationText.hpp"
#include "css/DelimiterScanner.hpp"

#include <optional>
#include <vector>

namespace quarnet {

namespace {

constexpr std::u16string_view fourSpaces = u"    ";

bool holdsComment(std::u16string_view text) {
    return text.find(u"/*") != std::u16string_view::npos;
}

// The text with one span replaced, built in a single allocation: on a large stylesheet the
// copy is most of the work.
std::u16string replacingSpan(std::u16string_view text, std::int64_t location, std::int64_t length,
                             std::u16string_view replacement) {
    std::u16string result;
    // The span must lie within the text; a length greater than the text's would wrap this unsigned
    // size.
    result.reserve(text.size() - static_cast<std::size_t>(length) + replacement.size());
    result.append(text.substr(0, location))
        .append(replacement)
        .append(text.substr(location + length));
    return result;
}

std::optional<std::size_t> firstTopLevelColon(std::u16string_view declaration) {
    std::optional<std::size_t> colon;
    // The walk runs to the end, so the guard keeps the first colon when the value holds more of
    // them.
    detail::walkDelimiters(declaration, detail::colonDelimiters,
                           [&](std::size_t position, char16_t) {
                               if (!colon) {
                                   colon = position;
                               }
                           });
    return colon;
}

// The text after the last line break of `text` (CR LF ends with its LF), or all of it.
std::u16string_view afterLastLineBreak(std::u16string_view text) {
    // Searching backwards meets the LF of a CR LF first, so neither unit ends up in the result.
    for (std::size_t index = text.size(); index > 0; --index) {
        if (detail::isLineBreak(text[index - 1])) {
            return text.substr(index);
        }
    }
    return text;
}

bool holdsLineBreak(std::u16string_view text) {
    for (const char16_t unit : text) {
        if (detail::isLineBreak(unit)) {
            return true;
        }
    }
    return false;
}

// Where the declarations being written end: at the rule's closing brace, or before a nested
// rule, whose line and indentation stay its own.
enum class AreaEnd { closingBrace, nestedRule };

// The body with a declaration added after the last one, laid out like its neighbours.
std::u16string bodyWithDeclaration(std::u16string_view body,
                                   const std::vector<CSSDeclaration>& existing,
                                   std::u16string_view declaration, AreaEnd areaEnd) {
    std::size_t headEnd = body.size();
    while (headEnd > 0 && detail::isWhiteSpace(body[headEnd - 1])) {
        --headEnd;
    }
    const std::u16string_view head = body.substr(0, headEnd);
    std::u16string tail(body.substr(headEnd));
    // An escaped or quoted ";" at the end of the body does not end the last declaration.
    const std::u16string_view separator =
        !existing.empty() && !detail::isTerminated(body, existing.back()) ? u";" : u"";

    std::u16string result(head);
    result.append(separator);
    const std::u16string_view lineBreak = detail::firstLineBreak(body);
    if (lineBreak.empty()) {
        if (!head.empty() || !tail.empty()) {
            result += u' ';
        }
        result.append(declaration).append(tail);
        return result;
    }
    std::u16string indentation;
    if (!existing.empty()) {
        const std::u16string_view last =
            body.substr(existing.back().range.location, existing.back().range.length);
        std::size_t leading = 0;
        while (leading < last.size() && detail::isWhiteSpace(last[leading])) {
            ++leading;
        }
        const std::u16string_view space = last.substr(0, leading);
        if (holdsLineBreak(space)) {
            indentation = afterLastLineBreak(space);
        } else {
            indentation.append(afterLastLineBreak(tail)).append(fourSpaces);
        }
    } else {
        // Before a nested rule, its own indentation is that of the rule's declarations.
        indentation.append(afterLastLineBreak(tail));
        if (areaEnd == AreaEnd::closingBrace) {
            indentation.append(fourSpaces);
        }
    }
    if (!holdsLineBreak(tail) && areaEnd == AreaEnd::closingBrace) {
        // The closing brace moves to a line of its own.
        tail.insert(0, lineBreak);
    }
    result.append(lineBreak).append(indentation).append(declaration).append(tail);
    return result;
}

} // namespace

std::optional<std::u16string> CSSInspector::changing(std::u16string_view property,
                                                     std::u16string_view value,
                                                     const CSSRule& rule) const {
    if (!editable(rule)) {
        return std::nullopt;
    }
    const std::u16string_view text = view;
    // Of a nested rule holding rules of its own, only its declarations before them.
    const TextRange area = *declarationArea(rule);
    const AreaEnd areaEnd = area == rule.body ? AreaEnd::closingBrace : AreaEnd::nestedRule;
    const std::u16string_view body = text.substr(area.location, area.length);
    std::u16string newValue(detail::trimmed(value));

    const std::vector<CSSDeclaration> existing = CSSDocument::declarations(body);
    const CSSDeclaration* target = nullptr;
    const CSSDeclaration* lastImportant = nullptr;
    std::size_t matching = 0;
    for (const CSSDeclaration& declaration : existing) {
        if (declaration.property == property) {
            ++matching;
            target = &declaration;
            if (important(declaration.value)) {
                lastImportant = &declaration;
            }
        }
    }
    if (lastImportant != nullptr) {
        // An earlier important declaration beats the later normal fallbacks.
        target = lastImportant;
    }

    if (target == nullptr) {
        if (newValue.empty()) {
            return std::u16string(text);
        }
        std::u16string declaration(property);
        declaration.append(u": ").append(newValue).append(u";");
        return replacingSpan(text, area.location, area.length,
                             bodyWithDeclaration(body, existing, declaration, areaEnd));
    }

    const std::u16string_view declarationText =
        body.substr(target->range.location, target->range.length);
    if (newValue.empty()) {
        if (matching != 1 || holdsComment(declarationText)) {
            // Clearing would lose a duplicate or a comment.
            return std::nullopt;
        }
        return replacingSpan(text, area.location + target->range.location, target->range.length,
                             u"");
    }
    if (important(target->value) && !important(newValue)) {
        newValue += u" !important";
    }
    const std::optional<std::size_t> colon = firstTopLevelColon(declarationText);
    if (!colon) {
        return std::nullopt;
    }
    std::size_t start = *colon + 1;
    std::size_t end = declarationText.size();
    if (end > start && declarationText.back() == u';') {
        --end;
    }
    while (start < end && detail::isWhiteSpace(declarationText[start])) {
        ++start;
    }
    while (end > start && detail::isWhiteSpace(declarationText[end - 1])) {
        --end;
    }
    if (holdsComment(declarationText.substr(start, end - start))) {
        return std::nullopt;
    }
    return replacingSpan(text,
                         area.location + target->range.location + static_cast<std::int64_t>(start),
                         static_cast<std::int64_t>(end - start), newValue);
}

} // namespace quarnet
