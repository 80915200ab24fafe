#pragma once

#include "app/model/Utf16Mirror.hpp"

#include <cstdint>
#include <gtk/gtk.h>
#include <string>
#include <string_view>

namespace quarnet {

// GtkTextIter offsets count code points; Quarnet counts UTF-16 units. These convert at the
// buffer boundary against the buffer's current text: a mirror of it converts without
// walking the text, a plain copy of it by walking it.

// The whole text of the buffer as UTF-8.
[[nodiscard]] std::string bufferText(GtkTextBuffer* buffer);

// The iterator at a UTF-16 offset of `text`, the buffer's current text as UTF-16.
[[nodiscard]] GtkTextIter iterAtUtf16(GtkTextBuffer* buffer, std::u16string_view text,
                                      std::int64_t offset);

// The UTF-16 offset of an iterator, given the buffer's current text as UTF-16.
[[nodiscard]] std::int64_t utf16OffsetOf(std::u16string_view text, const GtkTextIter& iter);

// The same two against a mirror of the buffer's current text.
[[nodiscard]] GtkTextIter iterAtUtf16(GtkTextBuffer* buffer, const Utf16Mirror& text,
                                      std::int64_t offset);
[[nodiscard]] std::int64_t utf16OffsetOf(const Utf16Mirror& text, const GtkTextIter& iter);

// Text the buffer accepts: valid UTF-8 without NUL characters (GtkTextBuffer refuses both).
// Invalid sequences and NULs become U+FFFD; other text comes back unchanged.
[[nodiscard]] std::string bufferSafeText(std::string_view text);

} // namespace quarnet
