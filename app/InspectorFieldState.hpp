#pragma once

// What the inspector needs to know about a text field the user may be typing in. GTK has no
// field editor: the entry's inner GtkText holds the focus while the user edits, and an input
// method's composition shows only as that GtkText's preedit text.

#include <functional>

namespace Gtk {
class Entry;
}

namespace quarnet {

// The field's text delegate (or the entry itself) is the focus widget of its window.
[[nodiscard]] bool isBeingEdited(const Gtk::Entry& field);

// An input method is composing in the field: its preedit text is not empty.
[[nodiscard]] bool isComposing(const Gtk::Entry& field);

// Starts following the field's composition; `compositionEnded` runs each time one ends
// (committed or cancelled). Watching a field a second time does nothing.
void watchComposition(Gtk::Entry& field, std::function<void()> compositionEnded);

} // namespace quarnet
