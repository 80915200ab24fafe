#pragma once

// GTK reports a control's program changes through the same signals as the user's
// (GtkDropDown's notify::selected, GtkEditable's changed, GtkCheckButton's toggled). The
// windows' handlers act only for the user; every program change of such a control goes
// through these functions, which the handlers recognise.

#include <cstddef>
#include <sigc++/functors/slot.h>
#include <string>

namespace Gtk {
class CheckButton;
class DropDown;
class Editable;
class Widget;
} // namespace Gtk

typedef struct _GObject GObject;

namespace quarnet {

class AppDelegate;

// Marks the widget as changed by the program for as long as it lives; marks nest.
class ProgramChange {
public:
    explicit ProgramChange(Gtk::Widget& widget);
    ~ProgramChange();
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

private:
    GObject* object;
};

void selectSilently(Gtk::DropDown& popup, std::size_t position);
void setTextSilently(Gtk::Editable& field, const std::string& text);
void setActiveSilently(Gtk::CheckButton& box, bool active);

// Whether the widget's signal comes from one of the functions above.
[[nodiscard]] bool isProgramChange(const Gtk::Widget& widget);

// Runs the action when the user, not the program, changes the pop-up's selection. A slot that
// tracks its owner (sigc::mem_fun, sigc::track_obj) does nothing once the owner is gone.
void connectUserSelection(Gtk::DropDown& popup, sigc::slot<void()> action);

// Marks the controller as filling its views itself for as long as it lives (its `updating`
// flag), so the views' own change handlers leave the editing state alone; scopes nest.
class UpdatingScope {
public:
    explicit UpdatingScope(AppDelegate& controller);
    ~UpdatingScope();
    UpdatingScope(const UpdatingScope&) = delete;
    UpdatingScope& operator=(const UpdatingScope&) = delete;

private:
    AppDelegate& controller;
    bool wasUpdating;
};

} // namespace quarnet
