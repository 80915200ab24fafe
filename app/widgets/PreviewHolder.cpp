#include "app/widgets/PreviewHolder.hpp"

#include <algorithm>
#include <gtk/gtk.h>
#include <optional>
#include <utility>

namespace quarnet {

PreviewHolder::PreviewHolder() : Glib::ObjectBase("QuarnetPreviewHolder") {
    set_hexpand(true);
    set_vexpand(true);
    set_overflow(Gtk::Overflow::HIDDEN);
    // GTK disposes a managed holder before gtkmm deletes it, and a widget must give up its
    // children by then.
    signal_destroy().connect([this] { removeView(); });
}

PreviewHolder::~PreviewHolder() {
    if (current) {
        removeView();
    }
}

void PreviewHolder::removeView() {
    fixedWidth.reset();
    if (current) {
        gtk_widget_unparent(std::exchange(current, nullptr));
    }
}

void PreviewHolder::show(GtkWidget* view, std::optional<int> newWidth) {
    if (view != current) {
        removeView();
        if (view) {
            // A view still shown elsewhere moves here; its owner's reference keeps it alive.
            if (gtk_widget_get_parent(view)) {
                gtk_widget_unparent(view);
            }
            gtk_widget_set_parent(view, gobj());
            current = view;
        }
    }
    setWidth(newWidth);
}

void PreviewHolder::setWidth(std::optional<int> newWidth) {
    fixedWidth = current ? newWidth : std::nullopt;
    queue_resize();
}

// The holder measures and places its view itself: GtkConstraintLayout's solver kept the
// minimum width a removed fixed-width constraint had given it, so after a preset wider than
// the visible area the holder never shrank back and automatic width kept scrolling.

Gtk::SizeRequestMode PreviewHolder::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void PreviewHolder::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                                  int& natural, int& minimumBaseline, int& naturalBaseline) const {
    minimum = 0;
    natural = 0;
    minimumBaseline = -1;
    naturalBaseline = -1;
    if (!current) {
        return;
    }
    if (orientation == Gtk::Orientation::HORIZONTAL) {
        // Asking for no more than the minimum lets the scroller give the holder exactly the
        // visible width whenever the view fits, and scroll only for a wider fixed width.
        if (fixedWidth) {
            minimum = *fixedWidth;
        } else {
            gtk_widget_measure(current, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, nullptr, nullptr,
                               nullptr);
        }
        natural = minimum;
        return;
    }
    gtk_widget_measure(current, GTK_ORIENTATION_VERTICAL, fixedWidth.value_or(forSize), &minimum,
                       &natural, nullptr, nullptr);
}

void PreviewHolder::size_allocate_vfunc(int holderWidth, int holderHeight, int /*baseline*/) {
    if (!current) {
        return;
    }
    const int viewWidth = fixedWidth ? std::min(*fixedWidth, holderWidth) : holderWidth;
    const GtkAllocation place{(holderWidth - viewWidth) / 2, 0, viewWidth, holderHeight};
    gtk_widget_size_allocate(current, &place, -1);
}

} // namespace quarnet
