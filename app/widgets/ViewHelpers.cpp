#include "app/widgets/ViewHelpers.hpp"

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/listitem.h>
#include <gtkmm/stringobject.h>
#include <utility>

namespace quarnet {

Gtk::Label& makeLabel(const std::string& text, LabelWeight weight) {
    auto& label = *Gtk::make_managed<Gtk::Label>(text);
    label.set_selectable(false);
    label.set_xalign(0);
    label.add_css_class("quarnet-label");
    if (weight == LabelWeight::bold) {
        label.add_css_class("quarnet-bold");
    }
    return label;
}

Gtk::Button& makeButton(const std::string& title, sigc::slot<void()> action) {
    auto& button = *Gtk::make_managed<Gtk::Button>(title);
    button.set_valign(Gtk::Align::CENTER);
    setAccessibleName(button, title);
    button.signal_clicked().connect(std::move(action));
    return button;
}

Gtk::Box& makeStack(Gtk::Orientation orientation, std::initializer_list<Gtk::Widget*> views) {
    auto& box = *Gtk::make_managed<Gtk::Box>(orientation, 8);
    for (Gtk::Widget* view : views) {
        if (orientation == Gtk::Orientation::VERTICAL) {
            view->set_halign(Gtk::Align::FILL);
        } else {
            view->set_valign(Gtk::Align::CENTER);
        }
        box.append(*view);
    }
    return box;
}

void pin(Gtk::Widget& view, int inset) {
    view.set_margin(inset);
    view.set_hexpand(true);
    view.set_vexpand(true);
}

void showStringItem(const Glib::RefPtr<Gtk::ListItem>& item) {
    auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
    auto text = std::dynamic_pointer_cast<Gtk::StringObject>(item->get_item());
    if (label && text) {
        label->set_text(text->get_string());
    }
}

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
}

} // namespace quarnet
