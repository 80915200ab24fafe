#pragma once

#include <gtkmm/constraint.h>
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
    // keeps it) and gives it the width; answers the new width constraint.
    Glib::RefPtr<Gtk::Constraint> show(GtkWidget* view, std::optional<int> width);
    // Replaces the current view's width constraint: none = as wide as the holder, otherwise
    // that many pixels. Answers the new constraint (null without a view).
    Glib::RefPtr<Gtk::Constraint> setWidth(std::optional<int> width);

    [[nodiscard]] GtkWidget* view() const { return current; }
    // The constraints in force, for checks.
    [[nodiscard]] std::size_t constraintCount() const;

private:
    void removeView();

    GtkWidget* current = nullptr;
    std::vector<Glib::RefPtr<Gtk::Constraint>> placement;
    Glib::RefPtr<Gtk::Constraint> width;
};

} // namespace quarnet
