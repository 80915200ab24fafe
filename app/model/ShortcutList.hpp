#pragma once

// The keyboard shortcuts window's contents: groups of titled shortcuts, turned into the
// GtkBuilder description GTK builds a GtkShortcutsWindow from.

#include <string>
#include <vector>

namespace quarnet {

struct Shortcut {
    std::string title;
    // GTK accelerator syntax; several separated by blanks ("<Control>g <Control>Return").
    std::string accelerator;
};

struct ShortcutGroup {
    std::string title;
    std::vector<Shortcut> shortcuts;
};

// One section holding the groups, the window's object id "shortcuts". Groups without
// shortcuts are left out; every text is escaped.
[[nodiscard]] std::string shortcutsWindowDescription(const std::vector<ShortcutGroup>& groups);

} // namespace quarnet
