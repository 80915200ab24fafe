/*
 * Reduces a selector to one line in a single pass that tracks quotes and escapes, and compares a
 * field's text with that same reduced form, so spacing alone does not count as an edit.
 */
#include "preview/model/SelectorText.hpp"

#include "preview/model/UnicodeText.hpp"

namespace quarnet {

std::string selectorFieldText(std::string_view selector) {
    const std::string_view trimmed = trimWhiteSpace(selector);
    std::string shown;
    shown.reserve(trimmed.size());
    char32_t quote = 0;
    bool escaped = false;
    bool pendingSpace = false;
    for (std::size_t index = 0; index < trimmed.size();) {
        const std::size_t start = index;
        const char32_t scalar = nextScalar(trimmed, index);
        if (!quote && isWhiteSpaceOrNewline(scalar)) {
            // Only noted here and written before the next kept character, so a run of any length
            // gives one space.
            pendingSpace = true;
            continue;
        }
        if (pendingSpace) {
            shown += ' ';
            pendingSpace = false;
        }
        shown.append(trimmed.substr(start, index - start));
        // The character after a backslash is passed over, so the inner quote in "a\"b" does not
        // end the string.
        if (escaped) {
            escaped = false;
        } else if (scalar == U'\\') {
            escaped = true;
        } else if (quote && scalar == quote) {
            quote = 0;
        } else if (!quote && (scalar == U'"' || scalar == U'\'')) {
            quote = scalar;
        }
    }
    return shown;
}

bool fieldShowsSelector(std::string_view fieldText, std::string_view selector) {
    return trimWhiteSpace(fieldText) == selectorFieldText(selector);
}

} // namespace quarnet
