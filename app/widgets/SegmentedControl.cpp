#include "app/widgets/SegmentedControl.hpp"

#include "app/widgets/ViewHelpers.hpp"

#include <gtkmm/togglebutton.h>

namespace quarnet {

struct SegmentedControl::Private {
    std::vector<Gtk::ToggleButton*> segments;
    sigc::signal<void()> changed;
    // Set while the program moves the selection, so only the user's choices are reported.
    bool selecting = false;
};

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 0), d(std::make_unique<Private>()) {
    add_css_class("linked");
    set_valign(Gtk::Align::CENTER);
    for (const std::string& title : titles) {
        auto& segment = *Gtk::make_managed<Gtk::ToggleButton>(title);
        setAccessibleName(segment, title);
        if (!d->segments.empty()) {
            segment.set_group(*d->segments.front());
        }
        // Both the button that turns off and the one that turns on report; only the latter
        // is a choice.
        segment.signal_toggled().connect([this, &segment] {
            if (segment.get_active() && !d->selecting) {
                d->changed.emit();
            }
        });
        append(segment);
        d->segments.push_back(&segment);
    }
    selectSegment(0);
}

SegmentedControl::~SegmentedControl() = default;

int SegmentedControl::selectedSegment() const {
    for (std::size_t index = 0; index < d->segments.size(); ++index) {
        if (d->segments[index]->get_active()) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

void SegmentedControl::selectSegment(int segment) {
    if (segment < 0 || static_cast<std::size_t>(segment) >= d->segments.size()) {
        return;
    }
    d->selecting = true;
    d->segments[static_cast<std::size_t>(segment)]->set_active(true);
    d->selecting = false;
}

sigc::signal<void()>& SegmentedControl::signalChanged() {
    return d->changed;
}

} // namespace quarnet
