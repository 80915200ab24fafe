/*
 * Builds the GtkBuilder XML of the shortcuts window by appending strings, from the outer window
 * and section down to each group and shortcut. Titles and accelerators pass through `property`,
 * which escapes them.
 */
#include "app/model/ShortcutList.hpp"

#include "platform/GUniquePtr.hpp"

#include <glib.h>

namespace quarnet {

namespace {

std::string escaped(const std::string& text) {
    // GLib allocates the escaped copy; the pointer frees it after the return value has been built
    // from it. Accelerators need this, as their angle brackets would otherwise read as XML tags.
    GUniquePtr<char> markup(g_markup_escape_text(text.c_str(), -1));
    return markup.get();
}

// Only the value is escaped, so the name has to be a literal that is valid in an attribute.
std::string property(const char* name, const std::string& value) {
    return std::string("<property name=\"") + name + "\">" + escaped(value) + "</property>";
}

} // namespace

std::string shortcutsWindowDescription(const std::vector<ShortcutGroup>& groups) {
    std::string description = "<interface><object class=\"GtkShortcutsWindow\" id=\"shortcuts\">"
                              "<property name=\"modal\">true</property>"
                              "<child><object class=\"GtkShortcutsSection\">"
                              "<property name=\"section-name\">shortcuts</property>"
                              "<property name=\"max-height\">12</property>";
    for (const ShortcutGroup& group : groups) {
        if (group.shortcuts.empty()) {
            continue;
        }
        description +=
            "<child><object class=\"GtkShortcutsGroup\">" + property("title", group.title);
        for (const Shortcut& shortcut : group.shortcuts) {
            description += "<child><object class=\"GtkShortcutsShortcut\">" +
                           property("title", shortcut.title) +
                           property("accelerator", shortcut.accelerator) + "</object></child>";
        }
        description += "</object></child>";
    }
    // Closes the section, its child element and the window, in reverse order of the opening text
    // above.
    description += "</object></child></object></interface>";
    return description;
}

} // namespace quarnet
