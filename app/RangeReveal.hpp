#pragma once

#include <gtk/gtk.h>
#include <optional>

namespace quarnet {

// Brings a range of a text view into sight the way a located rule is shown: its first line
// in the upper third of the view and as much of the rest below it as the view holds (its
// first line at the top when the range is taller than the view).
//
// GTK scrolls once the lines around the target are laid out, in the next frame; the range is
// then put in place again while lines laid out since move it.
class RangeReveal {
public:
    explicit RangeReveal(GtkTextView* view);
    ~RangeReveal();
    RangeReveal(const RangeReveal&) = delete;
    RangeReveal& operator=(const RangeReveal&) = delete;

    void reveal(const GtkTextIter& start, const GtkTextIter& end);
    // Drops a reveal still placing its range: the view has been scrolled elsewhere on purpose
    // (a tab coming back to where it was left). A reveal waits for the view to be shown, so
    // without this it would take over when its tab is next shown.
    void cancel();

    // Where the first line of a revealed range goes, as a share of the view's height.
    static constexpr double upperThird = 0.25;

private:
    static gboolean onTick(GtkWidget* widget, GdkFrameClock* clock, gpointer self);
    // Scrolls the range where it belongs; true when it already was there.
    bool place();

    GtkTextView* view;
    GtkTextMark* start;
    GtkTextMark* end;
    guint tick = 0;
    int frames = 0;
    int stillFrames = 0;
    // The scroll position this reveal last set; another one means the user has scrolled.
    std::optional<double> placedAt;
};

} // namespace quarnet
