#pragma once

// The brace check's walk over a text (internal to css/), one unit at a time so that it can stop
// at any position and go on from there: the brace warning reads a whole text, brace pairing the
// text before the caret, and the editor's incremental reading one top-level block at a time.
//
// Braces count outside comments, strings, escapes, parentheses and brackets; a string ends at
// its quote or at the end of its line; parentheses and brackets never count below zero, and
// brackets count only outside parentheses.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet::detail {

class BraceScanner {
public:
    // Walks `text` from `start`, where the walk of the whole text would stand at the top level
    // outside everything, on line `line` (1-based).
    explicit BraceScanner(std::u16string_view text, std::size_t start = 0, std::int64_t line = 1);

    // Takes in the units up to (not including) `limit`, at most to the end of the text.
    void advanceTo(std::size_t limit);

    // Where the walk stands.
    [[nodiscard]] std::size_t position() const { return index; }
    [[nodiscard]] std::int64_t line() const { return currentLine; }
    // Outside comments, strings and escapes, with nothing open: a walk from here on goes as a
    // fresh one would.
    [[nodiscard]] bool atTopLevel() const;
    // Inside a string (its quote), a comment, or just after a backslash, when the text stops.
    [[nodiscard]] std::optional<char16_t> openQuote() const;
    [[nodiscard]] bool inComment() const { return mode == Mode::comment; }
    [[nodiscard]] bool escapePending() const;
    [[nodiscard]] std::int64_t parentheses() const { return parenthesisDepth; }
    [[nodiscard]] std::int64_t brackets() const { return bracketDepth; }
    // The "(" and "[" not yet closed, innermost last, however they nest: a closer that does
    // not match the innermost opener closes nothing.
    [[nodiscard]] const std::u16string& openers() const { return openPairs; }

    // Lines of the opening braces not yet closed, innermost last.
    std::vector<std::int64_t> openings;
    // The line of the first closing brace without an opening one since the walk started or
    // this was last reset.
    std::optional<std::int64_t> unexpected;

private:
    enum class Mode : std::uint8_t { normal, escape, string, stringEscape, comment };

    void countLine(std::size_t at);
    void closePair(char16_t opener);

    std::u16string_view text;
    std::size_t index;
    std::int64_t currentLine;
    Mode mode = Mode::normal;
    char16_t quote = 0;
    std::size_t commentStart = 0;
    std::int64_t parenthesisDepth = 0;
    std::int64_t bracketDepth = 0;
    std::u16string openPairs;
};

} // namespace quarnet::detail
