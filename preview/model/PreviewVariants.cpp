/*
 * Composes the selector for a pinned state of an element, finds the rule an edit in that state
 * belongs to, and appends a new hover rule to a text. The functions share no state. variantRule
 * compares a rule's context with the same hoverMediaCondition that appendingHoverRule writes, so
 * the two have to keep agreeing on it.
 */
#include "preview/model/PreviewVariants.hpp"

#include "css/CSSDocument.hpp"

namespace quarnet {

namespace {

bool isLineBreak(char16_t unit) {
    return (unit >= u'\n' && unit <= u'\r') || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// CR LF counts as one line break, so that a CR LF stylesheet stays CR LF throughout.
std::u16string firstLineBreak(std::u16string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isLineBreak(text[index])) {
            const bool crLf =
                text[index] == u'\r' && index + 1 < text.size() && text[index + 1] == u'\n';
            return std::u16string(text.substr(index, crLf ? 2 : 1));
        }
    }
    return u"\n";
}

// Splits at every line break and drops empty pieces, among them the one between CR and LF:
// "a\r\n\nb" gives "a" and "b". The views point into `text`, which has to outlive them.
std::vector<std::u16string_view> nonEmptyLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    std::size_t start = 0;
    for (std::size_t index = 0; index <= text.size(); ++index) {
        // The step at text.size() stands for a break after the last character, so a last line
        // without one is kept. The size test comes first because there is no character to read at
        // that index.
        if (index == text.size() || isLineBreak(text[index])) {
            if (index > start) {
                lines.push_back(text.substr(start, index - start));
            }
            start = index + 1;
        }
    }
    return lines;
}

} // namespace

std::string variantSelector(std::string_view element, std::string_view variant) {
    std::string selector(element);
    if (variant == normalVariant) {
        return selector;
    }
    selector += variant == "before" || variant == "after" ? "::" : ":";
    selector += variant;
    return selector;
}

std::optional<CSSRule> variantRule(const std::vector<CSSRule>& rules, std::u16string_view selector,
                                   std::string_view variant) {
    // Searched from the end, since of equally specific rules the later one wins.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        if (rule->selector != selector) {
            continue;
        }
        const bool topLevel = rule->context.empty();
        const bool hoverBlock = variant == hoverVariant && rule->context.size() == 1 &&
                                rule->context.front() == hoverMediaCondition;
        if (topLevel || hoverBlock) {
            return *rule;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> cascadeTarget(const std::vector<MatchRecord>& matched) {
    for (std::size_t index = 0; index < matched.size(); ++index) {
        // An override rule counts as editable without a key, while a style attribute is refused
        // even if it has one.
        const MatchRecord& record = matched[index];
        // An adopted sheet has no text to copy, nor a rule a script made.
        const bool editable = record.origin == MatchOrigin::override ||
                              (record.origin != MatchOrigin::styleAttribute && record.key &&
                               !record.imported && !record.adopted && !record.scripted);
        if (editable && record.conditionsActive != false && !record.related && record.inspectable) {
            return index;
        }
    }
    return std::nullopt;
}

std::u16string appendingHoverRule(std::u16string_view text, std::u16string_view selector,
                                  std::u16string_view property, std::u16string_view value) {
    CSSDocument rule;
    rule.set(property, value, selector);
    const std::u16string lineBreak = firstLineBreak(text);

    std::u16string result(text);
    // An empty text gets no leading break, and a text that already ends in one gets no second.
    if (!result.empty() && !isLineBreak(result.back())) {
        result += lineBreak;
    }
    result.append(hoverMediaCondition).append(u" {").append(lineBreak);
    bool first = true;
    for (std::u16string_view line : nonEmptyLines(rule.text)) {
        if (!first) {
            result += lineBreak;
        }
        first = false;
        result.append(u"    ").append(line);
    }
    result.append(lineBreak).append(u"}").append(lineBreak);
    return result;
}

} // namespace quarnet
