#pragma once

// Menu buttons and their menus take the keyboard focus while they are open, so a command
// chosen from a menu would find a menu widget in focus. Each window remembers the widget
// that last had the focus outside the menus, which is the one the user was working in.

#include "platform/GObjectPtr.hpp"

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace quarnet {

// Starts remembering the window's focus; doing it again for the same window does nothing.
void rememberFocusOutsideMenus(GtkWindow* window);

// The window's focused widget, or while a menu holds the focus, the widget that had it
// before; empty when neither is in the window any more.
[[nodiscard]] GObjectPtr<GtkWidget> workingFocus(GtkWindow* window);

} // namespace quarnet
