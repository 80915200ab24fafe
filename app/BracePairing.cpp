#include "app/BracePairing.hpp"

#include "app/TextBufferPositions.hpp"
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

BracePairing::BracePairing(GtkTextView* view, Callbacks callbacks)
    : view(view), buffer(gtk_text_view_get_buffer(view)), context(inputMethodOf(view)),
      callbacks(std::move(callbacks)) {
    connections.push_back(
        connectSignal(buffer, "insert-text",
                      [this](GtkTextBuffer*, GtkTextIter* location, const char* text, int length) {
                          if (pairTypedBrace(location, text, length)) {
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

bool BracePairing::pairTypedBrace(GtkTextIter* location, const char* text, int length) {
    if (replacing || !inCommit || commitHadSelection || commitEndsComposition || committed != "{" ||
        std::string_view(text, length < 0 ? std::char_traits<char>::length(text) : length) != "{" ||
        !gtk_text_view_get_editable(view)) {
        return false;
    }
    const std::u16string current = toUtf16(bufferText(buffer));
    const std::int64_t caret = utf16OffsetOf(current, *location);
    const auto answer = CSSBraceEditing::insertion(current, TextRange{caret, 0});
    if (!answer) {
        return false;
    }
    // One pair per commit, and our own insertion below must pass untouched.
    committed.clear();
    replacing = true;
    GtkTextIter start = iterAtUtf16(buffer, current, answer->range.location);
    GtkTextIter end = iterAtUtf16(buffer, current, answer->range.end());
    gtk_text_buffer_delete(buffer, &start, &end);
    const std::string pair = toUtf8(answer->text);
    gtk_text_buffer_insert(buffer, &start, pair.data(), static_cast<int>(pair.size()));
    replacing = false;
    // The handler was given `location` to keep valid across the edit.
    *location = start;
    // The pair is ASCII (brace, blanks, line breaks), so from the start of the replaced
    // range on UTF-16 units and code points advance together.
    GtkTextIter caretIter;
    gtk_text_buffer_get_iter_at_offset(
        buffer, &caretIter,
        static_cast<int>(codePointOffset(current, answer->range.location) +
                         (answer->caret - answer->range.location)));
    gtk_text_buffer_place_cursor(buffer, &caretIter);
    return true;
}

} // namespace quarnet
