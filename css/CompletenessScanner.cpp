/*
 * Walks CSS text with a small state machine and a stack of open delimiters to tell whether
 * everything opened is closed in order. advanceTo() does the work; position, mode, quote, star
 * flag and stack persist between calls, so a limit may fall inside a string, escape or comment.
 * complete() and atRest() only read that state. A mismatched closer ends the walk for good.
 */
#include "css/CompletenessScanner.hpp"

#include "css/DelimiterScanner.hpp"

#include <algorithm>

namespace quarnet::detail {

namespace {

// Units that mean something to the walk; everything else is skipped at the cost of one table
// lookup.
constexpr AsciiClasses meaningful = delimiterClasses(u"(){}");

} // namespace

// The scanner keeps a view, so the characters must outlive it.
CompletenessScanner::CompletenessScanner(std::u16string_view text, std::size_t start)
    : text(text), index(start) {}

bool CompletenessScanner::complete() const {
    // The failure flag needs its own test: a lone ")" fails with the mode normal and the stack
    // empty.
    return !broken && mode == Mode::normal && openers.empty();
}

bool CompletenessScanner::atRest() const {
    return broken || (mode == Mode::normal && openers.empty());
}

void CompletenessScanner::advanceTo(std::size_t limit) {
    const std::size_t end = std::min(limit, text.size());
    if (broken) {
        index = std::max(index, end);
        return;
    }
    while (index < end) {
        const char16_t unit = text[index];
        switch (mode) {
        case Mode::normal:
            if (unit >= 128 || meaningful[unit] == ordinaryUnit) {
                // Most units mean nothing to the walk: they are passed in a tight loop.
                do {
                    ++index;
                } while (index < end &&
                         (text[index] >= 128 || meaningful[text[index]] == ordinaryUnit));
                continue;
            }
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
                if (index + 1 < text.size() && text[index + 1] == u'*') {
                    // The comment's body starts after the "*": "/*/" does not close it.
                    mode = Mode::comment;
                    starSeen = false;
                    ++index;
                }
                break;
            case u'(':
            case u'[':
            case u'{':
                openers.push_back(unit);
                break;
            case u')':
            case u']':
            case u'}': {
                const char16_t opener = unit == u')' ? u'(' : unit == u']' ? u'[' : u'{';
                // In "([)]" the ")" finds "[" on top and fails, though the counts balance.
                if (openers.empty() || openers.back() != opener) {
                    broken = true;
                    index = end;
                    return;
                }
                openers.pop_back();
                break;
            }
            default:
                break;
            }
            break;
        case Mode::escape:
            mode = Mode::normal;
            break;
        case Mode::string:
            if (unit == u'\\') {
                mode = Mode::stringEscape;
            } else if (unit == quote) {
                mode = Mode::normal;
            } else {
                do {
                    ++index;
                } while (index < end && text[index] != quote && text[index] != u'\\');
                // The loop may have stopped on the quote or a backslash, which the switch must
                // still see; the shared increment below would skip it.
                continue;
            }
            break;
        case Mode::comment:
            // The close is the first "*/" of the comment's body.
            if (starSeen && unit == u'/') {
                mode = Mode::normal;
                break;
            }
            while (index + 1 < end && text[index] != u'*') {
                ++index;
            }
            // Kept across calls, so a "*" and "/" on either side of a limit still close the
            // comment.
            starSeen = text[index] == u'*';
            break;
        case Mode::stringEscape:
            mode = Mode::string;
            break;
        }
        ++index;
    }
}

} // namespace quarnet::detail
