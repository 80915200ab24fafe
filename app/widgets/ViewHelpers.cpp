/*
 * Builds GTK widgets with shared defaults and names them for assistive technologies. The builders
 * return references to managed widgets: the container a widget is added to owns it, so a caller
 * must place the result in a parent. Button titles go through setAccessibleName, which also
 * descends into the inner buttons of composite controls. The bind helper fills rows whose child
 * label already exists.
 */
#include "app/widgets/ViewHelpers.hpp"

#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/infobar.h>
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
        // The view must be non-null and must not have a parent yet, since append makes the box its
        // parent.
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
    // Either cast gives null when the row has no child or holds another type; the label then keeps
    // its text.
    auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
    auto text = std::dynamic_pointer_cast<Gtk::StringObject>(item->get_item());
    if (label && text) {
        label->set_text(text->get_string());
    }
}

namespace {

// Pop-up menus, colour buttons and combo boxes take the focus on a button inside them,
// which assistive technologies would otherwise read by its type name.
void nameFocusableButtons(GtkWidget* widget, const std::string& name) {
    // A popover's buttons are choices of their own, so the walk stops here instead of giving them
    // all the control's name.
    if (GTK_IS_POPOVER(widget)) {
        return;
    }
    if (GTK_IS_BUTTON(widget) && gtk_widget_get_focusable(widget)) {
        // The -1 ends the variadic list of property and value pairs.
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       name.c_str(), -1);
    }
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child)) {
        nameFocusableButtons(child, name);
    }
}

} // namespace

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
    GtkWidget* control = widget.gobj();
    gtk_accessible_update_property(GTK_ACCESSIBLE(control), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   name.c_str(), -1);
    if (GTK_IS_DROP_DOWN(control) || GTK_IS_COLOR_BUTTON(control) || GTK_IS_COMBO_BOX(control)) {
        nameFocusableButtons(control, name);
    }
}

NoticeBar makeNoticeBar() {
    auto& bar = *Gtk::make_managed<Gtk::InfoBar>();
    bar.set_message_type(Gtk::MessageType::WARNING);
    bar.set_show_close_button(true);
    auto& text = *Gtk::make_managed<Gtk::Label>();
    text.set_wrap(true);
    text.set_xalign(0);
    text.set_hexpand(true);
    text.set_selectable(true);
    bar.add_child(text);
    bar.set_visible(false);
    // NoticeBar holds references and owns nothing, so it is valid only while the bar lives; the
    // label is the bar's child and goes with it.
    return {bar, text};
}

} // namespace quarnet
