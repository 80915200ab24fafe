/*
 * Puts Ctrl+/ on the source view and turns it into a single text edit. The key callback calls
 * toggle, which has CSSCommentToggle work out the new text and selection from the editor's UTF-16
 * text, then applies both to the buffer.
 */
#include "app/CommentShortcut.hpp"

#include "app/CSSEditorView.hpp"
#include "css/CSSCommentToggle.hpp"
#include "css/Utf16.hpp"

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <string>

namespace quarnet {

namespace {

gboolean toggleFromShortcut(GtkWidget*, GVariant*, gpointer data) {
    static_cast<CommentShortcut*>(data)->toggle();
    // The key is the editor's either way: Ctrl+/ never selects all.
    return TRUE;
}

} // namespace

CommentShortcut::CommentShortcut(CSSEditorView& editor)
    : editor(editor), shortcuts(gtk_shortcut_controller_new()) {
    GtkWidget* view = GTK_WIDGET(editor.sourceView());
    // Capture runs before the text view's own key bindings, Ctrl+/ among them.
    gtk_event_controller_set_propagation_phase(shortcuts, GTK_PHASE_CAPTURE);
    gtk_shortcut_controller_add_shortcut(
        GTK_SHORTCUT_CONTROLLER(shortcuts),
        gtk_shortcut_new(gtk_keyval_trigger_new(GDK_KEY_slash, GDK_CONTROL_MASK),
                         gtk_callback_action_new(toggleFromShortcut, this, nullptr)));
    gtk_widget_add_controller(view, shortcuts);
}

CommentShortcut::~CommentShortcut() {
    gtk_widget_remove_controller(GTK_WIDGET(editor.sourceView()), shortcuts);
}

bool CommentShortcut::toggle() {
    // A read-only view is left alone, because the buffer calls below would change the text
    // regardless.
    if (!gtk_text_view_get_editable(GTK_TEXT_VIEW(editor.sourceView()))) {
        return false;
    }
    const auto edit = CSSCommentToggle::toggle(editor.text16(), editor.selection());
    if (!edit) {
        return false;
    }
    // Positions are UTF-16, but the buffer takes UTF-8 with its length in bytes.
    const std::string replacement = toUtf8(edit->text);
    const TextRange selection = edit->selection;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor.buffer());
    GtkTextIter start = editor.iterAt(edit->range.location);
    GtkTextIter end = editor.iterAt(edit->range.end());
    // Joins the deletion and the insertion into one undo step.
    gtk_text_buffer_begin_user_action(buffer);
    gtk_text_buffer_delete(buffer, &start, &end);
    // The deletion has reset start to where the text was, so it is still valid here.
    gtk_text_buffer_insert(buffer, &start, replacement.data(),
                           static_cast<int>(replacement.size()));
    gtk_text_buffer_end_user_action(buffer);
    // This selection refers to the edited text, so it is set last.
    editor.select(selection);
    return true;
}

} // namespace quarnet
