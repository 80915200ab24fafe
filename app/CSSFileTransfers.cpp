#include "app/CSSFileTransfers.hpp"

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/Dialogs.hpp"
#include "app/model/CSSFileText.hpp"
#include "app/model/FileProblemText.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/BackgroundTask.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/files/RegularFiles.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"

#include <glib/gstdio.h>
#include <glibmm/main.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/messagedialog.h>
#include <sys/stat.h>

namespace quarnet {

namespace {

// Main thread only.
int runningTransfers = 0;

// Counts a transfer from its start until its answer is handled, or dropped with the controller.
class RunningTransfer {
public:
    RunningTransfer() { ++runningTransfers; }
    ~RunningTransfer() { --runningTransfers; }
    RunningTransfer(const RunningTransfer&) = delete;
    RunningTransfer& operator=(const RunningTransfer&) = delete;
};

// How long a transfer runs before the status line starts telling how far it is.
constexpr unsigned progressDelayMilliseconds = 300;
constexpr unsigned progressIntervalMilliseconds = 100;

std::string displayName(const std::filesystem::path& file) {
    const GUniquePtr<char> name(g_filename_display_basename(file.c_str()));
    return name ? std::string(name.get()) : std::string();
}

// What an answer must find unchanged: the tab it was asked in (by identity: a new tab may
// reuse an address) and the editor text of that moment (a revision is unique across editors).
struct EditorMoment {
    std::optional<std::string> tab;
    std::uint64_t revision = 0;

    static EditorMoment of(const AppDelegate& controller) {
        return {controller.activeTab ? std::optional<std::string>(controller.activeTab->state.id)
                                     : std::nullopt,
                controller.code ? controller.code->revision() : 0};
    }
    [[nodiscard]] bool sameTab(const AppDelegate& controller) const {
        return of(controller).tab == tab;
    }
    [[nodiscard]] bool sameText(const AppDelegate& controller) const {
        return sameTab(controller) && of(controller).revision == revision;
    }
};

// Shows a transfer's progress in the status line while it lasts longer than a moment. Lives
// on the main thread, in the transfer's completion, which calls finish() when the answer came;
// dropped unanswered (with the controller) it only stops its timer.
class ProgressStatus {
public:
    ProgressStatus(AppDelegate& controller, std::function<std::string()> text)
        : controller(controller), started(g_get_monotonic_time()) {
        ticks = Glib::signal_timeout().connect(sigc::track_obj(
                                                   [this, text = std::move(text)] {
                                                       if (g_get_monotonic_time() - started >=
                                                           std::int64_t{progressDelayMilliseconds} *
                                                               1000) {
                                                           this->controller.setStatus(text());
                                                           shown = true;
                                                       }
                                                       return true;
                                                   },
                                                   controller),
                                               progressIntervalMilliseconds);
    }
    ~ProgressStatus() { ticks.disconnect(); }
    ProgressStatus(const ProgressStatus&) = delete;
    ProgressStatus& operator=(const ProgressStatus&) = delete;

    // The transfer answered: the progress text must not outlive it.
    void finish() {
        ticks.disconnect();
        if (shown) {
            controller.setStatus({});
        }
    }

private:
    AppDelegate& controller;
    std::int64_t started;
    bool shown = false;
    sigc::connection ticks;
};

struct CSSReadOutcome {
    std::optional<std::string> text;
    std::optional<FileFailure> failure;
    std::optional<CSSTextProblem> problem;
};

// On the worker thread: the file's bytes, checked as editor text there too, since a scan of
// a large file is as long as reading it.
CSSReadOutcome readCSSText(const std::filesystem::path& file, ReadProgress& progress) {
    FileContents contents = readRegularFile(file, {&progress, nullptr});
    if (!contents.bytes) {
        return {std::nullopt, contents.failure, std::nullopt};
    }
    if (auto problem = cssTextProblem(*contents.bytes)) {
        return {std::nullopt, std::nullopt, problem};
    }
    return {std::move(contents.bytes), std::nullopt, std::nullopt};
}

std::string percentText(const ReadProgress& progress) {
    const std::uint64_t total = progress.total;
    return total ? std::to_string(progress.done * 100 / total) + "%" : std::string();
}

void startRead(AppDelegate& controller, const std::filesystem::path& file,
               std::function<void(std::string)> apply) {
    const std::string name = displayName(file);
    const EditorMoment moment = EditorMoment::of(controller);
    auto progress = std::make_shared<ReadProgress>();
    auto running = std::make_shared<RunningTransfer>();
    auto status = std::make_shared<ProgressStatus>(controller, [progress, name] {
        return L("「%@」を読み込んでいます… %@", name, percentText(*progress));
    });
    runInBackground<CSSReadOutcome>(
        [file, progress] { return readCSSText(file, *progress); },
        TrackedCallback<void(CSSReadOutcome)>(
            controller, [&controller, name, moment, status, running,
                         apply = std::move(apply)](CSSReadOutcome outcome) mutable {
                status->finish();
                running.reset();
                if (!moment.sameText(controller)) {
                    // Typing or a tab switch meanwhile: the read must not replace that text.
                    controller.setStatus(
                        L("読み込み中に CSS が変わったため、「%@」は読み込みませんでした", name));
                    return;
                }
                if (!outcome.text) {
                    controller.showError(L("CSS ファイル「%@」を読み込めませんでした", name),
                                         outcome.problem   ? cssTextProblemText(*outcome.problem)
                                         : outcome.failure ? fileFailureText(*outcome.failure)
                                                           : std::string());
                    return;
                }
                apply(std::move(*outcome.text));
            }));
}

// The size of the regular file the path names, if it is one.
std::optional<std::uint64_t> regularFileSize(const std::filesystem::path& file) {
    GStatBuf status;
    if (g_stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(status.st_size);
}

void confirmLargeFile(AppDelegate& controller, const std::filesystem::path& file,
                      std::uint64_t size, std::function<void()> read) {
    if (!controller.window) {
        return;
    }
    const std::string name = displayName(file);
    auto& alert = *Gtk::make_managed<Gtk::MessageDialog>(
        *controller.window, L("「%@」は %@ MB あります。読み込みますか？", name, size >> 20), false,
        Gtk::MessageType::QUESTION, Gtk::ButtonsType::NONE, true);
    alert.set_secondary_text(
        L("%@ MB を超えるファイルでは、エディタの反応が遅くなることがあります。",
          largeCSSFileBytes >> 20));
    alert.add_button(L("キャンセル"), Gtk::ResponseType::CANCEL);
    alert.add_button(L("読み込む"), Gtk::ResponseType::ACCEPT);
    alert.set_default_response(Gtk::ResponseType::CANCEL);
    const EditorMoment moment = EditorMoment::of(controller);
    presentDialog(
        controller, alert,
        TrackedCallback<void(Gtk::ResponseType)>(
            controller, [&controller, moment, read = std::move(read)](Gtk::ResponseType response) {
                if (response == Gtk::ResponseType::ACCEPT && moment.sameTab(controller)) {
                    read();
                }
            }));
}

// Saves of CSS files reach the disk in the order they were made.
BackgroundLane& cssWrites() {
    static BackgroundLane lane;
    return lane;
}

} // namespace

void finishCSSFileWrites() {
    cssWrites().waitUntilIdle();
}

bool cssFileTransfersRunning() {
    return runningTransfers > 0;
}

void readCSSFileInBackground(AppDelegate& controller, const std::filesystem::path& file,
                             std::function<void(std::string text)> apply) {
    const auto size = regularFileSize(file);
    if (size && *size > largeCSSFileBytes) {
        confirmLargeFile(controller, file, *size,
                         [&controller, file, apply = std::move(apply)]() mutable {
                             startRead(controller, file, std::move(apply));
                         });
        return;
    }
    startRead(controller, file, std::move(apply));
}

void writeCSSFileInBackground(
    AppDelegate& controller, const std::filesystem::path& file, std::string bytes,
    std::function<std::optional<std::string>(const std::filesystem::path&, const std::string&)>
        write,
    std::function<void(TextSince)> saved) {
    const std::string name = displayName(file);
    // Renaming over a pipe or a device would replace it with a file; writing into it could
    // block: neither is a save.
    if (nonRegularTarget(file)) {
        controller.showError(L("CSS ファイル「%@」を保存できませんでした", name),
                             L("通常のファイルではないため保存できません。"));
        return;
    }
    const EditorMoment moment = EditorMoment::of(controller);
    auto status = std::make_shared<ProgressStatus>(
        controller, [name] { return L("「%@」を保存しています…", name); });
    auto outcome = std::make_shared<std::optional<std::string>>();
    auto running = std::make_shared<RunningTransfer>();
    runInBackground(
        cssWrites().inTurn([file, bytes = std::move(bytes), write = std::move(write), outcome] {
            *outcome = write(file, bytes);
        }),
        TrackedCallback<void()>(controller, [&controller, name, moment, status, outcome, running,
                                             saved = std::move(saved)]() mutable {
            status->finish();
            running.reset();
            if (*outcome) {
                controller.showError(L("CSS ファイル「%@」を保存できませんでした", name),
                                     **outcome);
                return;
            }
            if (!moment.sameTab(controller)) {
                // The file is written; the tab now shown was never bound to it.
                controller.setStatus(L("CSS を保存しました: %@", name));
                return;
            }
            saved(moment.sameText(controller) ? TextSince::unchanged : TextSince::edited);
        }));
}

} // namespace quarnet
