#pragma once

// Small builders for the windows' controls, so every label, button and row of the two
// windows looks and spaces the same way.

#include <glibmm/refptr.h>
#include <gtkmm/enums.h>
#include <initializer_list>
#include <sigc++/functors/slot.h>
#include <string>

namespace Gtk {
class Box;
class Button;
class InfoBar;
class Label;
class ListItem;
class Widget;
} // namespace Gtk

namespace quarnet {

enum class LabelWeight { regular, bold };

// A non-selectable 12 px label, bold when asked.
[[nodiscard]] Gtk::Label& makeLabel(const std::string& text,
                                    LabelWeight weight = LabelWeight::regular);

// A push button whose click runs the action; its accessible name is its title.
[[nodiscard]] Gtk::Button& makeButton(const std::string& title, sigc::slot<void()> action);

// A box of the views, spacing 8. Vertical boxes align their views on the leading edge,
// horizontal ones centre them vertically.
[[nodiscard]] Gtk::Box& makeStack(Gtk::Orientation orientation,
                                  std::initializer_list<Gtk::Widget*> views = {});

// A window's warning bar, hidden until there is something to say: its wrapping, selectable
// text and a close button.
struct NoticeBar {
    Gtk::InfoBar& bar;
    Gtk::Label& text;
};
[[nodiscard]] NoticeBar makeNoticeBar();

// Keeps the view `inset` pixels inside whatever box holds it.
void pin(Gtk::Widget& view, int inset = 0);

// A list factory's bind step for rows whose child is a label and whose item a string.
void showStringItem(const Glib::RefPtr<Gtk::ListItem>& item);

// The name assistive technologies read for the widget.
void setAccessibleName(Gtk::Widget& widget, const std::string& name);

} // namespace quarnet
