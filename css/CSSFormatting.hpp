#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet::CSSFormatting {

// A stretch of the original text that the formatted text holds unchanged.
struct KeptSpan {
    std::int64_t original = 0;
    std::int64_t formatted = 0;
    std::int64_t length = 0;
    bool operator==(const KeptSpan&) const = default;
};

struct Formatted {
    std::u16string text;
    // Ascending in both texts; everything between them is white space the formatter wrote.
    std::vector<KeptSpan> kept;

    // Where a position of the original text is in the formatted one: inside a kept stretch
    // exactly, in white space that was replaced at the start of what follows it.
    [[nodiscard]] std::int64_t formattedPosition(std::int64_t original) const;
};

// The text as readable CSS: one declaration per line, each rule and at-rule block on lines
// of its own, indented by nesting depth with the text's own indentation unit, comments where
// they stand. Only white space outside comments and strings changes (a space may follow a
// declaration's colon); every other unit is kept in order. Custom-property values and the
// blocks of unknown at-rules are kept as they are, white space included. A text the scan
// reads as unbalanced is formatted as far as its braces go, and nothing of it is dropped.
[[nodiscard]] Formatted format(std::u16string_view text);

// The text's unit of indentation: what its lines one block deep are indented with, two
// spaces when it has no such line.
[[nodiscard]] std::u16string indentationUnit(std::u16string_view text);

// Length in UTF-16 units of the text's longest line (CR, LF and CR LF end lines).
[[nodiscard]] std::int64_t longestLine(std::u16string_view text);

// Lines of the text longer than this make it hard to read and to lay out.
inline constexpr std::int64_t minifiedLineLength = 3000;

// A text written to be small rather than read: it has a line longer than
// minifiedLineLength that formatting breaks into many. A readable text with one long value
// (an embedded image, say) is not.
[[nodiscard]] bool looksMinified(std::u16string_view text);

} // namespace quarnet::CSSFormatting
