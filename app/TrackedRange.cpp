/*
 * Two marks in the buffer hold the range's place while other code edits the text; both text and
 * replace turn them into fresh iterators, since iterators do not survive an edit.
 */
#include "app/TrackedRange.hpp"

#include "platform/GUniquePtr.hpp"

#include <gtk/gtk.h>

namespace quarnet {

// The start mark moves behind text inserted at it, the end mark stays before it. For a range 5 to
// 9, three characters typed at 5 give 8 to 12; typed at 9 they leave it unchanged.
TrackedRange::TrackedRange(GtkTextBuffer* buffer, const GtkTextIter& from, const GtkTextIter& to)
    : textBuffer(GObjectPtr<GtkTextBuffer>::ref(buffer)),
      start(gtk_text_buffer_create_mark(buffer, nullptr, &from, FALSE)),
      end(gtk_text_buffer_create_mark(buffer, nullptr, &to, TRUE)) {}

// The buffer reference held by this object keeps the marks valid up to here.
TrackedRange::~TrackedRange() {
    gtk_text_buffer_delete_mark(textBuffer.get(), start);
    gtk_text_buffer_delete_mark(textBuffer.get(), end);
}

std::string TrackedRange::text() const {
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_mark(textBuffer.get(), &from, start);
    gtk_text_buffer_get_iter_at_mark(textBuffer.get(), &to, end);
    const GUniquePtr<char> slice(gtk_text_buffer_get_slice(textBuffer.get(), &from, &to, TRUE));
    return slice ? slice.get() : "";
}

void TrackedRange::replace(const std::string& text) {
    GtkTextIter from;
    GtkTextIter to;
    gtk_text_buffer_get_iter_at_mark(textBuffer.get(), &from, start);
    gtk_text_buffer_get_iter_at_mark(textBuffer.get(), &to, end);
    gtk_text_buffer_begin_user_action(textBuffer.get());
    gtk_text_buffer_delete(textBuffer.get(), &from, &to);
    // The deletion has reset the iterator to the place of the removed text, so it can be used for
    // the insertion.
    gtk_text_buffer_insert(textBuffer.get(), &from, text.data(), static_cast<int>(text.size()));
    gtk_text_buffer_end_user_action(textBuffer.get());
}

} // namespace quarnet
