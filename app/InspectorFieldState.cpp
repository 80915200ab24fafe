#include "app/InspectorFieldState.hpp"

#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <memory>
#include <utility>

namespace quarnet {

namespace {

constexpr const char* compositionKey = "quarnet-composition";

struct Composition {
    std::function<void()> ended;
    bool composing = false;
};

GtkWidget* textDelegate(const Gtk::Entry& field) {
    auto* editable = GTK_EDITABLE(const_cast<GtkEntry*>(field.gobj()));
    GtkEditable* delegate = gtk_editable_get_delegate(editable);
    return delegate ? GTK_WIDGET(delegate) : nullptr;
}

void preeditChanged(GtkText*, const char* preedit, gpointer data) {
    auto& composition = *static_cast<Composition*>(data);
    const bool wasComposing = std::exchange(composition.composing, preedit && *preedit);
    if (wasComposing && !composition.composing && composition.ended) {
        composition.ended();
    }
}

void freeComposition(gpointer data, GClosure*) {
    std::unique_ptr<Composition>(static_cast<Composition*>(data));
}

} // namespace

bool isBeingEdited(const Gtk::Entry& field) {
    auto* entry = GTK_WIDGET(const_cast<GtkEntry*>(field.gobj()));
    GtkRoot* root = gtk_widget_get_root(entry);
    GtkWidget* focus = root ? gtk_root_get_focus(root) : nullptr;
    // The window's focus widget, not has-focus: that one is also false while the window is
    // not the active one, and the user is still editing then.
    return focus && (focus == entry || gtk_widget_is_ancestor(focus, entry));
}

bool isComposing(const Gtk::Entry& field) {
    GtkWidget* text = textDelegate(field);
    const auto* composition =
        text ? static_cast<const Composition*>(g_object_get_data(G_OBJECT(text), compositionKey))
             : nullptr;
    return composition && composition->composing;
}

void watchComposition(Gtk::Entry& field, std::function<void()> compositionEnded) {
    GtkWidget* text = textDelegate(field);
    if (!text || g_object_get_data(G_OBJECT(text), compositionKey)) {
        return;
    }
    auto composition = std::make_unique<Composition>();
    composition->ended = std::move(compositionEnded);
    // The handler owns the record; its GtkText points at it, and both go together.
    g_object_set_data(G_OBJECT(text), compositionKey, composition.get());
    g_signal_connect_data(text, "preedit-changed", G_CALLBACK(preeditChanged),
                          composition.release(), freeComposition, GConnectFlags(0));
}

} // namespace quarnet
