#pragma once

#include "app/CSSEditorView.hpp"

#include <gtk/gtk.h>

namespace quarnet::testing {

// What a key press delivers to a text view: its input method commits the typed text, and
// the view inserts it as one user action. GTK has no public way to synthesise key events,
// so the tests start from the commit.
inline void typeText(CSSEditorView& editor, const char* text) {
    g_signal_emit_by_name(editor.inputMethod(), "commit", text);
}

} // namespace quarnet::testing
