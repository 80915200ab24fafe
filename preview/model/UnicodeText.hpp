#pragma once

// Small Unicode helpers over UTF-8 text shared by the model's text builders.

#include <cstddef>
#include <string>
#include <string_view>

namespace quarnet {

// Decodes the scalar at `index` and advances `index` past it. A byte that does not start
// a valid UTF-8 sequence decodes as U+FFFD and advances by one, so every input terminates.
[[nodiscard]] char32_t nextScalar(std::string_view text, std::size_t& index);

void appendScalar(std::string& out, char32_t scalar);

// White space and line breaks as the platform's character sets define them: the Unicode
// space separators, tab, line feed through carriage return, U+0085, U+2028 and U+2029.
[[nodiscard]] bool isWhiteSpaceOrNewline(char32_t scalar);

// White space, line breaks and the C0/C1 control characters.
[[nodiscard]] bool isSeparatorOrControl(char32_t scalar);

// `text` without white space and line breaks at either end.
[[nodiscard]] std::string_view trimWhiteSpace(std::string_view text);

[[nodiscard]] bool containsWhiteSpace(std::string_view text);

} // namespace quarnet
