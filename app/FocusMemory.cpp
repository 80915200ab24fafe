#include "app/FocusMemory.hpp"

#include "platform/SignalConnection.hpp"
#include "platform/WeakRef.hpp"

#include <gtk/gtk.h>
#include <memory>

namespace quarnet {

namespace {

constexpr char focusRecordKey[] = "quarnet-focus-outside-menus";

struct FocusRecord {
    WeakRef<GtkWidget> lastOutsideMenus;
};

// Menus open in popovers, so a focused popover is a menu or was opened from one; a menu
// button (the header bar's primary menu) takes the focus on its way to its menu.
[[nodiscard]] bool isInMenu(GtkWidget* widget) {
    for (; widget; widget = gtk_widget_get_parent(widget)) {
        if (GTK_IS_POPOVER_MENU_BAR(widget) || GTK_IS_POPOVER(widget) ||
            GTK_IS_MENU_BUTTON(widget)) {
            return true;
        }
    }
    return false;
}

[[nodiscard]] FocusRecord* focusRecord(GtkWindow* window) {
    return static_cast<FocusRecord*>(g_object_get_data(G_OBJECT(window), focusRecordKey));
}

} // namespace

void rememberFocusOutsideMenus(GtkWindow* window) {
    if (focusRecord(window)) {
        return;
    }
    auto owned = std::make_unique<FocusRecord>();
    FocusRecord* record = owned.get();
    record->lastOutsideMenus.reset(gtk_window_get_focus(window));
    // The window owns the record from here on.
    g_object_set_data_full(G_OBJECT(window), focusRecordKey, owned.release(),
                           [](gpointer data) { delete static_cast<FocusRecord*>(data); });
    // The record lives as long as the window, and so does the handler.
    connectSignal(window, "notify::focus-widget", [record](GtkWindow* changed, GParamSpec*) {
        // A focus that merely leaves (none) keeps the last widget too: closing a
        // menu may clear the focus before the chosen item's action runs.
        GtkWidget* focus = gtk_window_get_focus(changed);
        if (focus && !isInMenu(focus)) {
            record->lastOutsideMenus.reset(focus);
        }
    }).release();
}

GObjectPtr<GtkWidget> workingFocus(GtkWindow* window) {
    GtkWidget* focus = gtk_window_get_focus(window);
    if (focus && !isInMenu(focus)) {
        return GObjectPtr<GtkWidget>::ref(focus);
    }
    const FocusRecord* record = focusRecord(window);
    GObjectPtr<GtkWidget> remembered = record ? record->lastOutsideMenus.lock() : nullptr;
    if (!remembered || gtk_widget_get_root(remembered.get()) != GTK_ROOT(window)) {
        return nullptr;
    }
    return remembered;
}

} // namespace quarnet
