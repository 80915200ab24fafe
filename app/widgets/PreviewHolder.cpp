#include "app/widgets/PreviewHolder.hpp"

#include <gtk/gtk.h>
#include <gtkmm/constraintlayout.h>
#include <utility>

namespace quarnet {

namespace {

Glib::RefPtr<Gtk::Constraint> constraint(GtkWidget* view, GtkConstraintAttribute attribute,
                                         GtkConstraintRelation relation) {
    // A null source is the holder itself.
    return Glib::wrap(gtk_constraint_new(GTK_CONSTRAINT_TARGET(view), attribute, relation, nullptr,
                                         attribute, 1.0, 0.0, GTK_CONSTRAINT_STRENGTH_REQUIRED));
}

Glib::RefPtr<Gtk::Constraint> fixedWidth(GtkWidget* view, int width) {
    return Glib::wrap(gtk_constraint_new_constant(
        GTK_CONSTRAINT_TARGET(view), GTK_CONSTRAINT_ATTRIBUTE_WIDTH, GTK_CONSTRAINT_RELATION_EQ,
        width, GTK_CONSTRAINT_STRENGTH_REQUIRED));
}

} // namespace

PreviewHolder::PreviewHolder() : Glib::ObjectBase("QuarnetPreviewHolder") {
    set_layout_manager(Gtk::ConstraintLayout::create());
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

std::size_t PreviewHolder::constraintCount() const {
    return placement.size() + (width ? 1 : 0);
}

void PreviewHolder::removeView() {
    auto layout = std::dynamic_pointer_cast<Gtk::ConstraintLayout>(get_layout_manager());
    if (layout) {
        layout->remove_all_constraints();
    }
    placement.clear();
    width.reset();
    if (current) {
        gtk_widget_unparent(std::exchange(current, nullptr));
    }
}

Glib::RefPtr<Gtk::Constraint> PreviewHolder::show(GtkWidget* view, std::optional<int> newWidth) {
    if (view != current) {
        removeView();
        if (view) {
            // A view still shown elsewhere moves here; its owner's reference keeps it alive.
            if (gtk_widget_get_parent(view)) {
                gtk_widget_unparent(view);
            }
            gtk_widget_set_parent(view, gobj());
            current = view;
            auto layout = std::dynamic_pointer_cast<Gtk::ConstraintLayout>(get_layout_manager());
            placement = {
                constraint(view, GTK_CONSTRAINT_ATTRIBUTE_TOP, GTK_CONSTRAINT_RELATION_EQ),
                constraint(view, GTK_CONSTRAINT_ATTRIBUTE_BOTTOM, GTK_CONSTRAINT_RELATION_EQ),
                constraint(view, GTK_CONSTRAINT_ATTRIBUTE_CENTER_X, GTK_CONSTRAINT_RELATION_EQ),
                constraint(view, GTK_CONSTRAINT_ATTRIBUTE_WIDTH, GTK_CONSTRAINT_RELATION_LE),
            };
            for (const auto& each : placement) {
                layout->add_constraint(each);
            }
        }
    }
    return setWidth(newWidth);
}

Glib::RefPtr<Gtk::Constraint> PreviewHolder::setWidth(std::optional<int> newWidth) {
    auto layout = std::dynamic_pointer_cast<Gtk::ConstraintLayout>(get_layout_manager());
    if (width) {
        layout->remove_constraint(width);
        width.reset();
    }
    if (!current) {
        return {};
    }
    width = newWidth
                ? fixedWidth(current, *newWidth)
                : constraint(current, GTK_CONSTRAINT_ATTRIBUTE_WIDTH, GTK_CONSTRAINT_RELATION_EQ);
    layout->add_constraint(width);
    return width;
}

} // namespace quarnet
