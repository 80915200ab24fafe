/*
 * Finds long data: URLs in CSS text and works out which of their units the view shows, covers with
 * a marker or hides. `tokenFolds` goes from colon to colon, looks back for the scheme and for what
 * opens the URL, then ahead for its end. `longestShownLine` walks the text with those folds and
 * skips the hidden ranges, so it needs the folds of the same text, in text order.
 */
#include "app/model/TokenFolds.hpp"

#include <algorithm>
#include <string>

namespace quarnet {

namespace {

// Folds ASCII letters only, which is enough for the scheme and `url(`.
[[nodiscard]] char16_t lower(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + 0x20) : unit;
}

[[nodiscard]] bool isSpace(char16_t unit) {
    return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// Only the text is lowered, so the suffix has to be given in lower case.
[[nodiscard]] bool endsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    const std::u16string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t index = 0; index < suffix.size(); ++index) {
        if (lower(tail[index]) != suffix[index]) {
            return false;
        }
    }
    return true;
}

[[nodiscard]] bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The end of a URL starting at `from` and closed by `close` (a quote, whose escapes are
// skipped, or the parenthesis of url(…)); the end of the text when it is never closed.
[[nodiscard]] std::size_t tokenEnd(std::u16string_view text, std::size_t from, char16_t close) {
    for (std::size_t index = from; index < text.size(); ++index) {
        // An escaped quote does not end a string. When the backslash is the last unit, the skip
        // runs past the text and the loop ends, which counts as never closed.
        if (text[index] == u'\\' && close != u')') {
            ++index;
        } else if (text[index] == close) {
            return index;
        }
    }
    return text.size();
}

// The unit that closes a URL starting at `at`, or 0 when no url( or quote opens it.
[[nodiscard]] char16_t opener(std::u16string_view text, std::size_t at) {
    // Blanks may stand between `url(` or the quote and the URL. A quote is looked for first, so a
    // quoted URL inside `url(` ends at its quote, not at the parenthesis.
    std::size_t before = at;
    while (before > 0 && isSpace(text[before - 1])) {
        --before;
    }
    if (before == 0) {
        return 0;
    }
    const char16_t previous = text[before - 1];
    if (previous == u'"' || previous == u'\'') {
        return previous;
    }
    return endsWithIgnoringCase(text.substr(0, before), u"url(") ? u')' : 0;
}

} // namespace

std::vector<TokenFold> tokenFolds(std::u16string_view text) {
    std::vector<TokenFold> folds;
    std::size_t at = 0;
    while (true) {
        // "data:" in any case; the scheme starts the URL.
        at = text.find(u':', at);
        if (at == std::u16string_view::npos) {
            break;
        }
        const std::size_t start = at >= 4 ? at - 4 : 0;
        ++at;
        // `at` is now past the colon, so fewer than five units before it cannot hold "data:".
        // Moving on first also means that each `continue` resumes behind this colon.
        if (at < 5 || !endsWithIgnoringCase(text.substr(0, at), u"data:")) {
            continue;
        }
        const char16_t close = opener(text, start);
        if (close == 0) {
            continue;
        }
        const std::size_t end = tokenEnd(text, start, close);
        const auto length = static_cast<std::int64_t>(end - start);
        // A URL of exactly foldedTokenLength units stays unfolded. The limit also keeps the two
        // lookups below inside the URL, as they reach only some 36 units into it.
        if (length > foldedTokenLength) {
            auto shown = static_cast<std::int64_t>(start) + foldShownUnits;
            if (isLowSurrogate(text[static_cast<std::size_t>(shown)])) {
                ++shown;
            }
            auto markerEnd = shown + foldMarkerUnits;
            if (isLowSurrogate(text[static_cast<std::size_t>(markerEnd)])) {
                ++markerEnd;
            }
            // A URL of 600 units at offset 10 ends at 610: units 10 to 41 are shown, the marker
            // covers 42 to 44, and the hidden range starts at 45 with 565 units.
            folds.push_back({{static_cast<std::int64_t>(start), length},
                             {shown, markerEnd - shown},
                             {markerEnd, static_cast<std::int64_t>(end) - markerEnd}});
        }
        // Resumes at the end of the URL, so colons within it are not examined.
        at = end;
    }
    return folds;
}

std::int64_t longestShownLine(std::u16string_view text, const std::vector<TokenFold>& folds) {
    std::int64_t longest = 0;
    std::int64_t current = 0;
    auto fold = folds.begin();
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (fold != folds.end() && static_cast<std::int64_t>(index) == fold->hidden.location) {
            // Stops one short of the hidden range's end because the loop's increment adds the last
            // step. With 32 units shown and 3 for the marker, a folded URL counts as 35, or
            // slightly more where a surrogate pair moved a border.
            index = static_cast<std::size_t>(fold->hidden.end()) - 1;
            ++fold;
            continue;
        }
        // The LF of a CR LF ends an empty line of length 0, which cannot change the maximum.
        if (text[index] == u'\n' || text[index] == u'\r') {
            longest = std::max(longest, current);
            current = 0;
        } else {
            ++current;
        }
    }
    return std::max(longest, current);
}

} // namespace quarnet
