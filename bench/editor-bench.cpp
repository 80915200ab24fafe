// The code editor on a generated 1 MB stylesheet, in the real controller with its real
// windows: how long the main thread works for one keystroke, one caret move and one rebuild
// of the selector navigator. Each figure is the controller's own reaction (the handlers the
// editor's notifications run), timed around the notification; GTK's insertion, layout and
// drawing are not in them. "Typed" rows time the whole synchronous delivery of a key press
// through the input method instead, GTK's insertion included.
//
// Every row runs twice: first all of them with the navigator's list never shown, then all of
// them again after the user opened the navigator once (its list widget then exists and
// follows every refill).
//
// The MinifiedTheme rows work on a page whose theme is a generated 575 KB one-line stylesheet,
// most of it an embedded font: opening it as a virtual copy, formatting it and locating a
// rule in it. Each is the main thread's CPU time from the action until the main loop has
// nothing left to do (the page's answers, GTK's layout and highlighting included); the time
// the main thread sleeps waiting for the web process is not in it.

#include "ControllerBench.hpp"
#include "QuarnetConfig.hpp"
#include "StylesheetGenerator.hpp"
#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "stylesheets/model/VirtualRecord.hpp"
#include "tabs/PreviewTab.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>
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

template <typename Work> double seconds(Work&& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Caret positions in two different rules near the middle of the text: in the body of
// each, and in the selector of the first.
struct Positions {
    TextRange body;
    TextRange otherBody;
    TextRange selector;
};

Positions positions() {
    const CSSDocument document(toUtf16(editor().text()));
    const auto rules = document.allRules();
    const auto ruleFrom = [&](std::size_t index) -> const CSSRule& {
        index = std::min(index, rules.size() - 1);
        while (index + 1 < rules.size() && rules[index].body.length <= 4) {
            ++index;
        }
        return rules[index];
    };
    const CSSRule& first = ruleFrom(rules.size() / 2);
    const CSSRule& other = ruleFrom(rules.size() / 2 + 40);
    return Positions{TextRange{first.body.location + 2, 0}, TextRange{other.body.location + 2, 0},
                     TextRange{document.editingRange(first).location + 1, 0}};
}

// The navigator's list widget is made when it first pops up and follows every refill after;
// there is no going back.
void showNavigatorOnce() {
    static bool shown = false;
    if (std::exchange(shown, true)) {
        return;
    }
    controller->editorViews.navigator->popup();
    settle();
    controller->editorViews.navigator->popdown();
    settle();
}

// Starts each benchmark with the caret in place and the editor focused, as the user works.
void prepare(benchmark::State& state, TextRange caret) {
    editor().grabFocus();
    editor().select(caret);
    settle();
}

// Types "x" at the caret, or deletes the "x" typed before it, as one user action. The
// controller sees it only when `seen`; otherwise its next query meets a text revision it
// has not scanned yet, as the first query after a keystroke does.
void toggleCharacter(bool seen) {
    const bool wasUpdating = std::exchange(controller->updating, !seen);
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(editor().buffer());
    GtkTextIter caret;
    gtk_text_buffer_get_iter_at_mark(buffer, &caret, gtk_text_buffer_get_insert(buffer));
    GtkTextIter before = caret;
    gtk_text_buffer_begin_user_action(buffer);
    if (gtk_text_iter_backward_char(&before) && gtk_text_iter_get_char(&before) == 'x') {
        gtk_text_buffer_delete(buffer, &before, &caret);
    } else {
        gtk_text_buffer_insert(buffer, &caret, "x", 1);
    }
    gtk_text_buffer_end_user_action(buffer);
    controller->updating = wasUpdating;
    controller->pending.cancel();
}

// A user keystroke: the controller's reactions to the text change and to the caret that the
// typing moved, as the editor reports them.
void keystrokeAt(benchmark::State& state, TextRange caret) {
    prepare(state, caret);
    for (auto _ : state) {
        toggleCharacter(false);
        state.SetIterationTime(seconds([] {
            controller->textDidChange(editor());
            controller->textViewDidChangeSelection(editor());
        }));
        controller->pending.cancel();
        settle();
    }
}

// The same reactions without the inspector's refresh, which has a row of its own below: what
// the editor's side of the controller costs (caret following and the navigator).
void editorPartOfKeystroke(benchmark::State& state) {
    prepare(state, positions().body);
    for (auto _ : state) {
        toggleCharacter(false);
        state.SetIterationTime(seconds([] {
            controller->textDidChange(editor());
            controller->syncRuleFromCaret();
            controller->refreshNavigator();
        }));
        controller->pending.cancel();
        settle();
    }
}

void keystroke(benchmark::State& state) {
    keystrokeAt(state, positions().body);
}

void keystrokeInSelector(benchmark::State& state) {
    keystrokeAt(state, positions().selector);
}

// The same keystroke through the input method, GTK's insertion and the editor's own signal
// handling included.
void typedKeystroke(benchmark::State& state) {
    prepare(state, positions().body);
    for (auto _ : state) {
        state.SetIterationTime(
            seconds([&] { g_signal_emit_by_name(editor().inputMethod(), "commit", "x"); }));
        controller->pending.cancel();
        settle();
    }
}

// A user caret move between two rules of an unchanged text.
void caretMove(benchmark::State& state) {
    const Positions at = positions();
    prepare(state, at.body);
    bool toOther = true;
    for (auto _ : state) {
        const TextRange target = toOther ? at.otherBody : at.body;
        toOther = !toOther;
        state.SetIterationTime(seconds([&] { editor().select(target); }));
        settle();
    }
}

// The controller's own work when the pause after typing ends and the text is applied: what
// the main thread does before the page restyles in its web process (sending the text,
// refreshing the views, saving the workspace, asking for the unsupported-declaration count).
void apply(benchmark::State& state) {
    prepare(state, positions().body);
    for (auto _ : state) {
        toggleCharacter(false);
        controller->textDidChange(editor());
        controller->textViewDidChangeSelection(editor());
        controller->pending.cancel();
        settle();
        state.SetIterationTime(seconds([] { controller->applyCSS(); }));
        settle();
    }
}

// The navigator refilled after an edit it has not seen, which changes no rule's title (in a
// body) or the title of one rule (in a selector).
void navigatorRebuildAt(benchmark::State& state, TextRange caret) {
    prepare(state, caret);
    for (auto _ : state) {
        toggleCharacter(false);
        settle();
        state.SetIterationTime(seconds([] { controller->refreshNavigator(); }));
        settle();
    }
}

void navigatorRebuild(benchmark::State& state) {
    navigatorRebuildAt(state, positions().body);
}

void navigatorRebuildTitleChanged(benchmark::State& state) {
    navigatorRebuildAt(state, positions().selector);
}

// One step of the caret-move path on its own, on an unchanged text after the steps before it.
void caretMoveStep(benchmark::State& state, void (AppDelegate::*step)()) {
    const Positions at = positions();
    prepare(state, at.body);
    bool toOther = true;
    for (auto _ : state) {
        const TextRange target = toOther ? at.otherBody : at.body;
        toOther = !toOther;
        editor().select(target); // the whole path runs once, untimed
        settle();
        state.SetIterationTime(seconds([&] { (controller->*step)(); }));
        settle();
    }
}

void syncStep(benchmark::State& state) {
    caretMoveStep(state, &AppDelegate::syncRuleFromCaret);
}
void navigatorStep(benchmark::State& state) {
    caretMoveStep(state, &AppDelegate::refreshNavigator);
}
void fieldsStep(benchmark::State& state) {
    caretMoveStep(state, &AppDelegate::refreshFields);
}

// Every iteration also does untimed work (the edit, the rest of the path, the main loop's
// layout and highlighting), many times longer than the timed part for some rows: a fixed
// count keeps the run short and every row equally sampled.
constexpr benchmark::IterationCount iterations = 40;

// Benchmarks run in the order they are registered.
// The texts the keystroke rows compare: the generated 1 MB stylesheet every other row works
// on, five times as much of it, and a text that holds only the rule typed into (what typing
// into an empty override comes to, with the same work for the caret's rule and the inspector).
enum class Text { oneMB, fiveMB, oneRule };

void useText(Text wanted) {
    static Text loaded = Text::oneMB;
    if (wanted == loaded) {
        return;
    }
    const std::string text =
        wanted == Text::oneRule
            ? std::string(".only { color: red; margin: 0 4px; }\n")
            : generatedStylesheet(wanted == Text::fiveMB ? 5 * stylesheetBytes : stylesheetBytes);
    controller->replaceCode(text, Undo::discardHistory);
    controller->refreshNavigator();
    settle();
    loaded = wanted;
}

void registerAll() {
    const std::pair<const char*, void (*)(benchmark::State&)> rows[] = {
        {"Keystroke", keystroke},
        {"Keystroke/InSelector", keystrokeInSelector},
        {"Keystroke/Typed", typedKeystroke},
        {"Keystroke/WithoutFields", editorPartOfKeystroke},
        {"CaretMove", caretMove},
        {"CaretMove/SyncRuleFromCaret", syncStep},
        {"CaretMove/RefreshNavigator", navigatorStep},
        {"CaretMove/RefreshFields", fieldsStep},
        {"Apply", apply},
        {"NavigatorRebuild", navigatorRebuild},
        {"NavigatorRebuild/TitleChanged", navigatorRebuildTitleChanged},
    };
    // The keystroke on the other texts, right after the rows on 1 MB.
    const std::tuple<const char*, Text, void (*)(benchmark::State&)> sized[] = {
        {"Keystroke/EmptyText", Text::oneRule, keystroke},
        {"Keystroke/EmptyText/Typed", Text::oneRule, typedKeystroke},
        {"Keystroke/FiveMB", Text::fiveMB, keystroke},
        {"Keystroke/FiveMB/InSelector", Text::fiveMB, keystrokeInSelector},
        {"Keystroke/FiveMB/Typed", Text::fiveMB, typedKeystroke},
    };
    const auto add = [](const std::string& name, bool shown, Text text,
                        void (*function)(benchmark::State&)) {
        const std::string fullName = name + (shown ? "/NavigatorShown" : "/NavigatorNeverShown");
        benchmark::RegisterBenchmark(fullName.c_str(),
                                     [shown, text, function](benchmark::State& state) {
                                         useText(text);
                                         if (shown) {
                                             showNavigatorOnce();
                                         }
                                         function(state);
                                     })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations);
    };
    for (const bool shown : {false, true}) {
        for (const auto& [name, function] : rows) {
            add(name, shown, Text::oneMB, function);
        }
        for (const auto& [name, text, function] : sized) {
            add(name, shown, text, function);
        }
    }
    // The rows after these work on the 1 MB text again.
    benchmark::RegisterBenchmark("Keystroke/BackToOneMB", [](benchmark::State& state) {
        useText(Text::oneMB);
        for (auto _ : state) {
        }
    })->Iterations(1);
}

// ---- A minified theme --------------------------------------------------------------------

constexpr std::size_t themeBytes = 575 * 1024;

// The page that links the theme, and the theme's record once the page has listed it.
struct ThemePage {
    std::filesystem::path folder;
    std::optional<VirtualRecord> copy;
};

ThemePage themePage;

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the main loop until the condition holds and then until nothing has happened for a
// while (answers from the page, layout, highlighting); false when the condition never held.
// The main thread's CPU seconds since `start`, until the condition held and in all.
struct StepCost {
    double shown = 0;
    double total = 0;
};

std::optional<StepCost> runUntilQuiet(double start, const std::function<bool()>& condition) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (Clock::now() > deadline) {
            return std::nullopt;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    StepCost cost{threadSeconds() - start, 0};
    auto quietSince = Clock::now();
    while (Clock::now() - quietSince < std::chrono::milliseconds(150) && Clock::now() < deadline) {
        if (g_main_context_iteration(nullptr, FALSE)) {
            quietSince = Clock::now();
        } else {
            g_usleep(1000);
        }
    }
    cost.total = threadSeconds() - start;
    return cost;
}
bool loadThemePage() {
    std::error_code error;
    std::filesystem::create_directories(themePage.folder, error);
    std::ofstream(themePage.folder / "theme.css", std::ios::binary)
        << generatedMinifiedTheme(themeBytes);
    std::ofstream(themePage.folder / "deck.html", std::ios::binary)
        << "<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" "
           "href=\"theme.css\"></head><body><div class=\"reveal\"><h3 id=\"subtitle\">"
           "Subtitle</h3></div></body></html>";
    controller->openLocalPreview(themePage.folder / "deck.html", themePage.folder);
    return runUntilQuiet(threadSeconds(),
                         [] {
                             if (!controller->activeTab->finished) {
                                 return false;
                             }
                             controller->refreshSources();
                             for (const SourceRecord& source : controller->sourceRecords) {
                                 if (source.readable && source.name &&
                                     source.name->ends_with("/theme.css")) {
                                     themePage.copy = VirtualRecord::from(source);
                                 }
                             }
                             return themePage.copy.has_value();
                         })
        .has_value();
}

// The copy is closed and forgotten, so that the next opening fetches the page's text.
void forgetTheCopy() {
    controller->showOverrides();
    controller->tabState().virtualCache.erase(themePage.copy->key);
    controller->tabState().formatChoices.clear();
    settle();
}

VirtualRecord headingRecord() {
    VirtualRecord record = *themePage.copy;
    record.selector = ".reveal h3";
    return record;
}

// The fetch of the page's text runs in the web process; the main thread shows the copy.
std::optional<StepCost> openTheCopy() {
    const double start = threadSeconds();
    controller->openVirtual(*themePage.copy);
    return runUntilQuiet(start, [] {
        return controller->tabState().activeSource == themePage.copy->key &&
               editor().length() > static_cast<std::int64_t>(themeBytes / 2);
    });
}

std::optional<StepCost> formatTheCopy() {
    const double start = threadSeconds();
    controller->formatCSS();
    return runUntilQuiet(start, [] { return !CSSFormatting::looksMinified(editor().text16()); });
}

// A click on the heading, then its rule in the match list: the copy is already open.
std::optional<StepCost> locateTheHeading() {
    const double start = threadSeconds();
    controller->openVirtual(headingRecord());
    return runUntilQuiet(start, [] { return controller->targetRule().has_value(); });
}

using ThemeStep = std::optional<StepCost> (*)();

// The row's time is the main thread's CPU time in all; "shown_ms" counts it only until the
// step's result is on screen, the work GTK does afterwards in idle slices (layout, syntax
// highlighting) and the page's answers left out.
void themeRow(benchmark::State& state, ThemeStep timed) {
    // The page comes when the first of these rows runs; the rows before use the sample page.
    // The user's own CSS is a few rules here, not the megabyte of the rows before.
    if (!themePage.copy) {
        controller->replaceCode(".reveal h3 { letter-spacing: 1px; }\n", Undo::discardHistory);
        if (!loadThemePage()) {
            state.SkipWithError("the theme page did not load");
            return;
        }
    }
    double shown = 0;
    for (auto _ : state) {
        forgetTheCopy();
        StepCost iteration;
        for (const ThemeStep step : {openTheCopy, formatTheCopy, locateTheHeading}) {
            const auto cost = step();
            if (!cost) {
                state.SkipWithError("a step did not finish");
                return;
            }
            if (step == timed || timed == nullptr) {
                iteration.shown += cost->shown;
                iteration.total += cost->total;
            }
        }
        if (!controller->targetRule() || CSSFormatting::looksMinified(editor().text16())) {
            state.SkipWithError("the copy did not open formatted with its rule located");
            return;
        }
        shown += iteration.shown;
        state.SetIterationTime(iteration.total);
    }
    state.counters["shown_ms"] =
        benchmark::Counter(shown * 1000, benchmark::Counter::kAvgIterations);
}

void registerThemeRows() {
    const std::pair<const char*, ThemeStep> rows[] = {
        {"MinifiedTheme/OpenAsCopy", openTheCopy},
        {"MinifiedTheme/Format", formatTheCopy},
        {"MinifiedTheme/LocateRule", locateTheHeading},
        {"MinifiedTheme/AllThree", nullptr},
    };
    for (const auto& [name, step] : rows) {
        benchmark::RegisterBenchmark(
            name, [step = step](benchmark::State& state) { themeRow(state, step); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(8);
    }
}

} // namespace

} // namespace quarnet::bench

int main(int argc, char** argv) {
    using namespace quarnet;
    using namespace quarnet::bench;
    return runWithController(
        argc, argv, "quarnet-editor-bench",
        [](AppDelegate& delegate, const std::filesystem::path& folder) {
            controller = &delegate;
            int status = 0;
            if (!delegate.code) {
                std::cerr << "the controller has no code editor\n";
                status = 1;
            } else {
                delegate.replaceCode(generatedStylesheet(stylesheetBytes), Undo::discardHistory);
                delegate.refreshNavigator();
                settle();
                std::cout << "stylesheet: " << editor().text().size() << " bytes, "
                          << delegate.editorViews.navigator->size() - 1 << " rules\n";
                registerAll();
                themePage.folder = folder / "deck";
                registerThemeRows();
                benchmark::RunSpecifiedBenchmarks();
            }
            controller = nullptr;
            return status;
        });
}
