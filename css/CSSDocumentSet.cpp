// Setting one property of a rule in place.

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"
#include "css/DeclarationText.hpp"

#include <optional>

namespace quarnet {

namespace {

constexpr std::u16string_view indentation = u"    ";

// Builds the text to append for a new rule holding one declaration. It reuses the first line break
// found in the text, so a CR LF stylesheet gets CR LF here too; a text without line breaks gets
// LF.
std::u16string newRule(std::u16string_view text, std::u16string_view selector,
                       std::u16string_view property, std::u16string_view value) {
    std::u16string lineBreak(detail::firstLineBreak(text));
    if (lineBreak.empty()) {
        lineBreak = u"\n";
    }
    std::u16string appended;
    // Starts the rule on a line of its own: "a {}" gains a break first, while an empty text or one
    // already ending in a break does not.
    if (!text.empty() && !detail::isLineBreak(text.back())) {
        appended += lineBreak;
    }
    appended.append(selector).append(u" {").append(lineBreak);
    appended.append(indentation).append(property).append(u": ").append(value).append(u";");
    appended.append(lineBreak).append(u"}").append(lineBreak);
    return appended;
}

} // namespace

void CSSDocument::set(std::u16string_view property, std::u16string_view value,
                      std::u16string_view selector, const CSSRule* target) {
    if (selector.empty()) {
        return;
    }
    std::optional<CSSRule> rule;
    if (target != nullptr) {
        rule = *target;
    } else {
        // There is no early exit, so a later match replaces an earlier one and the last rule with
        // this exact selector is changed.
        for (CSSRule& candidate : rules()) {
            if (candidate.selector == selector) {
                rule = std::move(candidate);
            }
        }
    }
    if (!rule) {
        // Removing a property from a rule that does not exist must not create that rule.
        if (!value.empty()) {
            text += newRule(text, selector, property, value);
        }
        return;
    }
    const TextRange bodyRange = rule->body;
    if (bodyRange.location < 0 || bodyRange.length < 0 ||
        bodyRange.end() > static_cast<std::int64_t>(text.size())) {
        // A rule record from another text: nothing here to change.
        return;
    }
    // Edits go to a copy, because declaration ranges count from the start of the body, not of the
    // text.
    std::u16string body = text.substr(bodyRange.location, bodyRange.length);
    std::vector<CSSDeclaration> matching;
    for (CSSDeclaration& declaration : declarations(body)) {
        if (declaration.property == property) {
            matching.push_back(std::move(declaration));
        }
    }
    // A single declaration that already has the value leaves the text, layout included, untouched.
    // Duplicates go on and are merged into one.
    if (matching.size() == 1 && matching.front().value == value) {
        return;
    }
    // Erased from last to first: the ranges were measured before any erasing, and removing a later
    // span does not shift the earlier ones.
    for (auto declaration = matching.rbegin(); declaration != matching.rend(); ++declaration) {
        body.erase(declaration->range.location, declaration->range.length);
    }
    std::u16string newBody = u"\n";
    if (value.empty()) {
        newBody += body;
    } else {
        const std::u16string_view kept = detail::trimmed(body);
        newBody.append(kept);
        // Read again, since erasing and trimming have moved the ranges found above.
        const std::vector<CSSDeclaration> remaining = declarations(kept);
        if (!remaining.empty() && !detail::isTerminated(kept, remaining.back())) {
            // Without it the new declaration would become part of the previous value.
            newBody += u';';
        }
        if (!kept.empty()) {
            newBody += u'\n';
        }
        newBody.append(indentation).append(property).append(u": ").append(value).append(u";\n");
    }
    text.replace(bodyRange.location, bodyRange.length, newBody);
}

} // namespace quarnet
