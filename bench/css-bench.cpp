// The CSS model on a large stylesheet: every scan that runs after an edit or a caret move,
// against a baseline single pass that only counts "{" outside comments and quotes.
//
// Corpora: a generated 1 MB stylesheet, a generated 575 KB minified theme (one line, most of
// it an embedded font), and the file named by BENCH_CSS when it is set.

#include "StylesheetGenerator.hpp"
#include "css/CSSBraceEditing.hpp"
#include "css/CSSDocument.hpp"
#include "css/CSSFormatting.hpp"
#include "css/CSSInspector.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

namespace quarnet::bench {

namespace {

// The same stylesheet is held in both encodings: the scans read text, while utf8 feeds the
// decoding rows and the byte counts. Registered rows share it as const, so no row can change what
// another one measures.
struct Corpus {
    std::string name;
    std::string utf8;
    std::u16string text;
    // A plain rule near the end, for the inspector reads and writes.
    std::optional<CSSRule> lateRule;
    // Set together with lateRule, from that rule's first declaration; empty when lateRule is.
    std::u16string lateProperty;
};

std::optional<Corpus> makeCorpus(std::string name, std::string utf8) {
    std::optional<std::u16string> text = decodeUtf8(utf8);
    if (!text) {
        std::cerr << name << " is not valid UTF-8; skipped\n";
        return std::nullopt;
    }
    // The name and bytes are moved only here, after decoding has succeeded, because the failure
    // message above still needs the name.
    Corpus corpus{std::move(name), std::move(utf8), std::move(*text), std::nullopt, {}};
    const CSSInspector inspector(corpus.text);
    const std::vector<CSSRule> rules = inspector.document().allRules();
    // Walking from the back stops at the last rule that has a declaration and is editable. If
    // there is none, lateRule stays empty and the corpus is still returned; only the two late-rule
    // rows report an error.
    for (auto rule = rules.rbegin(); rule != rules.rend(); ++rule) {
        // The body's range counts UTF-16 units, so it is cut from text and not from utf8.
        const std::vector<CSSDeclaration> declarations = CSSDocument::declarations(
            std::u16string_view(corpus.text).substr(rule->body.location, rule->body.length));
        if (!declarations.empty() && inspector.editable(*rule)) {
            corpus.lateRule = *rule;
            corpus.lateProperty = declarations.front().property;
            break;
        }
    }
    return corpus;
}

// What any scan must at least do: one pass over the units, skipping comments and quotes.
std::int64_t countOpeningBraces(std::u16string_view text) {
    std::int64_t count = 0;
    const std::size_t size = text.size();
    for (std::size_t index = 0; index < size; ++index) {
        const char16_t unit = text[index];
        if (unit == u'/' && index + 1 < size && text[index + 1] == u'*') {
            const std::size_t close = text.find(u"*/", index + 2);
            index = close == std::u16string_view::npos ? size : close + 1;
        } else if (unit == u'"' || unit == u'\'') {
            ++index;
            while (index < size && text[index] != unit) {
                // A backslash skips the unit after it, so an escaped quote does not end the
                // string. The step may land past the end, which is why the bound is tested before
                // each read. A quote that never closes swallows the rest of the text, line breaks
                // included.
                index += text[index] == u'\\' ? 2 : 1;
            }
        } else if (unit == u'{') {
            ++count;
        }
    }
    return count;
}

// Adds one row named "corpus/name". The lambda keeps its own shared_ptr because rows run long
// after registration, when the pointers made in main are gone.
template <typename Operation>
void registerOn(const std::shared_ptr<const Corpus>& corpus, const std::string& name,
                Operation operation) {
    benchmark::RegisterBenchmark((corpus->name + "/" + name).c_str(), [corpus, operation](
                                                                          benchmark::State& state) {
        for (auto _ : state) {
            operation(*corpus, state);
        }
        // Every row is credited with the whole UTF-8 size per iteration, even if it works on one
        // rule, so the throughputs of a corpus compare directly with its baseline.
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                static_cast<std::int64_t>(corpus->utf8.size()));
    })->Unit(benchmark::kMillisecond);
}

void registerCorpus(const std::shared_ptr<const Corpus>& corpus) {
    // An empty range, as a caret is, at half the count of UTF-16 units: 1000 units give 500.
    const TextRange middle{static_cast<std::int64_t>(corpus->text.size() / 2), 0};
    registerOn(corpus, "baseline-brace-count", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(countOpeningBraces(c.text));
    });
    registerOn(corpus, "allRules", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSDocument(c.text).allRules());
    });
    // What the editor adds to allRules for nesting: the bodies read again for their blocks.
    registerOn(corpus, "nestedRules",
               [rules = std::make_shared<const std::vector<CSSRule>>(
                    CSSDocument(corpus->text).allRules())](const Corpus& c, benchmark::State&) {
                   // The rules were read once at registration, so allRules is not in this row's
                   // time; the keystroke cycle pays for both.
                   benchmark::DoNotOptimize(nestedRules(c.text, *rules));
               });
    registerOn(corpus, "rules", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSDocument(c.text).rules());
    });
    registerOn(corpus, "braceError", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSDocument(c.text).braceError());
    });
    registerOn(corpus, "issue", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSBraceEditing::issue(c.text));
    });
    registerOn(corpus, "isComplete", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSInspector(c.text).isComplete());
    });
    registerOn(corpus, "utf8-to-utf16", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(toUtf16(c.utf8));
    });
    registerOn(corpus, "rule-at-middle", [middle](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSInspector(c.text).rule(middle));
    });
    registerOn(corpus, "values-late-rule", [](const Corpus& c, benchmark::State& state) {
        if (!c.lateRule) {
            state.SkipWithError("no editable rule");
            return;
        }
        benchmark::DoNotOptimize(CSSInspector(c.text).values(*c.lateRule));
    });
    registerOn(corpus, "changing-late-rule", [](const Corpus& c, benchmark::State& state) {
        if (!c.lateRule) {
            state.SkipWithError("no editable rule");
            return;
        }
        benchmark::DoNotOptimize(
            CSSInspector(c.text).changing(c.lateProperty, u"inherit", *c.lateRule));
    });
    registerOn(corpus, "format", [](const Corpus& c, benchmark::State&) {
        benchmark::DoNotOptimize(CSSFormatting::format(c.text));
    });
    // What the editor does after one keystroke: take the buffer's UTF-8 text, then refresh
    // the navigator, the inspector's rule, its enabled state and the brace warning.
    registerOn(corpus, "keystroke-cycle", [middle](const Corpus& c, benchmark::State&) {
        // Decoded anew in each iteration, since the text is moved into the inspector below. The
        // rule scans must come before that move, and the brace check after it reads the
        // inspector's text.
        std::u16string text = toUtf16(c.utf8);
        const std::vector<CSSRule> rules = CSSDocument(text).allRules();
        benchmark::DoNotOptimize(nestedRules(text, rules));
        const CSSInspector inspector(std::move(text));
        benchmark::DoNotOptimize(inspector.rule(middle));
        benchmark::DoNotOptimize(inspector.isComplete());
        benchmark::DoNotOptimize(CSSBraceEditing::issue(inspector.text()));
    });
}

// Empty only when the file cannot be opened; an empty file gives an empty string. Binary mode
// keeps the bytes as they are on disk.
std::optional<std::string> readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

} // namespace

} // namespace quarnet::bench

int main(int argc, char** argv) {
    using namespace quarnet::bench;
    if (auto corpus = makeCorpus("generated-1MB", generatedStylesheet(1 << 20))) {
        registerCorpus(std::make_shared<const Corpus>(std::move(*corpus)));
    }
    if (auto corpus = makeCorpus("minified-theme-575KB", generatedMinifiedTheme(575 * 1024))) {
        registerCorpus(std::make_shared<const Corpus>(std::move(*corpus)));
    }
    // Unset and empty both mean no third corpus. An unreadable or badly encoded file is reported,
    // and the generated corpora still run.
    if (const char* path = std::getenv("BENCH_CSS"); path != nullptr && *path != '\0') {
        if (std::optional<std::string> bytes = readFile(path)) {
            if (auto corpus = makeCorpus(std::string("BENCH_CSS:") + path, std::move(*bytes))) {
                registerCorpus(std::make_shared<const Corpus>(std::move(*corpus)));
            }
        } else {
            std::cerr << "BENCH_CSS: cannot read " << path << "\n";
        }
    }
    // Initialize takes the flags it knows out of argv, so whatever remains is unrecognized and
    // ends the program before a row runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
