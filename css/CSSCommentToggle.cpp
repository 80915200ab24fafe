// Toggling block comments over lines, a declaration or the comment at the caret.

#include "css/CSSCommentToggle.hpp"

#include "css/CSSDocument.hpp"
#include "css/CharacterClasses.hpp"

#include <algorithm>

namespace quarnet::CSSCommentToggle {

namespace {

constexpr std::u16string_view opening = u"/*";
constexpr std::u16string_view closing = u"*/";
constexpr std::u16string_view escapedOpening = u"/\\*";
constexpr std::u16string_view escapedClosing = u"*\\/";

[[nodiscard]] constexpr bool isLineEnd(char16_t unit) {
    return unit == u'\n' || unit == u'\r';
}

[[nodiscard]] std::size_t lineStart(std::u16string_view text, std::size_t position) {
    while (position > 0 && !isLineEnd(text[position - 1])) {
        --position;
    }
    return position;
}

[[nodiscard]] std::size_t lineContentsEnd(std::u16string_view text, std::size_t position) {
    while (position < text.size() && !isLineEnd(text[position])) {
        ++position;
    }
    return position;
}

// The range without the white space at both ends (line breaks included).
[[nodiscard]] TextRange trimmedRange(std::u16string_view text, std::size_t start, std::size_t end) {
    // A range of nothing but white space comes back with length 0, which callers test to find
    // blank lines.
    while (start < end && detail::isWhiteSpace(text[start])) {
        ++start;
    }
    while (end > start && detail::isWhiteSpace(text[end - 1])) {
        --end;
    }
    return {static_cast<std::int64_t>(start), static_cast<std::int64_t>(end - start)};
}

// The range has to start within the text, since substr throws when the start lies past the end.
[[nodiscard]] std::u16string_view slice(std::u16string_view text, TextRange range) {
    return text.substr(static_cast<std::size_t>(range.location),
                       static_cast<std::size_t>(range.length));
}

// The range is one comment and nothing else.
[[nodiscard]] bool isOneComment(std::u16string_view text) {
    if (text.size() < 4 || !text.starts_with(opening)) {
        return false;
    }
    const std::size_t close = text.find(closing, 2);
    return close != std::u16string_view::npos && close + 2 == text.size();
}

[[nodiscard]] std::u16string replacingAll(std::u16string_view text, std::u16string_view from,
                                          std::u16string_view to) {
    // Goes from left to right and continues after each match, so text just written is not searched
    // again. The searched string must not be empty, or copied would never advance and the loop
    // would not end.
    std::u16string result;
    std::size_t copied = 0;
    for (std::size_t found = text.find(from); found != std::u16string_view::npos;
         found = text.find(from, copied)) {
        result.append(text.substr(copied, found - copied)).append(to);
        copied = found + from.size();
    }
    result.append(text.substr(copied));
    return result;
}

// Where an unclosed string ends: at its quote or before the line break that ends it.
[[nodiscard]] std::size_t afterString(std::u16string_view text, std::size_t quote) {
    std::size_t index = quote + 1;
    while (index < text.size() && text[index] != text[quote] && !isLineEnd(text[index])) {
        // A backslash takes the next unit with it, so an escaped quote does not end the string. If
        // the backslash is the last unit, the step goes one past the end, which the min below
        // brings back.
        index += text[index] == u'\\' ? 2 : 1;
    }
    return std::min(index < text.size() && text[index] == text[quote] ? index + 1 : index,
                    text.size());
}

// What surrounds the caret: the comment it is in, or the segment of the block it is in (the
// text between the delimiters "{", "}" and ";" around it) and the segment before it.
struct Surroundings {
    // When this is set the walk has stopped early, and the segment fields do not describe the
    // caret's segment.
    std::optional<TextRange> comment;
    std::int64_t depth = 0;
    std::size_t segmentStart = 0;
    // The segment's end: its ";" included, or the "{", "}" or end of text that ends it.
    std::size_t segmentEnd = 0;
    // Marks a segment that is the text before a block, such as the selector "a:hover", whose colon
    // would otherwise make it look like a declaration.
    bool endsAtOpeningBrace = false;
    // Set and cleared together with previousSemicolon, so testing one of them is enough before
    // using both.
    std::optional<std::size_t> previousStart;
    std::optional<std::size_t> previousSemicolon;
};

// Walks from the start of the text, because only that shows whether a quote, semicolon or brace is
// inside a string or comment. Until the caret is reached, each delimiter opens a new segment; the
// first one from the caret on ends the caret's segment. In "a{b:c;d:e}" a caret at 5, before the
// semicolon, gets the segment from 2 to 6; a caret at 6 gets 6 to 9, with the previous segment
// starting at 2.
Surroundings surroundings(std::u16string_view text, std::size_t caret) {
    Surroundings found;
    std::int64_t parentheses = 0;
    std::size_t index = 0;
    bool afterCaret = false;
    while (index < text.size()) {
        // Strings, comments and escapes are jumped over whole, so the index may pass the caret
        // without ever being equal to it.
        if (!afterCaret && index >= caret) {
            afterCaret = true;
        }
        const char16_t unit = text[index];
        if (unit == u'/' && index + 1 < text.size() && text[index + 1] == u'*') {
            const std::size_t close = text.find(closing, index + 2);
            const std::size_t end = close == std::u16string_view::npos ? text.size() : close + 2;
            if (!afterCaret && caret > index && caret < end) {
                found.comment = TextRange{static_cast<std::int64_t>(index),
                                          static_cast<std::int64_t>(end - index)};
                return found;
            }
            index = end;
            continue;
        }
        if (unit == u'"' || unit == u'\'') {
            index = afterString(text, index);
            continue;
        }
        if (unit == u'\\') {
            index += 2;
            continue;
        }
        if (unit == u'(') {
            ++parentheses;
        } else if (unit == u')') {
            parentheses = std::max<std::int64_t>(parentheses - 1, 0);
        } else if (parentheses == 0 && (unit == u'{' || unit == u'}' || unit == u';')) {
            if (afterCaret) {
                found.segmentEnd = unit == u';' ? index + 1 : index;
                found.endsAtOpeningBrace = unit == u'{';
                return found;
            }
            // Only a semicolon leaves a previous segment to fall back on. A brace clears it, so
            // that a declaration on the other side of a block's edge is not picked up.
            if (unit == u';') {
                found.previousStart = found.segmentStart;
                found.previousSemicolon = index;
            } else {
                found.depth += unit == u'{' ? 1 : -1;
                found.previousStart.reset();
                found.previousSemicolon.reset();
            }
            found.segmentStart = index + 1;
        }
        ++index;
    }
    found.segmentEnd = text.size();
    return found;
}

// The first position of the range that is neither white space nor part of a comment.
[[nodiscard]] std::size_t contentStart(std::u16string_view text, std::size_t start,
                                       std::size_t end) {
    // White space and comments may alternate in front of a declaration; skipping them keeps an
    // earlier comment out of the range that gets commented out. An unclosed comment uses up the
    // rest of the range.
    while (start < end) {
        if (detail::isWhiteSpace(text[start])) {
            ++start;
        } else if (text.substr(start).starts_with(opening)) {
            const std::size_t close = text.find(closing, start + 2);
            start = close == std::u16string_view::npos ? end : std::min(close + 2, end);
        } else {
            break;
        }
    }
    return start;
}

// The declaration a segment holds, from its name to its ";", or none.
std::optional<TextRange> declarationIn(std::u16string_view text, std::size_t start,
                                       std::size_t end) {
    const std::size_t first = contentStart(text, start, end);
    if (first >= end) {
        return std::nullopt;
    }
    const TextRange range = trimmedRange(text, first, end);
    // Without a delimiting colon the segment is not treated as a declaration, and toggle() falls
    // back to the caret's line.
    if (CSSDocument::delimiters(slice(text, range), u":").empty()) {
        return std::nullopt;
    }
    return range;
}

// The declaration at the caret: the one its segment holds when that starts on the caret's
// line or before, else the one that ended on the caret's line before it.
std::optional<TextRange> declarationAt(std::u16string_view text, std::size_t caret,
                                       const Surroundings& around) {
    // Outside a block there are no declarations to look for. The depth can also be negative, after
    // more closing braces than opening ones.
    if (around.depth <= 0) {
        return std::nullopt;
    }
    const std::size_t caretLineStart = lineStart(text, caret);
    const std::size_t caretLineEnd = lineContentsEnd(text, caret);
    if (!around.endsAtOpeningBrace) {
        const std::optional<TextRange> current =
            declarationIn(text, around.segmentStart, around.segmentEnd);
        // A declaration spread over several lines is found from each line it covers after its
        // start, but one that begins below the caret's line is not taken.
        if (current && static_cast<std::size_t>(current->location) <= caretLineEnd) {
            return current;
        }
    }
    // Serves a caret behind a finished declaration, as in "a: b; " with the caret at the end: its
    // own segment is empty, but the semicolon is on the same line. The + 1 takes that semicolon
    // into the range.
    if (around.previousSemicolon && *around.previousSemicolon >= caretLineStart) {
        return declarationIn(text, *around.previousStart, *around.previousSemicolon + 1);
    }
    return std::nullopt;
}

// How often the marks occur in the text, each counted once where they overlap as "/*/".
[[nodiscard]] std::int64_t occurrences(std::u16string_view text, std::u16string_view first,
                                       std::u16string_view second) {
    std::int64_t count = 0;
    for (std::size_t index = 0; index + 1 < text.size(); ++index) {
        const std::u16string_view here = text.substr(index);
        if (here.starts_with(first) || here.starts_with(second)) {
            ++count;
            // Steps over the mark just counted, the loop adding the last unit. One length serves
            // for both marks, so first and second must be equally long, as the callers' pairs are.
            index += first.size() - 1;
        }
    }
    return count;
}

// The part of the range before a position in it.
[[nodiscard]] std::u16string_view before(std::u16string_view text, TextRange range,
                                         std::int64_t position) {
    // Clamping gives an empty part for a position before the range and the whole range for one
    // after it, so callers need not check where the caret is.
    const std::int64_t end = std::clamp(position, range.location, range.end());
    return text.substr(static_cast<std::size_t>(range.location),
                       static_cast<std::size_t>(end - range.location));
}

// Puts a position of the old text where the same character is after the edit.
[[nodiscard]] std::int64_t shifted(std::int64_t position, TextRange replaced,
                                   std::int64_t insideShift, std::int64_t newLength) {
    // Positions up to the start stay, and those from the end on move by the change in length. In
    // between, insideShift applies, clamped so that a caret inside a removed mark cannot leave the
    // new text.
    if (position <= replaced.location) {
        return position;
    }
    if (position >= replaced.end()) {
        return position + newLength - replaced.length;
    }
    return std::clamp(position + insideShift, replaced.location, replaced.location + newLength);
}

// Takes off the two marks and at most one space next to each, the padding that comment() adds;
// further spaces belong to the text and stay. The escaped marks are then restored in the reverse
// order of comment().
Edit uncomment(std::u16string_view text, TextRange comment, TextRange selection,
               bool selectResult) {
    std::u16string_view body = slice(text, comment).substr(2, comment.length - 4);
    std::int64_t removedBefore = 2;
    if (body.starts_with(u' ')) {
        body.remove_prefix(1);
        ++removedBefore;
    }
    if (body.ends_with(u' ')) {
        body.remove_suffix(1);
    }
    std::u16string restored =
        replacingAll(replacingAll(body, escapedClosing, closing), escapedOpening, opening);
    // Read before the string is moved into the edit, after which its size could no longer be
    // relied on.
    const auto length = static_cast<std::int64_t>(restored.size());
    Edit edit{comment, std::move(restored), {}};
    if (selectResult) {
        edit.selection = {comment.location, length};
    } else {
        // Every mark written back is one unit shorter than its escaped form.
        const std::int64_t unescaped =
            occurrences(before(text, comment, selection.location), escapedOpening, escapedClosing);
        edit.selection = {shifted(selection.location, comment, -removedBefore - unescaped, length),
                          0};
    }
    return edit;
}

Edit comment(std::u16string_view text, TextRange range, TextRange selection, bool selectResult) {
    const std::u16string_view body = slice(text, range);
    std::u16string replacement = u"/* ";
    replacement +=
        replacingAll(replacingAll(body, opening, escapedOpening), closing, escapedClosing);
    replacement += u" */";
    const auto length = static_cast<std::int64_t>(replacement.size());
    Edit edit{range, std::move(replacement), {}};
    if (selectResult) {
        edit.selection = {range.location, length};
    } else {
        const std::int64_t escaped =
            occurrences(before(text, range, selection.location), opening, closing);
        edit.selection = {shifted(selection.location, range, 3 + escaped, length), 0};
    }
    return edit;
}

// Used for selections only. As the whole result is selected afterwards, toggling again finds a
// single comment and undoes the step.
Edit toggled(std::u16string_view text, TextRange range, TextRange selection, bool selectResult) {
    return isOneComment(slice(text, range)) ? uncomment(text, range, selection, selectResult)
                                            : comment(text, range, selection, selectResult);
}

} // namespace

// A selection is widened to whole lines and toggled as one piece. A bare caret tries, in this
// order, the comment around it, a line that is one comment, the declaration at the caret, and the
// line itself. No edit is given for a selection outside the text or when only white space is left
// to toggle.
std::optional<Edit> toggle(std::u16string_view text, TextRange selection) {
    const auto size = static_cast<std::int64_t>(text.size());
    if (selection.location < 0 || selection.length < 0 || selection.end() > size) {
        return std::nullopt;
    }
    const auto from = static_cast<std::size_t>(selection.location);
    if (selection.length > 0) {
        auto last = static_cast<std::size_t>(selection.end());
        // A selection that ends at the start of a line leaves that line alone.
        if (last > from && isLineEnd(text[last - 1])) {
            --last;
            if (last > from && text[last] == u'\n' && text[last - 1] == u'\r') {
                --last;
            }
        }
        const TextRange lines =
            trimmedRange(text, lineStart(text, from), lineContentsEnd(text, last));
        if (lines.length == 0) {
            return std::nullopt;
        }
        return toggled(text, lines, selection, true);
    }
    const Surroundings around = surroundings(text, from);
    if (around.comment) {
        return uncomment(text, *around.comment, selection, false);
    }
    const TextRange line = trimmedRange(text, lineStart(text, from), lineContentsEnd(text, from));
    if (line.length > 0 && isOneComment(slice(text, line))) {
        return uncomment(text, line, selection, false);
    }
    if (const std::optional<TextRange> declaration = declarationAt(text, from, around)) {
        return comment(text, *declaration, selection, false);
    }
    // Tested only after the declaration, because a blank line can lie inside a declaration that
    // spans several lines.
    if (line.length == 0) {
        return std::nullopt;
    }
    // What remains is a line without a declaration at the caret, such as a selector; it is
    // commented out without its indentation.
    return comment(text, line, selection, false);
}

} // namespace quarnet::CSSCommentToggle
