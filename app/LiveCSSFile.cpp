// The bound CSS file as a live file: written by another editor, it comes into the editor and
// the page follows at once, without a reload. Unsaved edits are never overwritten without a
// question, and a file that went away leaves the text as it is.

#include "app/App.hpp"
#include "app/CSSFileWatch.hpp"
#include "app/Dialogs.hpp"
#include "app/model/CSSFileText.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/BackgroundTask.hpp"
#include "platform/files/RegularFiles.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/FileURL.hpp"

#include <gtkmm/applicationwindow.h>
#include <memory>

namespace quarnet {

namespace {

// An editor saving a file sends a burst of events; the file is read once the burst is over.
constexpr std::chrono::milliseconds settleTime(30);

} // namespace

void AppDelegate::followCSSFile() {
    const std::optional<std::filesystem::path> file =
        activeTab ? cssFile() : std::optional<std::filesystem::path>();
    if (!file) {
        cssFileWatch.reset();
        cssFileCheck.cancel();
        return;
    }
    if (!cssFileWatch || cssFileWatch->file() != *file) {
        cssFileWatch = std::make_unique<CSSFileWatch>(
            *file, TrackedCallback<void(FileEvent)>(
                       *this, [this](FileEvent event) { scheduleCSSFileCheck(event); }));
    }
    // A tab that comes back, or back from the workspace, may find its file changed meanwhile.
    scheduleCSSFileCheck(FileEvent::changed);
}

void AppDelegate::scheduleCSSFileCheck(FileEvent event) {
    cssFileCheck.schedule(settleTime, [this, event] { checkCSSFile(event); });
}

void AppDelegate::checkCSSFile(FileEvent event) {
    const std::optional<std::filesystem::path> file =
        activeTab ? cssFile() : std::optional<std::filesystem::path>();
    if (!file) {
        return;
    }
    const std::uint64_t read = ++cssFileRead;
    // Off the main loop, and only a regular file: a pipe or a device at the path would
    // never end.
    runInBackground<FileContents>(
        [file = *file] { return readRegularFile(file); },
        TrackedCallback<void(FileContents)>(
            *this,
            [this, file = *file, read, event, tabID = activeTab->state.id](FileContents contents) {
                if (read != cssFileRead || !activeTab || activeTab->state.id != tabID ||
                    cssFile() != file) {
                    return;
                }
                if (!contents.bytes) {
                    const bool gone = contents.failure.problem == FileProblem::missing ||
                                      contents.failure.problem == FileProblem::danglingLink;
                    if (gone && !std::exchange(activeTab->boundFileMissing, true)) {
                        const std::string name = fileDisplayName(file);
                        setStatus(event == FileEvent::moved
                                      ? L("CSS ファイルが移動または名前変更されました。テキス"
                                          "トはそのままです: %@",
                                          name)
                                      : L("CSS ファイルが削除されました。テキストはそのまま"
                                          "です: %@",
                                          name));
                    }
                    return;
                }
                activeTab->boundFileMissing = false;
                compareWithCSSFile(file, *contents.bytes);
            }));
}

void AppDelegate::compareWithCSSFile(const std::filesystem::path& file, const std::string& bytes) {
    PreviewTab& tab = *activeTab;
    if (tab.boundFileBytes == bytes) {
        // What the tab wrote or read itself: its own save comes back as an event too.
        return;
    }
    const std::string name = fileDisplayName(file);
    const std::optional<std::string> text = cssFileText(bytes);
    if (!text) {
        tab.boundFileBytes = bytes;
        setStatus(L("CSS ファイル「%@」は UTF-8 のテキストではないため読み込みません", name));
        return;
    }
    if (*text == editorText()) {
        // The editor already shows it (or a restored tab learns what its file holds).
        tab.boundFileBytes = bytes;
        if (tabState().dirty) {
            tabState().dirty = false;
            setDocumentEdited(false);
            persistPreviewWorkspace();
        }
        return;
    }
    if (!tabState().dirty) {
        takeCSSFile(bytes, name);
        return;
    }
    if (cssFileQuestionOpen || !window) {
        // The answer looks at the file again.
        return;
    }
    cssFileQuestionOpen = true;
    const auto answered = [this, file, bytes, tabID = tab.state.id](bool takeFile) {
        cssFileQuestionOpen = false;
        if (!activeTab || activeTab->state.id != tabID || cssFile() != file) {
            return;
        }
        if (takeFile) {
            takeCSSFile(bytes, fileDisplayName(file));
        } else {
            // Asked once for this text of the file; a later save asks again.
            activeTab->boundFileBytes = bytes;
            setStatus(L("編集中の CSS を残しました。保存するとファイルを置き換えます: %@",
                        fileDisplayName(file)));
        }
        // The file may have changed again while the question was open.
        checkCSSFile(FileEvent::changed);
    };
    confirm(*this, *window,
            {L("CSS ファイル「%@」が他のアプリで変更されました", name),
             L("エディタには保存していない変更があります。ファイルの内容にしても、取り消し"
               "で今の内容に戻せます。"),
             L("ファイルの内容にする"), Gtk::MessageType::QUESTION, L("編集中の CSS を残す")},
            TrackedCallback<void()>(*this, [answered] { answered(true); }),
            TrackedCallback<void()>(*this, [answered] { answered(false); }));
}

void AppDelegate::takeCSSFile(const std::string& bytes, const std::string& name) {
    // An undoable step: the text it replaces is one undo away.
    replaceCode(bytes, Undo::record);
    tabState().dirty = false;
    setDocumentEdited(false);
    activeTab->boundFileBytes = bytes;
    setStatus(L("CSS ファイルの変更を読み込みました: %@", name));
    persistPreviewWorkspace();
}

} // namespace quarnet
