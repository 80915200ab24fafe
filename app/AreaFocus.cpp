// F6 between the areas of a window, as GNOME applications move between header bar, sidebar
// and content.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"

#include <algorithm>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

bool contains(Gtk::Widget* area, GtkWidget* widget) {
    return area && widget &&
           (widget == area->gobj() || gtk_widget_is_ancestor(widget, area->gobj()));
}

} // namespace

void AppDelegate::focusNextArea(Gtk::Window& target, Direction direction) {
    const std::vector<Gtk::Widget*>& areas =
        &target == window.get() ? editorViews.areas : previewViews.areas;
    if (areas.empty()) {
        return;
    }
    GtkWidget* focus = gtk_window_get_focus(target.gobj());
    const auto current = std::find_if(areas.begin(), areas.end(),
                                      [&](Gtk::Widget* area) { return contains(area, focus); });
    const std::size_t count = areas.size();
    std::size_t index =
        current == areas.end() ? count - 1 : static_cast<std::size_t>(current - areas.begin());
    // The next area that can take the focus; one without a focusable control is passed over.
    for (std::size_t tried = 0; tried < count; ++tried) {
        index = direction == Direction::forward ? (index + 1) % count : (index + count - 1) % count;
        Gtk::Widget* area = areas[index];
        if (!area || !area->is_visible()) {
            continue;
        }
        // The code and the page are what their areas are for.
        if (code && contains(area, GTK_WIDGET(code->widget().gobj()))) {
            code->grabFocus();
            return;
        }
        if (web && contains(area, GTK_WIDGET(web))) {
            gtk_widget_grab_focus(GTK_WIDGET(web));
            return;
        }
        if (gtk_widget_child_focus(area->gobj(), GTK_DIR_TAB_FORWARD)) {
            return;
        }
    }
}

} // namespace quarnet
