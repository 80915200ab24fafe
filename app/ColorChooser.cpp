/*
 * Asks the user for a colour, through GTK's dialog or an installed override, and passes the choice
 * to a callback. Each open question is an entry in one static list, and its address identifies it
 * to the signal handlers. Whichever comes first, a response or the dialog's destruction, takes the
 * entry out and replies; a later one finds nothing. Closing a controller's choosers removes its
 * entries without replying.
 */
#include "app/ColorChooser.hpp"

#include "app/App.hpp"

#include <algorithm>
#include <gtk/gtk.h>
#include <gtkmm/window.h>
#include <memory>
#include <utility>
#include <vector>

namespace quarnet {

namespace {

// One unanswered question. The list holds it by pointer, so its address stays the same while the
// list grows or shrinks.
struct OpenColorChooser {
    OpenColorChooser(AppDelegate& controller, ColorAnswer answer)
        : controller(&controller), guard(controller), answer(std::move(answer)) {}

    AppDelegate* controller;
    DialogGuard guard;
    ColorAnswer answer;
    // The dialog, when the platform's is shown (not with the test seam); GTK owns it.
    GtkWidget* dialog = nullptr;
};

// Everything here runs on the main thread.
std::vector<std::unique_ptr<OpenColorChooser>>& openChoosers() {
    static std::vector<std::unique_ptr<OpenColorChooser>> choosers;
    return choosers;
}

ColorChooserOverride& chooserOverride() {
    // Empty until one is set, which makes chooseColor() show the GTK dialog.
    static ColorChooserOverride override;
    return override;
}

// Takes the entry out before answering, so nothing answers it twice and the answer already
// sees no open dialog.
void answer(OpenColorChooser* open, std::optional<ColorNotation::Color> color) {
    auto& choosers = openChoosers();
    // Compares addresses only: `open` may already be freed if the question was answered before.
    const auto found = std::find_if(choosers.begin(), choosers.end(),
                                    [open](const auto& entry) { return entry.get() == open; });
    if (found == choosers.end()) {
        return;
    }
    std::unique_ptr<OpenColorChooser> taken = std::move(*found);
    choosers.erase(found);
    ColorAnswer reply = std::move(taken->answer);
    if (taken->dialog) {
        // Destroying the window emits "destroy", which would re-enter destroyed() for this same
        // entry.
        g_signal_handlers_disconnect_by_data(taken->dialog, taken.get());
        gtk_window_destroy(GTK_WINDOW(taken->dialog));
    }
    // Ends the guard before the reply runs; from here on `open` points to nothing.
    taken.reset();
    reply(color);
}

void responded(GtkDialog* dialog, int response, gpointer data) {
    // Stays empty for every response but OK, so cancelling or closing the dialog replies with no
    // colour.
    std::optional<ColorNotation::Color> chosen;
    if (response == GTK_RESPONSE_OK) {
        GdkRGBA color{};
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &color);
        chosen = ColorNotation::Color{color.red, color.green, color.blue, color.alpha};
    }
    answer(static_cast<OpenColorChooser*>(data), chosen);
}

// Closed by anyone else (its parent going, the window manager): a cancelled choice.
void destroyed(GtkWidget*, gpointer data) {
    auto* open = static_cast<OpenColorChooser*>(data);
    // The widget is already going, so answer() must not disconnect from it or destroy it again.
    open->dialog = nullptr;
    answer(open, std::nullopt);
}

} // namespace

void chooseColor(AppDelegate& controller, Gtk::Window& parent, const ColorChoice& choice,
                 ColorAnswer reply) {
    auto open = std::make_unique<OpenColorChooser>(controller, std::move(reply));
    OpenColorChooser* entry = open.get();
    // Listed before anything is shown, because an override may answer within its own call and
    // answer() looks the entry up here.
    openChoosers().push_back(std::move(open));
    if (const ColorChooserOverride& override = chooserOverride()) {
        override(choice,
                 [entry](std::optional<ColorNotation::Color> color) { answer(entry, color); });
        return;
    }
    GtkWidget* dialog = gtk_color_chooser_dialog_new(choice.title.c_str(), parent.gobj());
    entry->dialog = dialog;
    const GdkRGBA initial{
        static_cast<float>(choice.initial.red), static_cast<float>(choice.initial.green),
        static_cast<float>(choice.initial.blue), static_cast<float>(choice.initial.alpha)};
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), TRUE);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &initial);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    // GTK gets a bare pointer to the entry, so these handlers must be disconnected, or have run
    // for "destroy", before the entry is freed.
    g_signal_connect(dialog, "response", G_CALLBACK(responded), entry);
    g_signal_connect(dialog, "destroy", G_CALLBACK(destroyed), entry);
    gtk_window_present(GTK_WINDOW(dialog));
}

void setColorChooserOverride(ColorChooserOverride override) {
    chooserOverride() = std::move(override);
}

void closeColorChoosers(AppDelegate& controller) {
    auto& choosers = openChoosers();
    // Entries are collected first and their windows destroyed afterwards, so nothing that runs
    // during a destruction can upset the iteration.
    std::vector<std::unique_ptr<OpenColorChooser>> taken;
    for (auto entry = choosers.begin(); entry != choosers.end();) {
        if ((*entry)->controller == &controller) {
            taken.push_back(std::move(*entry));
            // erase() already answers the next entry, so only the other branch advances: closing A
            // in A, B, A leaves B.
            entry = choosers.erase(entry);
        } else {
            ++entry;
        }
    }
    for (const auto& open : taken) {
        if (open->dialog) {
            g_signal_handlers_disconnect_by_data(open->dialog, open.get());
            gtk_window_destroy(GTK_WINDOW(open->dialog));
        }
    }
}

} // namespace quarnet
