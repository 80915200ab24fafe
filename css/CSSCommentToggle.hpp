#pragma once

#include "css/TextRange.hpp"

#include <optional>
#include <string>
#include <string_view>

// Commenting code out and back in, as Ctrl+/ does in the editor. CSS has block comments only,
// and they do not nest: a comment put around text that holds comments writes their "/*" and
// "*/" as "/\*" and "*\/", and taking the comment away again writes them back, so a toggle
// twice gives the text it started from.
namespace quarnet::CSSCommentToggle {

struct Edit {
    // The range replaced and what replaces it.
    TextRange range;
    std::u16string text;
    // The selection afterwards, in the edited text.
    TextRange selection;
    bool operator==(const Edit&) const = default;
};

// With a selection: the lines it touches (a selection that ends at the start of a line leaves
// that line out). Their text, without the indentation before it and the blanks after it, is
// uncommented when it is one comment and commented otherwise, and stays selected.
//
// With a caret: a comment the caret is in, or that is all its line holds, is uncommented;
// otherwise the declaration the caret is in (or that ends on its line before it) is commented,
// and outside declarations the line's text. Comments and strings are told apart as the editor
// highlights them; line breaks are LF, CR LF or CR.
//
// None when there is nothing to comment: a blank line, an empty text.
[[nodiscard]] std::optional<Edit> toggle(std::u16string_view text, TextRange selection);

} // namespace quarnet::CSSCommentToggle
