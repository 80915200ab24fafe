/*
 * Carries text and positions across the GtkTextBuffer boundary. A UTF-16 offset going in becomes a
 * code-point offset, from which GTK makes the iterator; an iterator coming out gives its
 * code-point offset, which is turned back into UTF-16. The answers hold only while the text or
 * mirror passed in matches the buffer.
 */
#include "app/TextBufferPositions.hpp"

#include "css/Utf16.hpp"
#include "platform/GUniquePtr.hpp"

#include <algorithm>

namespace quarnet {

std::string bufferText(GtkTextBuffer* buffer) {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE keeps text hidden by invisible tags, which iterator offsets count too.
    const GUniquePtr<char> text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return text ? std::string(text.get()) : std::string();
}

GtkTextIter iterAtUtf16(GtkTextBuffer* buffer, std::u16string_view text, std::int64_t offset) {
    const auto clamped =
        std::clamp<std::int64_t>(offset, 0, static_cast<std::int64_t>(text.size()));
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(buffer, &iter,
                                       static_cast<int>(codePointOffset(text, clamped)));
    return iter;
}

std::int64_t utf16OffsetOf(std::u16string_view text, const GtkTextIter& iter) {
    return utf16Offset(text, gtk_text_iter_get_offset(&iter));
}

GtkTextIter iterAtUtf16(GtkTextBuffer* buffer, const Utf16Mirror& text, std::int64_t offset) {
    GtkTextIter iter;
    gtk_text_buffer_get_iter_at_offset(buffer, &iter,
                                       static_cast<int>(text.codePointOffset(offset)));
    return iter;
}

std::int64_t utf16OffsetOf(const Utf16Mirror& text, const GtkTextIter& iter) {
    return text.utf16Offset(gtk_text_iter_get_offset(&iter));
}

std::string bufferSafeText(std::string_view text) {
    const auto size = static_cast<gssize>(text.size());
    // With an explicit length an embedded NUL fails the check as well, so it reaches the
    // replacement below.
    if (g_utf8_validate_len(text.data(), text.size(), nullptr)) {
        return std::string(text);
    }
    const GUniquePtr<char> valid(g_utf8_make_valid(text.data(), size));
    return std::string(valid.get());
}

} // namespace quarnet
