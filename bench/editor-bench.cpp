// The code editor on a generated 1 MB stylesheet, in the real controller with its real
// windows: how long the main thread works for one keystroke, one caret move and one rebuild
// of the selector navigator. Each figure is the controller's own reaction (the handlers the
// editor's notifications run), timed around the notification; GTK's insertion, layout and
// drawing are not in them. "Typed" rows time the whole synchronous delivery of a key press
// through the input method instead, GTK's insertion included.
//
// Every row runs twice: with the navigator's list never shown, and after the user opened the
// navigator once (its list widget then exists and follows every rebuild).

#include "QuarnetConfig.hpp"
#include "StylesheetGenerator.hpp"
#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace quarnet::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t stylesheetBytes = 1024 * 1024;

AppDelegate* controller = nullptr;

CSSEditorView& editor() {
    return *controller->code;
}

// Runs what the main loop has ready (layout, highlighting, deferred work) without waiting,
// so that work left by one iteration is not charged to the next.
void settle() {
    for (int iteration = 0; iteration < 200 && g_main_context_iteration(nullptr, FALSE);
         ++iteration) {
    }
}

template <typename Work> double seconds(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Caret positions inside two different rules near the middle of the text, each just after
// the first ":" of its rule's body, and where a typed character lands.
struct Positions {
    TextRange first;
    TextRange second;
};

Positions positions() {
    const auto rules = CSSDocument(toUtf16(editor().text())).allRules();
    const auto inside = [&](std::size_t index) {
        for (std::size_t at = index; at < rules.size(); ++at) {
            if (rules[at].body.length > 4) {
                return TextRange{rules[at].body.location + 2, 0};
            }
        }
        return TextRange{0, 0};
    };
    return Positions{inside(rules.size() / 2), inside(rules.size() / 2 + 40)};
}

// An edit the controller does not see: the next query works on a text revision it has not
// scanned yet, as it would after a keystroke. Typing and deleting one character leaves the
// text as it was.
void editUnseen() {
    const bool wasUpdating = std::exchange(controller->updating, true);
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor().buffer());
    GtkTextIter end;
    gtk_text_buffer_get_end_iter(buffer, &end);
    gtk_text_buffer_insert(buffer, &end, " ", 1);
    GtkTextIter last;
    gtk_text_buffer_get_end_iter(buffer, &end);
    last = end;
    gtk_text_iter_backward_char(&last);
    gtk_text_buffer_delete(buffer, &last, &end);
    controller->updating = wasUpdating;
}

void openNavigatorOnce(bool opened) {
    static bool done = false;
    if (!opened || done) {
        return;
    }
    controller->navigator->popup();
    settle();
    controller->navigator->popdown();
    settle();
    done = true;
}

// A user keystroke: the controller's reactions to the text change and to the caret that the
// typing moved, as the editor reports them.
void keystroke(benchmark::State& state) {
    openNavigatorOnce(state.range(0) != 0);
    const Positions at = positions();
    editor().grabFocus();
    editor().select(at.first);
    settle();
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor().buffer());
    for (auto _ : state) {
        // The character goes in while the controller looks away; then the editor's two
        // notifications reach it, exactly as after a key press.
        controller->updating = true;
        gtk_text_buffer_begin_user_action(buffer);
        gtk_text_buffer_insert_at_cursor(buffer, "x", 1);
        gtk_text_buffer_end_user_action(buffer);
        controller->updating = false;
        state.SetIterationTime(seconds([&] {
            controller->textDidChange(editor());
            controller->textViewDidChangeSelection(editor());
        }));
        controller->pending.cancel();
        settle();
    }
}

// The same keystroke through the input method, GTK's insertion and the editor's own signal
// handling included.
void typedKeystroke(benchmark::State& state) {
    openNavigatorOnce(state.range(0) != 0);
    const Positions at = positions();
    editor().grabFocus();
    editor().select(at.first);
    settle();
    for (auto _ : state) {
        state.SetIterationTime(
            seconds([&] { g_signal_emit_by_name(editor().inputMethod(), "commit", "x"); }));
        controller->pending.cancel();
        settle();
    }
}

// A user caret move between two rules of an unchanged text.
void caretMove(benchmark::State& state) {
    openNavigatorOnce(state.range(0) != 0);
    const Positions at = positions();
    editor().grabFocus();
    editor().select(at.first);
    settle();
    bool toSecond = true;
    for (auto _ : state) {
        const TextRange target = toSecond ? at.second : at.first;
        toSecond = !toSecond;
        state.SetIterationTime(seconds([&] { editor().select(target); }));
        settle();
    }
}

// One of the controller's refreshers on a text revision it has not scanned yet.
void afterUnseenEdit(benchmark::State& state, const std::function<void()>& refresh) {
    openNavigatorOnce(state.range(0) != 0);
    const Positions at = positions();
    editor().grabFocus();
    editor().select(at.first);
    settle();
    for (auto _ : state) {
        editUnseen();
        settle();
        state.SetIterationTime(seconds(refresh));
        settle();
    }
}

void navigatorRebuild(benchmark::State& state) {
    afterUnseenEdit(state, [] { controller->refreshNavigator(); });
}

void followCaret(benchmark::State& state) {
    afterUnseenEdit(state, [] { controller->syncRuleFromCaret(); });
}

void inspectorFields(benchmark::State& state) {
    afterUnseenEdit(state, [] { controller->refreshFields(); });
}

void probeBufferText(benchmark::State& state) {
    for (auto _ : state) {
        editUnseen();
        settle();
        std::string text;
        state.SetIterationTime(seconds([&] { text = editor().text(); }));
        benchmark::DoNotOptimize(text);
    }
}
void probeUtf16(benchmark::State& state) {
    const std::string text = editor().text();
    for (auto _ : state) {
        std::u16string converted;
        state.SetIterationTime(seconds([&] { converted = toUtf16(text); }));
        benchmark::DoNotOptimize(converted);
    }
}

void registerAll() {
    benchmark::RegisterBenchmark("Probe/BufferText", probeBufferText)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Probe/Utf16", probeUtf16)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const auto add = [](const char* name, void (*function)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, function)
            ->ArgName("navigatorOpened")
            ->Arg(0)
            ->Arg(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
    };
    add("Keystroke", keystroke);
    add("Keystroke/Typed", typedKeystroke);
    add("CaretMove", caretMove);
    add("NavigatorRebuild", navigatorRebuild);
    add("Parts/SyncRuleFromCaret", followCaret);
    add("Parts/RefreshFields", inspectorFields);
}

// The controller keeps its workspace and drafts under the data folder: the benchmark gets
// folders of its own, never the user's.
std::filesystem::path privateFolders() {
    std::string pattern =
        (std::filesystem::path(g_get_tmp_dir()) / "quarnet-editor-bench-XXXXXX").string();
    const char* created = g_mkdtemp(pattern.data());
    if (!created) {
        return {};
    }
    for (const char* variable : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
        g_setenv(variable, created, TRUE);
    }
    return created;
}

} // namespace

} // namespace quarnet::bench

int main(int argc, char** argv) {
    using namespace quarnet;
    using namespace quarnet::bench;
    const std::filesystem::path folder = privateFolders();
    if (folder.empty()) {
        std::cerr << "no temporary folder\n";
        return 1;
    }
    if (geteuid() == 0) {
        // WebKit's bubblewrap sandbox cannot start as root inside a container.
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    CSSLocalization::initialize();
    gtk_disable_setlocale();
    if (!gtk_init_check()) {
        std::cerr << "editor-bench needs a display (run it under xvfb-run)\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);

    int status = 0;
    {
        const auto application =
            Gtk::Application::create(std::string(config::applicationID) + ".EditorBench",
                                     Gio::Application::Flags::NON_UNIQUE);
        application->register_application();
        auto delegate = std::make_unique<AppDelegate>(*application);
        controller = delegate.get();
        delegate->applicationDidFinishLaunching();
        settle();
        if (!delegate->code) {
            std::cerr << "the controller has no code editor\n";
            status = 1;
        } else {
            delegate->replaceCode(generatedStylesheet(stylesheetBytes), Undo::discardHistory);
            delegate->refreshNavigator();
            settle();
            std::cout << "stylesheet: " << editor().text().size() << " bytes, "
                      << delegate->navigator->size() - 1 << " rules\n";
            registerAll();
            benchmark::RunSpecifiedBenchmarks();
        }
        controller = nullptr;
        delegate.reset();
        settle();
    }
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return status;
}
