/*
 * Registers one style sheet for the whole display, so that widgets get their look by naming a
 * class; setupWindow does this before it builds the windows.
 */
#include "app/Styles.hpp"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace quarnet {

namespace {

// The error colour is a named colour taken from the theme, and the border follows the widget's
// text colour.
constexpr const char* styleSheet = R"css(
.quarnet-label { font-size: 12px; }
.quarnet-bold { font-weight: bold; }
.quarnet-small { font-size: 11px; }
.quarnet-tiny { font-size: 10px; }
.quarnet-mono { font-family: monospace; font-size: 11px; }
.quarnet-brace-warning { color: @error_color; font-size: 11px; font-weight: 500; }
.quarnet-match-table > row { padding: 2px 6px; }
.quarnet-narrow-popup { font-size: 11px; }
.quarnet-floating-search > revealer > box {
  border-radius: 0 0 8px 8px; border: 1px solid alpha(currentColor, 0.15); border-top: none;
  box-shadow: 0 2px 6px alpha(black, 0.15);
}
.quarnet-narrow-popup > button { padding-left: 6px; padding-right: 4px; }
)css";

} // namespace

void installApplicationStyles() {
    static bool installed = false;
    auto display = Gdk::Display::get_default();
    // Without a display the flag stays false, so a later call can still install the styles.
    if (installed || !display) {
        return;
    }
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(styleSheet);
    // The display keeps its own reference to the provider. At this priority the rules override the
    // theme's.
    Gtk::StyleContext::add_provider_for_display(display, provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    installed = true;
}

} // namespace quarnet
