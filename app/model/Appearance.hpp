#pragma once

#include <string_view>

namespace quarnet {

// Whether a GTK theme name (the gtk-theme-name setting, or GTK_THEME as "Name:variant") asks
// for a dark variant: "Adwaita:dark", "Adwaita-dark", "HighContrastInverse" does not count.
[[nodiscard]] bool themeNameIsDark(std::string_view theme);

} // namespace quarnet
