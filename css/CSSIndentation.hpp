#pragma once

// How deep a new line starts when the user breaks a line: as deep as the line it breaks, one
// level deeper right after an opening brace, with the text's own indentation unit.

#include <string>
#include <string_view>

namespace quarnet::CSSIndentation {

// The text's own unit: the leading white space of its first indented line when that is a tab
// or spaces; two spaces when no line is indented.
[[nodiscard]] std::u16string unit(std::u16string_view text);

// The indentation of the line after a break, from the part of the broken line before it.
[[nodiscard]] std::u16string afterBreak(std::u16string_view lineBeforeBreak,
                                        std::u16string_view unit);

} // namespace quarnet::CSSIndentation
