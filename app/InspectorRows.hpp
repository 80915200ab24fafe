#pragma once

#include <gdkmm/rgba.h>
#include <optional>

namespace Gtk {
class ColorButton;
class ComboBoxText;
class DropDown;
class Entry;
} // namespace Gtk

namespace quarnet {

// The controls of one inspector property, as its row holds them: always the field, the others
// by the property's kind.
struct InspectorRow {
    Gtk::Entry* field = nullptr;
    // Lengths: the unit of the field's number.
    Gtk::DropDown* unitPicker = nullptr;
    // Colours: the quick colours, and the well that shows the page's colour.
    Gtk::DropDown* colorPicker = nullptr;
    Gtk::ColorButton* well = nullptr;
    // Properties with keywords: the field sits in this box.
    Gtk::ComboBoxText* keywordField = nullptr;
};

// Shows the foreground colour (or "?" without one) in the "currentColor" item of a
// quick-colour menu, without choosing anything.
void setCurrentColorSwatch(Gtk::DropDown& menu, const std::optional<Gdk::RGBA>& foreground);

} // namespace quarnet
