#pragma once

#include "css/TextRange.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet::CSSBraceEditing {

// The first brace problem of a text, for the warning under the editor.
struct Issue {
    enum class Kind {
        // An opening brace that is never closed: the line of the innermost one.
        unclosed,
        // A closing brace without an opening one: the line of the first one.
        unexpectedClose,
    };
    Kind kind;
    std::int64_t line;
    bool operator==(const Issue&) const = default;
};

// None when the braces are sound. Braces in comments, strings, escapes, parentheses and
// brackets do not count; a string never runs past the end of its line.
[[nodiscard]] std::optional<Issue> issue(std::u16string_view text);

// How a "{" typed over `range` expands into a pair with an indented empty line between.
struct Insertion {
    std::u16string text;
    TextRange range;
    std::int64_t caret;
};

// None when the brace is to be typed alone: a selection is replaced, the caret is inside a
// comment, string, escape, parentheses or brackets, or text other than a lone "}" follows it.
[[nodiscard]] std::optional<Insertion> insertion(std::u16string_view text, TextRange at);

// How one typed character changes the text around the caret, for the characters that come in
// pairs. An answer with an empty text and range only moves the caret: the character typed
// over the closer that is already there.
// - "{" expands as insertion() says;
// - "(", "[", "\"" and "'" outside comments and strings get their closer, when the caret
//   stands before white space, a closer, ";", "," or the end of the text;
// - ")" or "]" typed right before the same closer that ends the innermost open pair, and a
//   quote typed right before the quote that ends the string the caret is in, type over it;
// - "}" typed where only blanks and line breaks stand before the brace that closes the block
//   the caret is in moves past that brace (the blanks that end the caret's line go).
// None when the character is to be typed alone: a selection is replaced, the caret is in a
// comment or after a backslash, or none of the above applies.
[[nodiscard]] std::optional<Insertion> typed(std::u16string_view text, TextRange at, char16_t unit);

} // namespace quarnet::CSSBraceEditing
