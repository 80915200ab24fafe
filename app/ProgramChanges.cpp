/*
 * Tells the program's own control changes from the user's. A counter stored on the widget's
 * GObject is raised while a ProgramChange lives, and the silent setters hold one around the GTK
 * call. The change signal is emitted inside that call, so a handler asking isProgramChange finds a
 * count above zero. UpdatingScope marks the whole controller in a similar way.
 */
#include "app/ProgramChanges.hpp"

#include "app/App.hpp"

#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/editable.h>
#include <utility>

namespace quarnet {

namespace {

constexpr const char* programChangeKey = "quarnet-program-change";

// A widget that was never marked has no data, and the null reads as 0.
int depth(GObject* object) {
    return GPOINTER_TO_INT(g_object_get_data(object, programChangeKey));
}

} // namespace

ProgramChange::ProgramChange(Gtk::Widget& widget) : object(G_OBJECT(widget.gobj())) {
    g_object_set_data(object, programChangeKey, GINT_TO_POINTER(depth(object) + 1));
}

ProgramChange::~ProgramChange() {
    g_object_set_data(object, programChangeKey, GINT_TO_POINTER(depth(object) - 1));
}

void selectSilently(Gtk::DropDown& popup, std::size_t position) {
    ProgramChange change(popup);
    popup.set_selected(static_cast<guint>(position));
}

void setTextSilently(Gtk::Editable& field, const std::string& text) {
    auto* widget = dynamic_cast<Gtk::Widget*>(&field);
    if (!widget) {
        // Without a widget there is nothing to carry the mark, so handlers see an ordinary change.
        field.set_text(text);
        return;
    }
    ProgramChange change(*widget);
    field.set_text(text);
}

void setActiveSilently(Gtk::CheckButton& box, bool active) {
    ProgramChange change(box);
    box.set_active(active);
}

bool isProgramChange(const Gtk::Widget& widget) {
    return depth(G_OBJECT(const_cast<Gtk::Widget&>(widget).gobj())) > 0;
}

void connectUserSelection(Gtk::DropDown& popup, sigc::slot<void()> action) {
    // The handler lives on the pop-up's own signal, so the pop-up outlives every call.
    popup.property_selected().signal_changed().connect([&popup, action = std::move(action)] {
        if (!isProgramChange(popup)) {
            action();
        }
    });
}

// Remembers the previous flag, so an inner scope leaves it true and the outermost one puts false
// back.
UpdatingScope::UpdatingScope(AppDelegate& controller)
    : controller(controller), wasUpdating(std::exchange(controller.updating, true)) {}

UpdatingScope::~UpdatingScope() {
    controller.updating = wasUpdating;
}

} // namespace quarnet
