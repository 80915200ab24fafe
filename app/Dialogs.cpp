/*
 * Keeps two process-wide lists of dialogs waiting for a response, one for message dialogs and one
 * for file choosers, and routes each response to the callback stored in its entry. An entry is
 * added before its dialog is shown and taken out before it is answered or closed, so whichever
 * comes first, a response or closeDialogs, settles the request and the other finds nothing. The
 * entry also holds the guard on its controller, so destroying the entry is what ends the count.
 */
#include "app/Dialogs.hpp"

#include "app/App.hpp"
#include "app/ColorChooser.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"

#include <gtk/gtk.h>
#include <gtkmm/messagedialog.h>
#include <memory>
#include <utility>

namespace quarnet {

namespace {

// A message dialog awaiting its response. The dialog pointer is also the key by which the response
// handler finds this entry.
struct OpenMessageDialog {
    OpenMessageDialog(AppDelegate& controller, Gtk::MessageDialog& dialog,
                      std::function<void(Gtk::ResponseType)> answer)
        : controller(&controller), guard(controller), dialog(&dialog), answer(std::move(answer)) {}

    AppDelegate* controller;
    DialogGuard guard;
    Gtk::MessageDialog* dialog; // managed: GTK owns it
    std::function<void(Gtk::ResponseType)> answer;
};

struct OpenFileChooser {
    OpenFileChooser(AppDelegate& controller, GObjectPtr<GtkFileChooserNative> chooser,
                    FileAnswer answer)
        : controller(&controller), guard(controller), chooser(std::move(chooser)),
          answer(std::move(answer)) {}

    AppDelegate* controller;
    DialogGuard guard;
    // This reference keeps the chooser alive while it is open: a native chooser is not a widget,
    // and GTK does not hold it for the caller.
    GObjectPtr<GtkFileChooserNative> chooser;
    FileAnswer answer;
};

// Everything here runs on the main thread.
std::vector<std::unique_ptr<OpenMessageDialog>>& openMessageDialogs() {
    // One list serves every controller, which is why entries carry the controller they belong to
    // and closeDialogs filters on it.
    static std::vector<std::unique_ptr<OpenMessageDialog>> dialogs;
    return dialogs;
}

std::vector<std::unique_ptr<OpenFileChooser>>& openFileChoosers() {
    static std::vector<std::unique_ptr<OpenFileChooser>> choosers;
    return choosers;
}

FileChooserOverride& fileChooserOverride() {
    static FileChooserOverride override;
    return override;
}

// Removes the open entries that match, so nothing answers them twice.
template <typename Entry, typename Predicate>
std::vector<std::unique_ptr<Entry>> takeEntries(std::vector<std::unique_ptr<Entry>>& entries,
                                                Predicate matches) {
    // Ownership moves to the caller, so an entry and its guard live on until the caller drops the
    // returned vector. Order is kept: taking the matches for A from A1, B1, A2 returns A1, A2 and
    // leaves B1.
    std::vector<std::unique_ptr<Entry>> taken;
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (matches(**entry)) {
            taken.push_back(std::move(*entry));
            entry = entries.erase(entry);
        } else {
            ++entry;
        }
    }
    return taken;
}

void answerMessageDialog(Gtk::MessageDialog* dialog, int response) {
    auto taken = takeEntries(openMessageDialogs(), [dialog](const OpenMessageDialog& open) {
        return open.dialog == dialog;
    });
    // The entry may already have been taken, for example by closeDialogs, and such a request must
    // stay unanswered.
    if (taken.empty()) {
        return;
    }
    // Moved out first because clearing the vector destroys the entry that holds it. The callback
    // runs last, after the dialog is destroyed, so it can open another dialog.
    auto answer = std::move(taken.front()->answer);
    // The guard goes first, so the answer already sees no open dialog.
    taken.clear();
    dialog->destroy();
    if (answer) {
        answer(static_cast<Gtk::ResponseType>(response));
    }
}

// Gives none both when the chooser has no file and when the file has no local path, since
// g_file_get_path returns null for the latter. Both calls hand their result to the caller, hence
// the owning pointers.
std::optional<std::filesystem::path> chosenFile(GtkFileChooser* chooser) {
    const GObjectPtr<GFile> file = GObjectPtr<GFile>::adopt(gtk_file_chooser_get_file(chooser));
    if (!file) {
        return std::nullopt;
    }
    const GUniquePtr<char> path(g_file_get_path(file.get()));
    if (!path) {
        return std::nullopt;
    }
    return std::filesystem::path(path.get());
}

void answerFileChooser(GtkNativeDialog* native, int response, gpointer) {
    auto* chooser = GTK_FILE_CHOOSER_NATIVE(native);
    auto taken = takeEntries(openFileChoosers(), [chooser](const OpenFileChooser& open) {
        return open.chooser.get() == chooser;
    });
    if (taken.empty()) {
        return;
    }
    // Read while the entry still holds its reference to the chooser. Any response other than
    // ACCEPT gives none without asking the chooser.
    const std::optional<std::filesystem::path> file =
        response == GTK_RESPONSE_ACCEPT ? chosenFile(GTK_FILE_CHOOSER(chooser)) : std::nullopt;
    auto answer = std::move(taken.front()->answer);
    // The signal emission holds its own reference to the chooser.
    taken.clear();
    if (answer) {
        answer(file);
    }
}

GObjectPtr<GtkFileFilter> makeFilter(const FileFilterSpec& spec) {
    GObjectPtr<GtkFileFilter> filter = GObjectPtr<GtkFileFilter>::ref(gtk_file_filter_new());
    gtk_file_filter_set_name(filter.get(), spec.name.c_str());
    for (const std::string& type : spec.mimeTypes) {
        gtk_file_filter_add_mime_type(filter.get(), type.c_str());
    }
    for (const std::string& pattern : spec.patterns) {
        gtk_file_filter_add_pattern(filter.get(), pattern.c_str());
    }
    return filter;
}

// Counts the request as an open dialog until its answer runs or is dropped.
FileAnswer guardedAnswer(AppDelegate& controller, FileAnswer answer) {
    // std::function needs a copyable callable, so the guard sits behind a shared pointer and all
    // copies of the answer share it. The first call empties the optional, which makes later calls
    // through any copy do nothing; if the last copy is dropped uncalled, the guard goes with it.
    auto guard = std::make_shared<std::optional<DialogGuard>>(std::in_place, controller);
    return [guard, answer = std::move(answer)](std::optional<std::filesystem::path> file) {
        if (!guard->has_value()) {
            return;
        }
        guard->reset();
        if (answer) {
            answer(std::move(file));
        }
    };
}

} // namespace

void presentDialog(AppDelegate& controller, Gtk::MessageDialog& dialog,
                   std::function<void(Gtk::ResponseType)> answer) {
    // Registered before the dialog is presented, because answerMessageDialog ignores a response
    // that has no entry.
    openMessageDialogs().push_back(
        std::make_unique<OpenMessageDialog>(controller, dialog, std::move(answer)));
    dialog.set_modal(true);
    dialog.signal_response().connect(
        [dialogPointer = &dialog](int response) { answerMessageDialog(dialogPointer, response); });
    dialog.present();
}

void confirm(AppDelegate& controller, Gtk::Window& parent, const Confirmation& confirmation,
             std::function<void()> accepted, std::function<void()> declined) {
    // The false turns markup off, so characters such as < and & in the question are shown as
    // written.
    auto& dialog = *Gtk::make_managed<Gtk::MessageDialog>(
        parent, confirmation.question, false, confirmation.kind, Gtk::ButtonsType::NONE, true);
    dialog.set_secondary_text(confirmation.detail);
    dialog.add_button(confirmation.declineTitle.empty() ? L("キャンセル")
                                                        : confirmation.declineTitle,
                      Gtk::ResponseType::CANCEL);
    dialog.add_button(confirmation.acceptTitle, Gtk::ResponseType::ACCEPT);
    dialog.set_default_response(Gtk::ResponseType::CANCEL);
    presentDialog(controller, dialog,
                  [accepted = std::move(accepted),
                   declined = std::move(declined)](Gtk::ResponseType response) {
                      // CANCEL and DELETE_EVENT both land in the declined branch. Only `declined`
                      // is tested for being empty; `accepted` must hold a callable.
                      if (response == Gtk::ResponseType::ACCEPT) {
                          accepted();
                      } else if (declined) {
                          declined();
                      }
                  });
}

void chooseFile(AppDelegate& controller, Gtk::Window& parent, const FileChoice& choice,
                FileAnswer answer) {
    // With an override set, no GTK chooser is created and no entry is listed; guardedAnswer does
    // the counting instead.
    if (const FileChooserOverride& override = fileChooserOverride()) {
        override(choice, guardedAnswer(controller, std::move(answer)));
        return;
    }
    const bool saving = choice.action == FileChooserAction::save;
    GObjectPtr<GtkFileChooserNative> chooser =
        GObjectPtr<GtkFileChooserNative>::adopt(gtk_file_chooser_native_new(
            choice.title.c_str(), parent.gobj(),
            saving ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
            nullptr));
    auto* fileChooser = GTK_FILE_CHOOSER(chooser.get());
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.get()), TRUE);
    const GObjectPtr<GtkFileFilter> filter = makeFilter(choice.filter);
    gtk_file_chooser_add_filter(fileChooser, filter.get());
    // Adding a filter only offers it; setting it makes it the active one from the start.
    gtk_file_chooser_set_filter(fileChooser, filter.get());
    if (choice.folder) {
        const GObjectPtr<GFile> folder =
            GObjectPtr<GFile>::adopt(g_file_new_for_path(choice.folder->c_str()));
        gtk_file_chooser_set_current_folder(fileChooser, folder.get(), nullptr);
    }
    if (saving) {
        gtk_file_chooser_set_current_name(fileChooser, choice.proposedName.c_str());
    }
    g_signal_connect(chooser.get(), "response", G_CALLBACK(answerFileChooser), nullptr);
    // Taken before the move below, which hands the chooser to its entry and leaves the local
    // pointer unusable for showing it.
    GtkNativeDialog* shown = GTK_NATIVE_DIALOG(chooser.get());
    openFileChoosers().push_back(
        std::make_unique<OpenFileChooser>(controller, std::move(chooser), std::move(answer)));
    gtk_native_dialog_show(shown);
}

FileFilterSpec cssFileFilter() {
    // Only a file name is passed, no content, so the guess rests on the name. A null or unknown
    // type leaves mimeType null.
    gboolean uncertain = FALSE;
    const GUniquePtr<char> type(g_content_type_guess("style.css", nullptr, 0, &uncertain));
    const GUniquePtr<char> mimeType(type && !g_content_type_is_unknown(type.get())
                                        ? g_content_type_get_mime_type(type.get())
                                        : nullptr);
    // If the guess is text/css, the filter holds text/css and *.css; with any other guess, or
    // none, it holds text/plain and *.css.
    const bool knowsCSS = mimeType && std::string_view(mimeType.get()) == "text/css";
    return FileFilterSpec{"CSS", {knowsCSS ? "text/css" : "text/plain"}, {"*.css"}};
}

void setFileChooserOverride(FileChooserOverride override) {
    fileChooserOverride() = std::move(override);
}

void closeDialogs(AppDelegate& controller) {
    const auto belongs = [&controller](const auto& open) { return open.controller == &controller; };
    // The matching entries leave the list before the first dialog is destroyed, so a response
    // emitted during destruction finds no entry and runs no callback. Their guards are released
    // when the loop ends.
    for (const auto& open : takeEntries(openMessageDialogs(), belongs)) {
        open->dialog->destroy();
    }
    for (const auto& open : takeEntries(openFileChoosers(), belongs)) {
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(open->chooser.get()));
    }
    closeColorChoosers(controller);
}

} // namespace quarnet
