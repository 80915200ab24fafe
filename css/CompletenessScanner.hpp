#pragma once

// The completeness check's walk over a text (internal to css/), one unit at a time so that it
// can stop at any position and go on from there: the inspector reads a whole text, the
// editor's incremental reading one top-level block at a time.
//
// A text is complete when every comment, string and escape is closed and every parenthesis,
// bracket and brace is closed by its own kind in the right order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnet::detail {

class CompletenessScanner {
public:
    // Walks `text` from `start`, where nothing is open.
    explicit CompletenessScanner(std::u16string_view text, std::size_t start = 0);

    // Takes in the units up to (not including) `limit`, at most to the end of the text.
    void advanceTo(std::size_t limit);

    // A closer met another kind of opener, or none: the text is not complete, whatever follows.
    [[nodiscard]] bool failed() const { return broken; }
    // Nothing is open where the walk stands (and nothing failed): the text so far is complete.
    [[nodiscard]] bool complete() const;
    // Outside comments, strings and escapes, with nothing open, or failed: a walk from here on
    // decides the rest as a fresh one would.
    [[nodiscard]] bool atRest() const;

private:
    enum class Mode : std::uint8_t { normal, escape, string, stringEscape, comment };

    std::u16string_view text;
    std::size_t index;
    Mode mode = Mode::normal;
    char16_t quote = 0;
    bool starSeen = false;
    bool broken = false;
    std::u16string openers;
};

} // namespace quarnet::detail
