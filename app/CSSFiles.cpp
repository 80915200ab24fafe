// The CSS file commands: the editor text goes to the clipboard and to and from files as
// exact UTF-8. They act on whatever the editor shows: the override CSS or the open virtual
// copy.

#include "app/App.hpp"
#include "app/CSSFileTransfers.hpp"
#include "app/Dialogs.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"

#include <cerrno>
#include <glib/gstdio.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/messagedialog.h>
#include <sys/stat.h>

namespace quarnet {

namespace {

// A file's name as the user reads it, whatever the encoding of the file system.
std::string displayName(const std::filesystem::path& file) {
    const GUniquePtr<char> name(g_filename_display_basename(file.c_str()));
    return name ? std::string(name.get()) : std::string();
}

// What a panel answer must find unchanged: the tab it was asked for. Compared by the tab's
// identity rather than its address, which a new tab may reuse.
std::optional<std::string> tabIdentity(const PreviewTab* tab) {
    return tab ? std::optional<std::string>(tab->state.id) : std::nullopt;
}

// Replaces the file in one step (a temporary file renamed into place), keeping the mode of
// the file that was there: the new file is created with that mode, so a private file is never
// readable by others, not even for a moment. Answers the system's description of a failure.
// Runs on a worker thread.
std::optional<std::string> writeFileReplacing(const std::filesystem::path& file,
                                              const std::string& bytes) {
    std::filesystem::path target = file;
    std::error_code error;
    // Through a symbolic link, the file it names is saved: renaming over the link itself
    // would cut it from that file.
    if (std::filesystem::is_symlink(file, error)) {
        if (auto resolved = std::filesystem::weakly_canonical(file, error); !error) {
            target = std::move(resolved);
        }
    }
    GStatBuf existing;
    const bool existed = g_stat(target.c_str(), &existing) == 0;
    GUniquePtr<GError> failure;
    const auto flags = static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                          G_FILE_SET_CONTENTS_DURABLE);
    if (!g_file_set_contents_full(target.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                  flags, existed ? static_cast<int>(existing.st_mode & 0777) : 0666,
                                  outPointer(failure))) {
        return std::string(failure ? failure->message : g_strerror(EIO));
    }
    return std::nullopt;
}

// The editor's text is now the file's: the tab is bound to it with nothing unsaved, and the
// workspace says so at once, so a restart after a crash never binds the text to the file
// the tab had before.
void bindToFile(AppDelegate& controller, const std::filesystem::path& file) {
    controller.cssFile = file;
    controller.dirty = false;
    controller.setDocumentEdited(false);
    controller.setWindowTitle("Quarnet — " + displayName(file));
    controller.persistPreviewWorkspace();
}

} // namespace

void AppDelegate::copyCSS() {
    if (!window) {
        return;
    }
    window->get_clipboard()->set_text(editorText());
    setStatus(L("CSS をコピーしました"));
}

void AppDelegate::confirmReplace(std::function<void()> action) {
    if (!dirty) {
        action();
        return;
    }
    if (!window) {
        return;
    }
    auto& alert = *Gtk::make_managed<Gtk::MessageDialog>(
        *window, L("編集中の CSS を置き換えますか？"), false, Gtk::MessageType::QUESTION,
        Gtk::ButtonsType::NONE, true);
    alert.set_secondary_text(
        L("保存していない変更は置き換えられます。必要なら先に CSS を保存してください。"));
    alert.add_button(L("キャンセル"), Gtk::ResponseType::CANCEL);
    alert.add_button(L("置き換える"), Gtk::ResponseType::ACCEPT);
    // Return answers the first button, as the safe choice.
    alert.set_default_response(Gtk::ResponseType::CANCEL);
    presentDialog(*this, alert, [action = std::move(action)](Gtk::ResponseType response) {
        if (response == Gtk::ResponseType::ACCEPT) {
            action();
        }
    });
}

void AppDelegate::openCSS() {
    const auto remembered = tabIdentity(activeTab);
    confirmReplace(TrackedCallback<void()>(*this, [this, remembered] {
        if (!window || tabIdentity(activeTab) != remembered) {
            return;
        }
        const FileChoice choice{
            FileChooserAction::open, L("CSS を読み込む…"), cssFileFilter(), {}, {}};
        chooseFile(*this, *window, choice,
                   TrackedCallback<void(std::optional<std::filesystem::path>)>(
                       *this, [this, remembered](std::optional<std::filesystem::path> file) {
                           if (file && tabIdentity(activeTab) == remembered) {
                               readCSS(*file);
                           }
                       }));
    }));
}

void AppDelegate::readCSS(const std::filesystem::path& file) {
    readCSSFileInBackground(*this, file, [this, file](std::string text) {
        replaceCode(text, Undo::discardHistory);
        bindToFile(*this, file);
        setStatus(L("CSS を読み込みました"));
    });
}

void AppDelegate::reloadCSS() {
    if (!cssFile) {
        if (activeSource) {
            VirtualRecord record;
            record.key = *activeSource;
            // The page may navigate on its own while the question is open; the reload is only
            // for the copy that is still open on the same document of the same tab.
            confirmReplace(
                TrackedCallback<void()>(*this, [this, record, generation = navigationGeneration,
                                                remembered = tabIdentity(activeTab)] {
                    if (activeSource != record.key || navigationGeneration != generation ||
                        tabIdentity(activeTab) != remembered) {
                        return;
                    }
                    openVirtual(record, VirtualLoad::reload, VirtualTrigger::user);
                }));
        } else {
            setStatus(L("先に CSS ファイルを読み込むか保存してください"));
        }
        return;
    }
    confirmReplace(TrackedCallback<void()>(*this, [this, file = *cssFile] { readCSS(file); }));
}

void AppDelegate::saveCSS() {
    if (cssFile) {
        writeCSS(*cssFile);
    } else {
        saveAs();
    }
}

void AppDelegate::saveAs() {
    if (!window) {
        return;
    }
    const auto remembered = tabIdentity(activeTab);
    FileChoice choice{
        FileChooserAction::save, L("CSS を別名で保存…"), cssFileFilter(), "override.css", {}};
    if (cssFile) {
        choice.proposedName = displayName(*cssFile);
        choice.folder = cssFile->parent_path();
    }
    chooseFile(*this, *window, choice,
               TrackedCallback<void(std::optional<std::filesystem::path>)>(
                   *this, [this, remembered](std::optional<std::filesystem::path> file) {
                       if (file && tabIdentity(activeTab) == remembered) {
                           writeCSS(*file);
                       }
                   }));
}

void AppDelegate::writeCSS(const std::filesystem::path& file) {
    writeCSSFileInBackground(*this, file, editorText(), writeFileReplacing,
                             [this, file](TextSince since) {
                                 bindToFile(*this, file);
                                 if (since == TextSince::edited) {
                                     // What was typed during the save is not in the file.
                                     dirty = true;
                                     setDocumentEdited(true);
                                     persistPreviewWorkspace();
                                 }
                                 setStatus(L("CSS を保存しました: %@", displayName(file)));
                             });
}

void AppDelegate::showError(const std::string& message, const std::string& detail) {
    if (!window) {
        return;
    }
    auto& alert = *Gtk::make_managed<Gtk::MessageDialog>(
        *window, message, false, Gtk::MessageType::ERROR, Gtk::ButtonsType::OK, true);
    if (!detail.empty()) {
        alert.set_secondary_text(detail);
    }
    presentDialog(*this, alert, {});
}

} // namespace quarnet
