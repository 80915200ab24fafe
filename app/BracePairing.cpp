#include "app/BracePairing.hpp"

#include "app/CSSEditorView.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/Utf16.hpp"
#include "platform/GObjectPtr.hpp"

#include <gtk/gtk.h>
#include <string_view>
#include <utility>

namespace quarnet {

namespace {

constexpr const char* pairingKey = "quarnet-brace-pairing";

// GtkTextView keeps its input method on its key controller.
GtkIMContext* inputMethodOf(GtkTextView* view) {
    const auto controllers =
        GObjectPtr<GListModel>::adopt(gtk_widget_observe_controllers(GTK_WIDGET(view)));
    const guint count = g_list_model_get_n_items(controllers.get());
    for (guint index = 0; index < count; ++index) {
        const auto controller =
            GObjectPtr<GObject>::adopt(G_OBJECT(g_list_model_get_item(controllers.get(), index)));
        if (GTK_IS_EVENT_CONTROLLER_KEY(controller.get())) {
            if (GtkIMContext* context = gtk_event_controller_key_get_im_context(
                    GTK_EVENT_CONTROLLER_KEY(controller.get()))) {
                return context;
            }
        }
    }
    return nullptr;
}

} // namespace

// Emission hooks see every commit of every input method before any handler runs; the
// pairing of the emitting context, if any, hangs on it as object data.
struct CommitHook {
    static gboolean run(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
        if (count < 2 || !G_VALUE_HOLDS_OBJECT(&values[0])) {
            return TRUE;
        }
        auto* pairing = static_cast<BracePairing*>(
            g_object_get_data(G_OBJECT(g_value_get_object(&values[0])), pairingKey));
        if (pairing) {
            pairing->commitStarting(g_value_get_string(&values[1]));
        }
        return TRUE; // stay installed
    }

    static void installOnce() {
        static const bool installed = [] {
            const guint signal = g_signal_lookup("commit", GTK_TYPE_IM_CONTEXT);
            g_signal_add_emission_hook(signal, 0, &CommitHook::run, nullptr, nullptr);
            return true;
        }();
        static_cast<void>(installed);
    }
};

BracePairing::BracePairing(CSSEditorView& editor, Callbacks callbacks)
    : editor(editor), view(GTK_TEXT_VIEW(editor.sourceView())),
      buffer(gtk_text_view_get_buffer(view)), context(inputMethodOf(view)),
      callbacks(std::move(callbacks)) {
    connections.push_back(
        connectSignal(buffer, "insert-text",
                      [this](GtkTextBuffer*, GtkTextIter* location, const char* text, int length) {
                          if (pairTyped(location, text, length)) {
                              g_signal_stop_emission_by_name(buffer, "insert-text");
                          }
                      }));

    // A key press starts afresh: a composition that was cancelled (preedit-end without a
    // commit) must not keep the next typed brace from pairing.
    GtkEventController* keys = gtk_event_controller_key_new();
    gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
    connections.push_back(connectSignal(
        keys, "key-pressed", [this](GtkEventControllerKey*, guint, guint, GdkModifierType) {
            compositionEnding = false;
            return false; // never claims the key
        }));
    gtk_widget_add_controller(GTK_WIDGET(view), keys);

    if (!context) {
        return;
    }
    CommitHook::installOnce();
    g_object_set_data(G_OBJECT(context), pairingKey, this);
    connections.push_back(connectSignal(
        context, "commit", [this](GtkIMContext*, const char*) { commitFinished(); },
        SignalTiming::after));
    connections.push_back(
        connectSignal(context, "preedit-start", [this](GtkIMContext*) { composing = true; }));
    connections.push_back(connectSignal(context, "preedit-end", [this](GtkIMContext*) {
        composing = false;
        compositionEnding = true;
    }));
}

BracePairing::~BracePairing() {
    if (context) {
        g_object_set_data(G_OBJECT(context), pairingKey, nullptr);
    }
}

void BracePairing::commitStarting(const char* text) {
    commitHadSelection = gtk_text_buffer_get_selection_bounds(buffer, nullptr, nullptr);
    commitEndsComposition = composing || compositionEnding;
    committed = text ? text : "";
    if (!inCommit) {
        inCommit = true;
        if (callbacks.commitBegan) {
            callbacks.commitBegan();
        }
    }
}

void BracePairing::commitFinished() {
    compositionEnding = false;
    committed.clear();
    if (std::exchange(inCommit, false) && callbacks.commitEnded) {
        callbacks.commitEnded();
    }
}

bool BracePairing::pairTyped(GtkTextIter* location, const char* text, int length) {
    const std::string_view inserted(text,
                                    length < 0 ? std::char_traits<char>::length(text) : length);
    // Most typed characters come in no pair; they pass without a look at the text.
    constexpr std::string_view paired = "{}([)]\"'";
    if (replacing || !inCommit || commitHadSelection || commitEndsComposition ||
        committed.size() != 1 || paired.find(committed[0]) == std::string_view::npos ||
        inserted != committed || !gtk_text_view_get_editable(view)) {
        return false;
    }
    // The buffer has not changed yet: the editor's text is the one typed into.
    const std::u16string& current = editor.text16();
    const std::int64_t caret = editor.positionOf(*location);
    const auto answer =
        CSSBraceEditing::typed(current, TextRange{caret, 0}, static_cast<char16_t>(inserted[0]));
    if (!answer) {
        return false;
    }
    // One answer per commit, and our own insertion below must pass untouched.
    committed.clear();
    const std::int64_t caretAfter = answer->caret;
    if (answer->text.empty() && answer->range.length == 0) {
        // Typed over the closer that is there: the caret moves past it, the text stays.
        const GtkTextIter after = editor.iterAt(caretAfter);
        gtk_text_buffer_place_cursor(buffer, &after);
        return true;
    }
    const std::string replacement = toUtf8(answer->text);
    replacing = true;
    GtkTextIter start = editor.iterAt(answer->range.location);
    GtkTextIter end = editor.iterAt(answer->range.end());
    gtk_text_buffer_delete(buffer, &start, &end);
    gtk_text_buffer_insert(buffer, &start, replacement.data(),
                           static_cast<int>(replacement.size()));
    replacing = false;
    // The handler was given `location` to keep valid across the edit.
    *location = start;
    const GtkTextIter caretIter = editor.iterAt(caretAfter);
    gtk_text_buffer_place_cursor(buffer, &caretIter);
    return true;
}

} // namespace quarnet
