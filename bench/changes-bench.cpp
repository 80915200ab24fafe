// What the changes window costs on a large copy: listing a tab's changes (a diff per copy)
// is redone each time the window refills, after the typing rests; a rebase merges the whole
// text three ways. Both run on the main loop.

#include "StylesheetGenerator.hpp"
#include "changes/model/StylesheetChanges.hpp"
#include "changes/model/TextDiff.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using namespace quarnet;

constexpr std::size_t megabyte = 1 << 20;
const std::string key = "https://a.test/|sheet:link:https://a.test/css/framework.css#0";

// The text with `count` one-character edits spread evenly through it.
std::string edited(std::string text, int count, char replacement) {
    for (int edit = 1; edit <= count; ++edit) {
        std::size_t at =
            text.size() * static_cast<std::size_t>(edit) / static_cast<std::size_t>(count + 1);
        // On an ASCII letter, so that the text stays valid UTF-8.
        while (at < text.size() && !(text[at] >= 'a' && text[at] <= 'z')) {
            ++at;
        }
        if (at < text.size()) {
            text[at] = replacement;
        }
    }
    return text;
}

void tabChangesOfACopy(benchmark::State& state) {
    const std::string base = bench::generatedStylesheet(megabyte);
    PreviewTabState tab;
    tab.virtualBase[key] = base;
    tab.virtualCache[key] = edited(base, static_cast<int>(state.range(0)), 'Q');
    tab.overrideCSS = "h1 { color: red; }\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(patchText({tabChanges(tab, 1, nullptr)}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * base.size()));
}
BENCHMARK(tabChangesOfACopy)->Arg(1)->Arg(20)->Arg(500)->Unit(benchmark::kMillisecond);

void rebaseApart(benchmark::State& state) {
    const std::string base = bench::generatedStylesheet(megabyte);
    const std::string mine = edited(base, 20, 'Q');
    // The site's edits fall between the user's.
    const std::string theirs = edited(base, 21, 'Z');
    for (auto _ : state) {
        benchmark::DoNotOptimize(mergeTexts(base, mine, theirs, {"base", "mine", "theirs"}));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * base.size()));
}
BENCHMARK(rebaseApart)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
