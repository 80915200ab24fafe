#pragma once

// Conversions at the boundaries of the CSS model: files are UTF-8, the model counts UTF-16
// units, GTK text iterators count code points.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// None on invalid UTF-8 (overlong forms, surrogates, values past U+10FFFF, stray or missing
// continuation bytes).
[[nodiscard]] std::optional<std::u16string> decodeUtf8(std::string_view utf8);
// Byte offset of the first invalid sequence, or none when the text is valid UTF-8.
[[nodiscard]] std::optional<std::size_t> invalidUtf8Offset(std::string_view utf8);
// Lenient: each maximal invalid subsequence becomes one U+FFFD.
[[nodiscard]] std::u16string toUtf16(std::string_view utf8);
// Lone surrogates become U+FFFD.
[[nodiscard]] std::string toUtf8(std::u16string_view utf16);

// Code points before a UTF-16 offset (clamped to the text); an offset inside a surrogate
// pair counts as the position before the pair.
[[nodiscard]] std::int64_t codePointOffset(std::u16string_view text, std::int64_t utf16Offset);
// UTF-16 offset of a code-point offset (clamped to the text).
[[nodiscard]] std::int64_t utf16Offset(std::u16string_view text, std::int64_t codePointOffset);

// UTF-16 length of UTF-8 text, decoded as toUtf16 does, without building the string.
[[nodiscard]] std::int64_t utf16Length(std::string_view utf8);
// UTF-16 offset of a byte offset (clamped); a byte offset inside a sequence counts as the
// position before it.
[[nodiscard]] std::int64_t utf16OffsetOfUtf8(std::string_view utf8, std::int64_t byteOffset);
// Byte offset of a UTF-16 offset (clamped); an offset inside a surrogate pair counts as the
// position before the pair.
[[nodiscard]] std::int64_t utf8OffsetOfUtf16(std::string_view utf8, std::int64_t utf16Offset);

} // namespace quarnet
