// Sixteen tabs, each shown once, in the real controller: the memory the application and its
// WebKit processes hold with one tab, with sixteen tabs that all keep their pages, and once the
// fifteen hidden ones have gone to sleep. Memory is the proportional set size summed over the
// application and every process it started (/proc/PID/smaps_rollup), after a short pause that
// lets processes end and the freed memory go back. The rows run in order, each a step of one
// session; the time of a row is the time its step took.

#include "ControllerBench.hpp"
#include "ProcessMemory.hpp"
#include "app/App.hpp"
#include "tabs/PreviewTab.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <malloc.h>
#include <unistd.h>
#include <webkit/webkit.h>

namespace quarnet::bench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::size_t tabCount = 16;

AppDelegate* controller = nullptr;
double oneTabMiB = 0;

bool loaded(const PreviewTab& tab) {
    return tab.started && tab.finished && !tab.didNavigate && tab.view &&
           !webkit_web_view_is_loading(tab.view.get());
}

// The memory once things have settled, and how many processes hold it besides the application.
void measure(benchmark::State& state) {
    runFor(1500ms);
    malloc_trim(0);
    const double mebibytes = static_cast<double>(treePssKiB(getpid())) / 1024.0;
    state.counters["pss_MiB"] = mebibytes;
    state.counters["processes"] = static_cast<double>(processTree(getpid()).size() - 1);
    if (oneTabMiB > 0) {
        state.counters["against_one_tab"] = mebibytes / oneTabMiB;
    } else {
        oneTabMiB = mebibytes;
    }
}

template <typename Step> void timedStep(benchmark::State& state, Step step) {
    for (auto _ : state) {
        const auto start = Clock::now();
        if (!step()) {
            state.SkipWithError("the tabs did not get there");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    measure(state);
}

// The sample page in the one tab of a fresh start.
void oneTab(benchmark::State& state) {
    timedStep(state, [] { return iterateUntil([] { return loaded(*controller->activeTab); }); });
}

// Fifteen more tabs, each shown as it opens and its page loaded, then the first shown again:
// every page is still held.
void sixteenShownOnce(benchmark::State& state) {
    timedStep(state, [] {
        while (controller->tabs.size() < tabCount) {
            controller->addPreviewTab(std::nullopt);
            if (!iterateUntil([] { return loaded(*controller->activeTab); })) {
                return false;
            }
        }
        controller->selectPreviewTab(0);
        return iterateUntil([] { return loaded(*controller->activeTab); });
    });
}

// The hidden tabs asked to sleep, as their timers do after five minutes out of sight.
void sixteenAsleep(benchmark::State& state) {
    timedStep(state, [] {
        for (const auto& tab : controller->tabs) {
            if (tab.get() != controller->activeTab) {
                tab->sleepTimer.cancel();
                controller->considerTabSleep(*tab);
            }
        }
        return iterateUntil([] {
            for (const auto& tab : controller->tabs) {
                if (tab.get() != controller->activeTab && !tab->asleep) {
                    return false;
                }
            }
            return true;
        });
    });
}

} // namespace

} // namespace quarnet::bench

int main(int argc, char** argv) {
    using namespace quarnet::bench;
    return runWithController(argc, argv, "quarnet-tabs-bench",
                             [](quarnet::AppDelegate& app, const std::filesystem::path&) {
                                 controller = &app;
                                 using Step = void (*)(benchmark::State&);
                                 const std::pair<const char*, Step> rows[] = {
                                     {"Tabs/OneTab", oneTab},
                                     {"Tabs/SixteenShownOnce", sixteenShownOnce},
                                     {"Tabs/SixteenAsleep", sixteenAsleep}};
                                 for (const auto& [name, step] : rows) {
                                     benchmark::RegisterBenchmark(name, step)
                                         ->UseManualTime()
                                         ->Unit(benchmark::kMillisecond)
                                         ->Iterations(1);
                                 }
                                 benchmark::RunSpecifiedBenchmarks();
                                 controller = nullptr;
                                 return 0;
                             });
}
