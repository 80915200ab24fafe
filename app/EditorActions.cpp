/*
 * Installs an action group on the editor's source view that forwards activations to the editor's
 * comment shortcut and colour swatches. The constructor inserts the group and the destructor
 * removes it; in between, the actions carry a raw pointer to the editor, so the editor must
 * outlive this object.
 */
#include "app/EditorActions.hpp"

#include "app/CSSEditorView.hpp"
#include "app/ColorSwatchGutter.hpp"
#include "app/CommentShortcut.hpp"
#include "platform/GObjectPtr.hpp"

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>

namespace quarnet {

namespace {

// Joined with an entry's name by a dot, this must match the header's constants: "editor" and
// "toggle-comment" give "editor.toggle-comment".
constexpr const char* groupName = "editor";

void toggleComment(GSimpleAction*, GVariant*, gpointer editor) {
    static_cast<CSSEditorView*>(editor)->commentShortcut().toggle();
}

void chooseColor(GSimpleAction*, GVariant*, gpointer editor) {
    auto* view = static_cast<CSSEditorView*>(editor);
    if (!view->swatches().pickAtCaret()) {
        gtk_widget_error_bell(GTK_WIDGET(view->sourceView()));
    }
}

} // namespace

EditorActions::EditorActions(CSSEditorView& editor) : editor(editor) {
    const GActionEntry entries[] = {
        {"toggle-comment", toggleComment, nullptr, nullptr, nullptr, {}},
        {"choose-color", chooseColor, nullptr, nullptr, nullptr, {}},
    };
    const auto group = GObjectPtr<GSimpleActionGroup>::adopt(g_simple_action_group_new());
    g_action_map_add_action_entries(G_ACTION_MAP(group.get()), entries, G_N_ELEMENTS(entries),
                                    &editor);
    GtkWidget* view = GTK_WIDGET(editor.sourceView());
    // The view keeps its own reference to the group, so the local one can end here.
    gtk_widget_insert_action_group(view, groupName, G_ACTION_GROUP(group.get()));
}

EditorActions::~EditorActions() {
    gtk_widget_insert_action_group(GTK_WIDGET(editor.sourceView()), groupName, nullptr);
}

} // namespace quarnet
