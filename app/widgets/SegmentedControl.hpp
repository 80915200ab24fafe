#pragma once

#include <gtkmm/box.h>
#include <sigc++/signal.h>
#include <string>
#include <vector>

namespace quarnet {

// Linked toggle buttons of which exactly one is active.
class SegmentedControl : public Gtk::Box {
public:
    explicit SegmentedControl(const std::vector<std::string>& titles);
    ~SegmentedControl() override;

    [[nodiscard]] int selectedSegment() const;
    // Program change: no signalChanged.
    void selectSegment(int segment);
    // Emitted when the user picks another segment.
    sigc::signal<void()>& signalChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
