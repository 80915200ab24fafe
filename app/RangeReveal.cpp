#include "app/RangeReveal.hpp"

#include <algorithm>
#include <cmath>

namespace quarnet {

namespace {

// GTK scrolls in the frame after the request; lines laid out later can still move the range
// (a line whose height was only estimated). The range is placed again each frame until it
// stays put for a few frames, for at most a fraction of a second.
constexpr int firstPlacingFrame = 2;
constexpr int settledFrames = 3;
constexpr int lastPlacingFrame = 30;

} // namespace

RangeReveal::RangeReveal(GtkTextView* view) : view(view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter first;
    gtk_text_buffer_get_start_iter(buffer, &first);
    start = gtk_text_buffer_create_mark(buffer, nullptr, &first, TRUE);
    end = gtk_text_buffer_create_mark(buffer, nullptr, &first, FALSE);
}

RangeReveal::~RangeReveal() {
    cancel();
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    gtk_text_buffer_delete_mark(buffer, start);
    gtk_text_buffer_delete_mark(buffer, end);
}

void RangeReveal::reveal(const GtkTextIter& from, const GtkTextIter& to) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    gtk_text_buffer_move_mark(buffer, start, &from);
    gtk_text_buffer_move_mark(buffer, end, &to);
    // Unlike scroll_to_iter this waits for the line heights it needs.
    gtk_text_view_scroll_to_mark(view, start, 0.0, TRUE, 0.0, upperThird);
    frames = 0;
    stillFrames = 0;
    placedAt.reset();
    if (tick == 0) {
        tick = gtk_widget_add_tick_callback(GTK_WIDGET(view), &RangeReveal::onTick, this, nullptr);
    }
}

void RangeReveal::cancel() {
    if (tick != 0) {
        gtk_widget_remove_tick_callback(GTK_WIDGET(view), tick);
        tick = 0;
    }
}

gboolean RangeReveal::onTick(GtkWidget*, GdkFrameClock*, gpointer self) {
    auto& reveal = *static_cast<RangeReveal*>(self);
    ++reveal.frames;
    if (reveal.frames >= firstPlacingFrame) {
        reveal.stillFrames = reveal.place() ? reveal.stillFrames + 1 : 0;
    }
    if (reveal.stillFrames < settledFrames && reveal.frames < lastPlacingFrame) {
        return G_SOURCE_CONTINUE;
    }
    reveal.tick = 0;
    return G_SOURCE_REMOVE;
}

bool RangeReveal::place() {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter first;
    GtkTextIter last;
    gtk_text_buffer_get_iter_at_mark(buffer, &first, start);
    gtk_text_buffer_get_iter_at_mark(buffer, &last, end);
    if (gtk_text_iter_compare(&last, &first) > 0) {
        gtk_text_iter_backward_char(&last); // the range's last character, not the one after
    }
    GdkRectangle visible;
    GdkRectangle firstLine;
    GdkRectangle lastLine;
    gtk_text_view_get_visible_rect(view, &visible);
    gtk_text_view_get_iter_location(view, &first, &firstLine);
    gtk_text_view_get_iter_location(view, &last, &lastLine);
    GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    if (!vertical || visible.height <= 0) {
        return true;
    }
    // The first line in the upper third; the end in sight as far as the first line stays.
    const int bottom = lastLine.y + lastLine.height;
    int top = firstLine.y - static_cast<int>(upperThird * (visible.height - firstLine.height));
    if (bottom - top > visible.height) {
        top = std::min(firstLine.y, bottom - visible.height);
    }
    const double lower = gtk_adjustment_get_lower(vertical);
    const double upper =
        gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical);
    const double current = gtk_adjustment_get_value(vertical);
    if (placedAt && std::abs(current - *placedAt) >= 1.0) {
        return true; // the user has scrolled since: the view is theirs
    }
    const double wanted = std::clamp(current + (top - visible.y), lower, std::max(lower, upper));
    if (std::abs(wanted - current) < 1.0) {
        return true;
    }
    gtk_adjustment_set_value(vertical, wanted);
    placedAt = gtk_adjustment_get_value(vertical);
    return false;
}

} // namespace quarnet
