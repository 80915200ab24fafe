#pragma once

#include <gtk/gtk.h>

namespace quarnet {

// Brings a range of a text view into sight the way a located rule is shown: its first line
// in the upper third of the view and as much of the rest below it as the view holds (its
// first line at the top when the range is taller than the view).
//
// GTK scrolls once the lines around the target are laid out, in the next frame; the rest of
// the range is brought in a frame later, when its lines have their real heights.
class RangeReveal {
public:
    explicit RangeReveal(GtkTextView* view);
    ~RangeReveal();
    RangeReveal(const RangeReveal&) = delete;
    RangeReveal& operator=(const RangeReveal&) = delete;

    void reveal(const GtkTextIter& start, const GtkTextIter& end);

    // Where the first line of a revealed range goes, as a share of the view's height.
    static constexpr double upperThird = 0.25;

private:
    static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
    // True once the range is where it belongs.
    bool bringEndIntoSight();

    GtkTextView* view;
    GtkTextMark* start;
    GtkTextMark* end;
    guint tick = 0;
    int frames = 0;
};

} // namespace quarnet
