/*
 * Finds the first brace problem in a text and works out the edits for typed braces, brackets and
 * quotes. Each entry point runs a fresh BraceScanner through scan(): issue() over the whole text,
 * insertion() and typed() over the part before the caret. The scanner's state tells whether the
 * caret is in a string, comment, escape or open pair, and the text around the caret then decides
 * the edit. The functions change nothing themselves: an Insertion carries the replacement, the
 * range it replaces and the caret position afterwards, and no value means that the character is
 * typed alone.
 */
#include "css/CSSBraceEditing.hpp"

#include "css/BraceScanner.hpp"
#include "css/CharacterClasses.hpp"

#include <algorithm>
#include <array>
#include <vector>

namespace quarnet::CSSBraceEditing {

namespace {

// The walk over the text, or over the part of it before a position.
detail::BraceScanner scan(std::u16string_view text,
                          std::optional<std::int64_t> limit = std::nullopt) {
    if (limit) {
        text = text.substr(
            0, static_cast<std::size_t>(std::clamp<std::int64_t>(*limit, 0, std::ssize(text))));
    }
    detail::BraceScanner scanner(text);
    scanner.advanceTo(text.size());
    return scanner;
}

constexpr bool isLineTerminator(char16_t unit) {
    return unit == u'\n' || unit == u'\r' || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

// The line around a position as the platform's text system sees it: terminators are LF, CR,
// CR LF, NEL and the Unicode line and paragraph separators; a position between CR and LF
// belongs to the line that CR LF ends.
struct LineBounds {
    // contentsEnd stands before the terminator and end after it, so the text between them is the
    // line break itself; on a last line without a terminator the two are equal.
    std::size_t start;
    std::size_t contentsEnd;
    std::size_t end;
};

LineBounds lineBounds(std::u16string_view text, std::size_t position) {
    // In "a\r\nb" position 2 is moved back to 1, which gives start 0, contentsEnd 1 and end 3.
    // contentsEnd is then before the position asked for, which insertion() tests for.
    if (position > 0 && position < text.size() && text[position] == u'\n' &&
        text[position - 1] == u'\r') {
        --position;
    }
    std::size_t start = position;
    while (start > 0 && !isLineTerminator(text[start - 1])) {
        --start;
    }
    std::size_t contentsEnd = position;
    while (contentsEnd < text.size() && !isLineTerminator(text[contentsEnd])) {
        ++contentsEnd;
    }
    std::size_t end = contentsEnd;
    if (end < text.size()) {
        const bool crLf = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n';
        end += crLf ? 2 : 1;
    }
    return {start, contentsEnd, end};
}

// Where an opening character may get its closer: before white space, a closer, a separator
// or the end of the text, never glued to a word that follows.
bool acceptsPairBefore(std::u16string_view text, std::size_t caret) {
    if (caret >= text.size()) {
        return true;
    }
    const char16_t next = text[caret];
    return detail::isWhiteSpace(next) || next == u')' || next == u']' || next == u'}' ||
           next == u';' || next == u',';
}

// The caret lands between the two characters: at caret 5, "()" is inserted at 5 and the caret goes
// to 6.
Insertion pairAt(std::int64_t caret, char16_t opener, char16_t closer) {
    return Insertion{std::u16string{opener, closer}, TextRange{caret, 0}, caret + 1};
}

Insertion overtype(std::int64_t caret) {
    return Insertion{std::u16string(), TextRange{caret, 0}, caret + 1};
}

// A "}" typed where only blanks stand before the brace that closes the block: the caret moves
// past that brace. On the caret's line the brace is simply typed over; on a later line the
// blanks that end the caret's line go, and the line breaks and the brace's indentation stay.
std::optional<Insertion> typedOverBlockEnd(std::u16string_view text, std::size_t caret) {
    // Looks past spaces, tabs and line terminators for the closing brace; whatever else comes
    // first, or the end of the text, means the typed brace is an ordinary one.
    std::size_t closer = caret;
    bool laterLine = false;
    while (closer < text.size() &&
           (detail::isSpaceOrTab(text[closer]) || isLineTerminator(text[closer]))) {
        laterLine = laterLine || isLineTerminator(text[closer]);
        ++closer;
    }
    if (closer >= text.size() || text[closer] != u'}') {
        return std::nullopt;
    }
    if (!laterLine) {
        return Insertion{std::u16string(), TextRange{static_cast<std::int64_t>(caret), 0},
                         static_cast<std::int64_t>(closer) + 1};
    }
    // With "a; \n}" and the caret at 3, closer is 4 and trimmed is 2: the range {2, 3} is replaced
    // by "\n}", which gives "a;\n}" with the caret at 4, behind the brace.
    const LineBounds line = lineBounds(text, caret);
    std::size_t trimmed = caret;
    while (trimmed > line.start && detail::isSpaceOrTab(text[trimmed - 1])) {
        --trimmed;
    }
    Insertion result;
    // Copied from contentsEnd on, so blanks between the caret and the line break go too, while
    // empty lines in between are kept.
    result.text = std::u16string(text.substr(line.contentsEnd, closer + 1 - line.contentsEnd));
    result.range = {static_cast<std::int64_t>(trimmed),
                    static_cast<std::int64_t>(closer + 1 - trimmed)};
    result.caret = result.range.location + std::ssize(result.text);
    return result;
}

} // namespace

std::optional<Issue> issue(std::u16string_view text) {
    // A stray closing brace is reported before an unclosed one, even if both occur: "} {" gives
    // unexpectedClose.
    const detail::BraceScanner state = scan(text);
    if (state.unexpected) {
        return Issue{Issue::Kind::unexpectedClose, *state.unexpected};
    }
    if (!state.openings.empty()) {
        return Issue{Issue::Kind::unclosed, state.openings.back()};
    }
    return std::nullopt;
}

std::optional<Insertion> insertion(std::u16string_view text, TextRange at) {
    // Checked before the position is cast to an unsigned index, where a negative one would become
    // huge.
    if (at.length != 0 || at.location < 0 || at.location > std::ssize(text)) {
        return std::nullopt;
    }
    const detail::BraceScanner state = scan(text, at.location);
    if (state.openQuote() || state.inComment() || state.escapePending() ||
        state.parentheses() != 0 || state.brackets() != 0) {
        return std::nullopt;
    }
    const auto caret = static_cast<std::size_t>(at.location);
    const LineBounds line = lineBounds(text, caret);
    // Here the caret is between CR and LF; going on would make the length of rest wrap around
    // below zero.
    if (line.contentsEnd < caret) {
        return std::nullopt;
    }
    std::u16string_view rest = text.substr(caret, line.contentsEnd - caret);
    while (!rest.empty() && detail::isSpaceOrTab(rest.front())) {
        rest.remove_prefix(1);
    }
    while (!rest.empty() && detail::isSpaceOrTab(rest.back())) {
        rest.remove_suffix(1);
    }
    if (!rest.empty() && rest != u"}") {
        return std::nullopt;
    }
    // Only blanks before the caret count as indentation, so a caret in the middle of them takes
    // over just the part to its left.
    std::size_t indentEnd = line.start;
    while (indentEnd < caret && detail::isSpaceOrTab(text[indentEnd])) {
        ++indentEnd;
    }
    const std::u16string_view indentation = text.substr(line.start, indentEnd - line.start);
    // One tab in the indentation is enough to indent the new line by a tab; otherwise two spaces
    // are added.
    const std::u16string_view unit =
        indentation.find(u'\t') != std::u16string_view::npos ? u"\t" : u"  ";
    std::u16string_view lineBreak = text.substr(line.contentsEnd, line.end - line.contentsEnd);
    // The last line has no break to copy: CR LF is used if it occurs somewhere in the text, else
    // LF.
    if (lineBreak.empty()) {
        lineBreak = text.find(u"\r\n") != std::u16string_view::npos ? u"\r\n" : u"\n";
    }
    Insertion result;
    result.text.append(u"{").append(lineBreak).append(indentation).append(unit);
    // Measured before the closing half is appended, so that the caret ends up on the indented
    // middle line. For "a }" with the caret at 2, the first half "{\n  " has four units and the
    // caret becomes 6.
    result.caret = at.location + std::ssize(result.text);
    result.text.append(lineBreak).append(indentation).append(u"}");
    // The range reaches to the end of the line's contents, so a "}" already there is replaced by
    // the new one instead of being doubled.
    result.range = {at.location, static_cast<std::int64_t>(line.contentsEnd - caret)};
    return result;
}

std::optional<Insertion> typed(std::u16string_view text, TextRange at, char16_t unit) {
    if (unit == u'{') {
        return insertion(text, at);
    }
    if (at.length != 0 || at.location < 0 || at.location > std::ssize(text)) {
        return std::nullopt;
    }
    // Open parentheses and brackets do not stop pairing here, unlike in insertion(), so a "[" or a
    // quote typed inside "(" still gets its closer.
    const detail::BraceScanner state = scan(text, at.location);
    if (state.inComment() || state.escapePending()) {
        return std::nullopt;
    }
    const auto caret = static_cast<std::size_t>(at.location);
    const bool closerFollows = caret < text.size() && text[caret] == unit;
    switch (unit) {
    case u'"':
    case u'\'':
        // Inside a string the other kind of quote is plain text, and the same kind is typed over
        // only if it is the next unit.
        if (const auto quote = state.openQuote()) {
            if (*quote == unit && closerFollows) {
                return overtype(at.location);
            }
            return std::nullopt;
        }
        if (acceptsPairBefore(text, caret)) {
            return pairAt(at.location, unit, unit);
        }
        return std::nullopt;
    case u'(':
    case u'[':
        if (!state.openQuote() && acceptsPairBefore(text, caret)) {
            return pairAt(at.location, unit, unit == u'(' ? u')' : u']');
        }
        return std::nullopt;
    case u')':
    case u']':
        // Reads the nested openers rather than the depths: with "([" before the caret, a ")" typed
        // before ")" is not typed over, because "[" is innermost.
        if (!state.openQuote() && closerFollows && !state.openers().empty() &&
            state.openers().back() == (unit == u')' ? u'(' : u'[')) {
            return overtype(at.location);
        }
        return std::nullopt;
    case u'}':
        // The brace can close a block only if one is open and no parenthesis or bracket stands
        // open before the caret.
        if (state.openQuote() || state.openings.empty() || !state.openers().empty()) {
            return std::nullopt;
        }
        return typedOverBlockEnd(text, caret);
    default:
        return std::nullopt;
    }
}

} // namespace quarnet::CSSBraceEditing
