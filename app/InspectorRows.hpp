#pragma once

#include <gdkmm/rgba.h>
#include <optional>

namespace Gtk {
class DropDown;
}

namespace quarnet {

// Shows the foreground colour (or "?" without one) in the "currentColor" item of a
// quick-colour menu, without choosing anything.
void setCurrentColorSwatch(Gtk::DropDown& menu, const std::optional<Gdk::RGBA>& foreground);

} // namespace quarnet
