/*
 * Walks a text as a state machine that tracks open braces, parentheses and brackets, the current
 * line, and whether the walk is inside a string, a comment or an escape. advanceTo() does the
 * walking and keeps its state in members, so a later call goes on where the last one stopped. Each
 * unit is read according to the current mode; countLine() keeps the line number that is stored for
 * an opening brace or a stray closing one. The const queries read that state without moving the
 * walk.
 */
#include "css/BraceScanner.hpp"

#include <algorithm>
#include <array>

namespace quarnet::detail {

namespace {

// Units the walk acts on outside strings and comments; line breaks are among them because
// lines are counted in every state.
constexpr std::array<bool, 128> scannerUnits = [] {
    // The table must hold each unit that the normal mode's switch handles, plus the line breaks: a
    // unit left out would be passed over by the fast loop and its case never reached.
    std::array<bool, 128> units{};
    for (const char16_t unit : std::u16string_view(u"\r\n\f\\\"'/()[]{}")) {
        units[unit] = true;
    }
    return units;
}();

} // namespace

BraceScanner::BraceScanner(std::u16string_view text, std::size_t start, std::int64_t line)
    : text(text), index(start), currentLine(line) {}

// CR and FF each start a line; LF does too, unless it completes a CR LF.
void BraceScanner::countLine(std::size_t at) {
    // In "a\r\nb" the CR at 1 raises the line and the LF at 2 does not. The look back uses the
    // whole text, so it also works for the first unit after a later start.
    const char16_t unit = text[at];
    if (unit == u'\r' || unit == u'\f' || (unit == u'\n' && (at == 0 || text[at - 1] != u'\r'))) {
        ++currentLine;
    }
}

// Only the innermost opener can be closed: after "([" a ")" leaves both in openPairs, although the
// parenthesis count drops to 0.
void BraceScanner::closePair(char16_t opener) {
    if (!openPairs.empty() && openPairs.back() == opener) {
        openPairs.pop_back();
    }
}

bool BraceScanner::atTopLevel() const {
    return mode == Mode::normal && openings.empty() && parenthesisDepth == 0 && bracketDepth == 0;
}

std::optional<char16_t> BraceScanner::openQuote() const {
    if (mode == Mode::string || mode == Mode::stringEscape) {
        return quote;
    }
    return std::nullopt;
}

bool BraceScanner::escapePending() const {
    return mode == Mode::escape || mode == Mode::stringEscape;
}

void BraceScanner::advanceTo(std::size_t limit) {
    // A limit at or before the current index leaves the walk as it is.
    const std::size_t end = std::min(limit, text.size());
    while (index < end) {
        const char16_t unit = text[index];
        switch (mode) {
        case Mode::normal:
            if (unit >= 128 || !scannerUnits[unit]) {
                // Most units mean nothing to the walk: they are passed in a tight loop.
                do {
                    ++index;
                } while (index < end && (text[index] >= 128 || !scannerUnits[text[index]]));
                continue;
            }
            // The index still points at the unit here, and the cases below store currentLine, so
            // line breaks have to be counted first.
            countLine(index);
            switch (unit) {
            case u'\\':
                mode = Mode::escape;
                break;
            case u'"':
            case u'\'':
                mode = Mode::string;
                quote = unit;
                break;
            case u'/':
                // The "*" of the opening "/*" cannot also close it.
                if (index + 1 < text.size() && text[index + 1] == u'*') {
                    mode = Mode::comment;
                    commentStart = index;
                }
                break;
            case u'(':
                ++parenthesisDepth;
                openPairs.push_back(unit);
                break;
            case u')':
                // Held at zero so that a stray ")" cannot cancel a later "(": ") (" ends at depth
                // 1, not 0.
                parenthesisDepth = std::max<std::int64_t>(parenthesisDepth - 1, 0);
                closePair(u'(');
                break;
            case u'[':
                // If brackets inside parentheses counted, "([)" would leave a bracket depth of 1
                // and the braces after it would be ignored.
                if (parenthesisDepth == 0) {
                    ++bracketDepth;
                }
                openPairs.push_back(unit);
                break;
            case u']':
                if (parenthesisDepth == 0) {
                    bracketDepth = std::max<std::int64_t>(bracketDepth - 1, 0);
                }
                closePair(u'[');
                break;
            case u'{':
                if (parenthesisDepth == 0 && bracketDepth == 0) {
                    openings.push_back(currentLine);
                }
                break;
            case u'}':
                if (parenthesisDepth == 0 && bracketDepth == 0) {
                    if (!openings.empty()) {
                        openings.pop_back();
                    } else if (!unexpected) {
                        // Only the first stray brace is kept; later ones do not overwrite its
                        // line.
                        unexpected = currentLine;
                    }
                }
                break;
            default:
                break;
            }
            break;
        case Mode::escape:
            // The unit after a backslash is taken whatever it is.
            countLine(index);
            mode = Mode::normal;
            break;
        case Mode::string:
            // A string ends at its quote or at the end of its line; nothing else in it counts.
            if (unit != quote && unit != u'\\' && unit != u'\n' && unit != u'\f' && unit != u'\r') {
                do {
                    ++index;
                } while (index < end && text[index] != quote && text[index] != u'\\' &&
                         text[index] != u'\n' && text[index] != u'\f' && text[index] != u'\r');
                continue;
            }
            countLine(index);
            mode = unit == u'\\' ? Mode::stringEscape : Mode::normal;
            break;
        case Mode::stringEscape:
            countLine(index);
            mode = Mode::string;
            break;
        case Mode::comment:
            if (unit != u'/' && unit != u'\n' && unit != u'\f' && unit != u'\r') {
                do {
                    ++index;
                } while (index < end && text[index] != u'/' && text[index] != u'\n' &&
                         text[index] != u'\f' && text[index] != u'\r');
                continue;
            }
            countLine(index);
            if (unit == u'/' && text[index - 1] == u'*' && index >= commentStart + 3) {
                mode = Mode::normal;
            }
            break;
        }
        // The fast loops have already moved the index to the next unit to examine, so they use
        // continue to bypass this step.
        ++index;
    }
}

} // namespace quarnet::detail
