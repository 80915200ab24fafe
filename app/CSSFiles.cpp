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

// A chooser's answer that uses the chosen file only while the tab it was asked for is still
// the active one.
FileAnswer forTheSameTab(AppDelegate& controller,
                         void (AppDelegate::*use)(const std::filesystem::path&)) {
    return TrackedCallback<void(std::optional<std::filesystem::path>)>(
        controller, [&controller, use, remembered = tabIdentity(controller.activeTab)](
                        std::optional<std::filesystem::path> file) {
            if (file && tabIdentity(controller.activeTab) == remembered) {
                (controller.*use)(*file);
            }
        });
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

// The editor's text is now the file's (which holds `bytes`): the tab is bound to it with
// nothing unsaved, and the workspace says so at once, so a restart after a crash never binds
// the text to the file the tab had before.
void bindToFile(AppDelegate& controller, const std::filesystem::path& file,
                const std::string& bytes) {
    controller.bindCSSFile(file, bytes);
    controller.tabState().dirty = false;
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
    if (!tabState().dirty) {
        action();
        return;
    }
    if (!window) {
        return;
    }
    confirm(*this, *window,
            {L("編集中の CSS を置き換えますか？"),
             L("保存していない変更は置き換えられます。必要なら先に CSS を保存してください。"),
             L("置き換える")},
            std::move(action));
}

void AppDelegate::openCSS() {
    const auto remembered = tabIdentity(activeTab);
    confirmReplace(TrackedCallback<void()>(*this, [this, remembered] {
        if (!window || tabIdentity(activeTab) != remembered) {
            return;
        }
        const FileChoice choice{
            FileChooserAction::open, L("CSS を読み込む…"), cssFileFilter(), {}, {}};
        chooseFile(*this, *window, choice, forTheSameTab(*this, &AppDelegate::readCSS));
    }));
}

void AppDelegate::readCSS(const std::filesystem::path& file) {
    readCSSFileInBackground(*this, file, [this, file](std::string text) {
        replaceCode(text, Undo::discardHistory);
        bindToFile(*this, file, text);
        setStatus(L("CSS を読み込みました"));
    });
}

void AppDelegate::reloadCSS() {
    const std::optional<std::filesystem::path> file = cssFile();
    if (!file) {
        if (tabState().activeSource) {
            VirtualRecord record;
            record.key = *tabState().activeSource;
            // The page may navigate on its own while the question is open; the reload is only
            // for the copy that is still open on the same document of the same tab.
            confirmReplace(TrackedCallback<void()>(*this, [this, record,
                                                           generation = navigationGeneration,
                                                           remembered = tabIdentity(activeTab)] {
                if (tabState().activeSource != record.key || navigationGeneration != generation ||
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
    confirmReplace(TrackedCallback<void()>(*this, [this, file = *file] { readCSS(file); }));
}

void AppDelegate::saveCSS() {
    if (const std::optional<std::filesystem::path> file = cssFile()) {
        writeCSS(*file);
    } else {
        saveAs();
    }
}

void AppDelegate::saveAs() {
    if (!window) {
        return;
    }
    FileChoice choice{
        FileChooserAction::save, L("CSS を別名で保存…"), cssFileFilter(), "override.css", {}};
    if (const std::optional<std::filesystem::path> file = cssFile()) {
        choice.proposedName = displayName(*file);
        choice.folder = file->parent_path();
    }
    chooseFile(*this, *window, choice, forTheSameTab(*this, &AppDelegate::writeCSS));
}

void AppDelegate::writeCSS(const std::filesystem::path& file) {
    const std::string written = editorText();
    writeCSSFileInBackground(*this, file, written, writeFileReplacing,
                             [this, file, written](TextSince since) {
                                 bindToFile(*this, file, written);
                                 if (since == TextSince::edited) {
                                     // What was typed during the save is not in the file.
                                     tabState().dirty = true;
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
