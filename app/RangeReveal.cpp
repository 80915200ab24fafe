#include "app/RangeReveal.hpp"

#include <algorithm>

namespace quarnet {

namespace {

// Frames to wait for GTK's scroll before measuring, and to keep trying while the view has
// not been laid out that far.
constexpr int firstMeasuringFrame = 2;
constexpr int lastMeasuringFrame = 12;

} // namespace

RangeReveal::RangeReveal(GtkTextView* view) : view(view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter first;
    gtk_text_buffer_get_start_iter(buffer, &first);
    start = gtk_text_buffer_create_mark(buffer, nullptr, &first, TRUE);
    end = gtk_text_buffer_create_mark(buffer, nullptr, &first, FALSE);
}

RangeReveal::~RangeReveal() {
    if (tick != 0) {
        gtk_widget_remove_tick_callback(GTK_WIDGET(view), tick);
    }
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
    if (tick == 0) {
        tick = gtk_widget_add_tick_callback(GTK_WIDGET(view), &RangeReveal::onTick, this, nullptr);
    }
}

gboolean RangeReveal::onTick(GtkWidget*, GdkFrameClock*, gpointer self) {
    auto& reveal = *static_cast<RangeReveal*>(self);
    ++reveal.frames;
    if (reveal.frames < firstMeasuringFrame ||
        (!reveal.bringEndIntoSight() && reveal.frames < lastMeasuringFrame)) {
        return G_SOURCE_CONTINUE;
    }
    reveal.tick = 0;
    return G_SOURCE_REMOVE;
}

bool RangeReveal::bringEndIntoSight() {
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
    if (visible.height <= 0 || firstLine.y < visible.y ||
        firstLine.y + firstLine.height > visible.y + visible.height) {
        return false; // GTK has not scrolled there yet
    }
    const int bottom = lastLine.y + lastLine.height;
    if (bottom <= visible.y + visible.height) {
        return true;
    }
    // Up by what is out of sight below, but never past the first line.
    const int lift = std::min(bottom - (visible.y + visible.height), firstLine.y - visible.y);
    GtkAdjustment* vertical = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(view));
    if (vertical && lift > 0) {
        const double upper =
            gtk_adjustment_get_upper(vertical) - gtk_adjustment_get_page_size(vertical);
        gtk_adjustment_set_value(vertical,
                                 std::min(gtk_adjustment_get_value(vertical) + lift, upper));
    }
    return true;
}

} // namespace quarnet
