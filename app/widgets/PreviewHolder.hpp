#pragma once

#include <gtkmm/widget.h>
#include <optional>

typedef struct _GtkWidget GtkWidget;

namespace quarnet {

// The preview pane's web-view holder, the child of its horizontally scrolling view. The
// active web view fills the holder's height, is centred in it and is never wider than it;
// its width is either the holder's own (the visible area) or a fixed preset, and a preset
// wider than the visible area makes the holder wider, so the pane scrolls.
class PreviewHolder : public Gtk::Widget {
public:
    PreviewHolder();
    ~PreviewHolder() override;

    // Puts the view in place of the current one (which is removed, not destroyed; its owner
    // keeps it) and gives it the width.
    void show(GtkWidget* view, std::optional<int> width);
    // The current view's width: none = as wide as the holder, otherwise that many pixels.
    // Without a view there is no width to keep.
    void setWidth(std::optional<int> width);

    [[nodiscard]] GtkWidget* view() const { return current; }
    [[nodiscard]] std::optional<int> viewWidth() const { return fixedWidth; }

protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int holderWidth, int holderHeight, int baseline) override;

private:
    void removeView();

    GtkWidget* current = nullptr;
    // The view's fixed width; none when it takes the holder's.
    std::optional<int> fixedWidth;
};

} // namespace quarnet
