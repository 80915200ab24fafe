// The page bridge on a large page: how long one selection report takes, and how long the
// page takes to restyle after the override CSS changes. Both are measured inside the page
// (performance.now() around the bridge's own work) and from the application's side (from
// sending the script to the answer arriving), in a real WebKitWebView set up as the preview
// sets one up.
//
// The page: 2,000 elements and 5,000 style rules across three linked stylesheets, served
// through the local-page scheme so that the bridge reads every rule. The override CSS:
// about 200 KB of rules that all match elements of the page.
//
// The FirstReport rows load the page afresh and select an element as soon as the bridge is
// ready: the time from the load to the first selection report, which includes reading and
// scanning every stylesheet's text. The same page once more with a fourth stylesheet, a
// 575 KB minified theme on one line that is mostly an embedded font, shows what such a
// theme adds.

#include "StylesheetGenerator.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/JavaScriptValue.hpp"
#include "platform/LocalPages.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/SignalConnection.hpp"
#include "platform/WebKitDeleters.hpp"
#include "preview/model/JsString.hpp"
#include "preview/model/SentTexts.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtk/gtk.h>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <webkit/webkit.h>

namespace quarnet::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int elementCount = 2000;
constexpr int ruleCount = 5000;
constexpr int sheetCount = 3;
constexpr std::size_t overrideBytes = 200 * 1024;

bool iterateUntil(const std::function<bool()>& condition,
                  std::chrono::seconds deadline = std::chrono::seconds(60)) {
    const auto end = Clock::now() + deadline;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

// Elements e-0 … e-1999 in sections of ten, each with classes from sets of a few dozen to a
// few hundred names, as a component framework gives them: every rule of the sheets matches
// some elements, and a selected element matches rules of every kind.
std::string generatedPage(bool withTheme = false) {
    std::ostringstream page;
    page << "<!doctype html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>bench</title>\n";
    for (int sheet = 0; sheet < sheetCount; ++sheet) {
        page << "<link rel=\"stylesheet\" href=\"sheet-" << sheet << ".css\">\n";
    }
    if (withTheme) {
        page << "<link rel=\"stylesheet\" href=\"theme.css\">\n";
    }
    page << "</head><body>\n";
    for (int element = 0; element < elementCount; ++element) {
        if (element % 10 == 0) {
            page << "<section class=\"s-" << element / 10 % 20 << "\">\n";
        }
        page << "<div id=\"e-" << element << "\" class=\"c-" << element % 200 << " k-"
             << element % 50 << "\"><span class=\"t-" << element % 100 << "\">項目 " << element
             << "</span></div>\n";
        if (element % 10 == 9) {
            page << "</section>\n";
        }
    }
    page << "</body></html>\n";
    return page.str();
}

// Rules keyed, as in real stylesheets, on classes and ids rather than on bare element names;
// one in nine sits in an @media block.
std::string generatedSheet(int sheet) {
    std::ostringstream css;
    const int first = sheet * ruleCount / sheetCount;
    const int last = (sheet + 1) * ruleCount / sheetCount;
    for (int rule = first; rule < last; ++rule) {
        // The kind of rule and the names it uses vary independently.
        const int n = rule / 6;
        const bool inMedia = rule % 9 == 0;
        if (inMedia) {
            css << "@media (min-width: " << 100 + rule % 5 << "px) {\n  ";
        }
        switch (rule % 6) {
        case 0:
            css << ".c-" << n % 200 << " { color: #" << std::hex << 0x100000 + rule * 97 % 0xeffff
                << std::dec << "; }";
            break;
        case 1:
            css << "section.s-" << n % 20 << " > .k-" << n % 50 << " { margin-left: " << rule % 9
                << "px; }";
            break;
        case 2:
            css << "#e-" << n * 7 % elementCount << " { padding: " << rule % 5 << "px; }";
            break;
        case 3:
            css << ".c-" << n % 200 << ":hover .t-" << n % 100
                << " { text-decoration: underline; }";
            break;
        case 4:
            css << "div.k-" << n % 50 << " .t-" << n % 100 << " { letter-spacing: 0." << rule % 9
                << "px; }";
            break;
        default:
            css << "[id=\"e-" << n * 11 % elementCount << "\"] .t-" << n % 100
                << " { font-weight: " << 100 * (1 + rule % 9) << "; }";
            break;
        }
        css << (inMedia ? "\n}\n" : "\n");
    }
    return css.str();
}

// Rules over the page's classes until the text reaches the size; `shade` changes every colour,
// so each iteration applies a text the engine has not parsed (and cached) before, as typing does.
std::string overrideCSS(int shade) {
    std::ostringstream css;
    for (int rule = 0; css.tellp() < static_cast<std::streamoff>(overrideBytes); ++rule) {
        css << "section.s-" << rule % 20 << " .c-" << rule % 200 << " .t-" << rule % 100
            << " { color: rgb(" << (rule + shade) % 255 << ", " << shade % 255
            << ", 40); border-bottom: 1px solid #" << std::hex
            << (0x100000 + rule * 37 + shade) % 0xffffff << std::dec << "; }\n";
    }
    return css.str();
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// One web view as the preview makes it: the bridge at document end in its private world and
// the "quarnet" handler there, in a shown window so the page lays out and paints.
class BenchPage {
public:
    BenchPage() {
        installLocalPages(webkit_web_context_get_default());
        session = GObjectPtr<WebKitNetworkSession>::adopt(webkit_network_session_new_ephemeral());
        manager = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
        const std::string bridge = CSSLocalization::bridgeSource();
        const GUniquePtr<WebKitUserScript> script(
            webkit_user_script_new_for_world(bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END,
                                             bridgeWorldName().c_str(), nullptr, nullptr));
        webkit_user_content_manager_add_script(manager.get(), script.get());
        view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session.get(),
                                       "user-content-manager", manager.get(), nullptr));
        messages = connectSignal(manager.get(), "script-message-received::quarnet",
                                 [this](WebKitUserContentManager*, JSCValue* message) {
                                     ++received;
                                     lastMessage = toJson(message);
                                 });
        webkit_user_content_manager_register_script_message_handler(manager.get(), "quarnet",
                                                                    bridgeWorldName().c_str());
        window = gtk_window_new();
        gtk_window_set_default_size(GTK_WINDOW(window), 1280, 900);
        gtk_window_set_child(GTK_WINDOW(window), view);
        gtk_window_present(GTK_WINDOW(window));
    }

    ~BenchPage() { gtk_window_destroy(GTK_WINDOW(window)); }

    bool load(const std::string& url) {
        const int before = received;
        webkit_web_view_load_uri(webView(), url.c_str());
        return iterateUntil(
            [&] { return received > before && !webkit_web_view_is_loading(webView()); });
    }

    // Loads the page and selects an element as soon as the bridge reports it is ready:
    // seconds from the load to that element's report.
    std::optional<double> firstReport(const std::string& url, const std::string& selector) {
        const int before = received;
        const auto start = Clock::now();
        webkit_web_view_load_uri(webView(), url.c_str());
        if (!iterateUntil([&] { return received > before; })) {
            return std::nullopt;
        }
        const int ready = received;
        evaluateScript(webView(), bridgeWorldName(),
                       "window.__quarnet?.select(" + jsString(selector) + ", true)",
                       [](ScriptResult) {});
        if (!iterateUntil([&] {
                return received > ready && lastMessage && lastMessage->contains("matches");
            })) {
            return std::nullopt;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        iterateUntil([&] { return !webkit_web_view_is_loading(webView()); });
        return elapsed;
    }

    std::optional<nlohmann::json> evaluate(const std::string& script) {
        auto answer = std::make_shared<std::optional<ScriptResult>>();
        evaluateScript(webView(), bridgeWorldName(), script,
                       [answer](ScriptResult result) { *answer = result; });
        if (!iterateUntil([&] { return answer->has_value(); })) {
            return std::nullopt;
        }
        return (*answer)->value;
    }

    std::optional<nlohmann::json> callAsync(const std::string& body,
                                            const std::map<std::string, std::string>& arguments) {
        auto answer = std::make_shared<std::optional<ScriptResult>>();
        callAsyncFunction(webView(), bridgeWorldName(), body, arguments,
                          [answer](ScriptResult result) { *answer = result; });
        if (!iterateUntil([&] { return answer->has_value(); })) {
            return std::nullopt;
        }
        if ((*answer)->error) {
            std::cerr << "script failed: " << *(*answer)->error << "\n";
        }
        return (*answer)->value;
    }

    // Waits for the next message after `count` and answers it.
    std::optional<nlohmann::json> messageAfter(int count) {
        if (!iterateUntil([&] { return received > count; })) {
            return std::nullopt;
        }
        return lastMessage;
    }

    [[nodiscard]] int messageCount() const { return received; }

private:
    [[nodiscard]] WebKitWebView* webView() const { return WEBKIT_WEB_VIEW(view); }

    GObjectPtr<WebKitNetworkSession> session;
    GObjectPtr<WebKitUserContentManager> manager;
    GtkWidget* window = nullptr;
    GtkWidget* view = nullptr;
    SignalConnection messages;
    int received = 0;
    std::optional<nlohmann::json> lastMessage;
};

BenchPage* page = nullptr;

// An element in the middle of the page, another one each time as a user clicks around: deep
// enough for a real ancestor chain, matched by rules of every kind in all three sheets, and
// with values the previous reports did not have.
std::string selectedElement(std::int64_t iteration) {
    return "#e-" + std::to_string(1000 + iteration * 7 % 500);
}

std::string plainPageURL;
std::string themePageURL;

// A fresh page each time: its first report reads and scans every stylesheet's text.
void firstReport(benchmark::State& state, const std::string& url) {
    for (auto _ : state) {
        const auto elapsed = page->firstReport(url, selectedElement(0));
        if (!elapsed) {
            state.SkipWithError("no report");
            return;
        }
        state.SetIterationTime(*elapsed);
    }
}

// The time from the select call to the report being posted, taken in the page: the report
// is built in the task that runs the call (the stylesheet texts are cached by then), so a
// zero timeout resolves right after it was posted. The first row leaves the cascade out (the
// matching rules in page order, as the report was before it had one); the second is the
// report the application gets, in cascade order with the rule each property comes from.
void selectionReportInPage(benchmark::State& state, bool cascade) {
    if (page->evaluate(std::string("window.__quarnet.setReportCascade(") +
                       (cascade ? "true" : "false") + "); true") != nlohmann::json(true)) {
        state.SkipWithError("the bridge did not take the report option");
        return;
    }
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const int before = page->messageCount();
        const auto elapsed =
            page->callAsync("const start = performance.now();"
                            "window.__quarnet.select(selector);"
                            "await new Promise((resolve) => setTimeout(resolve, 0));"
                            "return performance.now() - start;",
                            {{"selector", selectedElement(iteration++)}});
        const auto report = page->messageAfter(before);
        if (!elapsed || !elapsed->is_number() || !report || !report->contains("matches")) {
            state.SkipWithError("no report");
            return;
        }
        if ((*report)["matches"].empty()) {
            // A report without matches skipped the work the figure is about.
            state.SkipWithError("the report found no matching rules");
            return;
        }
        state.SetIterationTime(elapsed->get<double>() / 1000.0);
        state.counters["matches"] = static_cast<double>((*report)["matches"].size());
        if (cascade) {
            state.counters["winners"] =
                static_cast<double>(report->value("winners", nlohmann::json::object()).size());
        }
    }
    page->evaluate("window.__quarnet.setReportCascade(true); true");
}

// The same from the application's side: the select script sent, its report received.
void selectionReportDelivered(benchmark::State& state) {
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const int before = page->messageCount();
        const auto start = Clock::now();
        page->evaluate("window.__quarnet?.select(" + jsString(selectedElement(iteration++)) +
                       ", true)");
        const auto report = page->messageAfter(before);
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (!report) {
            state.SkipWithError("no report");
            return;
        }
        state.SetIterationTime(elapsed);
    }
}

// apply() of a 200 KB override CSS up to the restyled and laid-out page, in the page.
void applyOverrideInPage(benchmark::State& state) {
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const auto elapsed =
            page->callAsync("const start = performance.now();"
                            "if (!window.__quarnet.apply(css, true)) { return -1; }"
                            "document.body.offsetHeight;"
                            "getComputedStyle(document.querySelector('#e-1999 span')).color;"
                            "return performance.now() - start;",
                            {{"css", overrideCSS(static_cast<int>(++iteration))}});
        if (!elapsed || !elapsed->is_number() || elapsed->get<double>() < 0) {
            state.SkipWithError("apply refused");
            return;
        }
        state.SetIterationTime(elapsed->get<double>() / 1000.0);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(overrideBytes));
}

// The engine alone: the text of a plain <style> element of the page replaced by the same text,
// without the bridge, up to the same restyled value. What the bridge adds is the difference to
// InPage. The element holds a text before the first iteration: a <style> added to the page is
// not the same work (the engine restyles only what an added sheet's rules match, but every
// element after a sheet changed).
void applyOverrideEngineBaseline(benchmark::State& state) {
    page->evaluate("window.__quarnet.apply('', true)");
    page->callAsync("const style = document.createElement('style');"
                    "style.id = 'bench-baseline';"
                    "style.textContent = css;"
                    "document.head.append(style);"
                    "document.body.offsetHeight;"
                    "return 0;",
                    {{"css", overrideCSS(0)}});
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const auto elapsed =
            page->callAsync("const style = document.getElementById('bench-baseline');"
                            "const start = performance.now();"
                            "style.textContent = css;"
                            "document.body.offsetHeight;"
                            "getComputedStyle(document.querySelector('#e-1999 span')).color;"
                            "return performance.now() - start;",
                            {{"css", overrideCSS(static_cast<int>(++iteration))}});
        if (!elapsed || !elapsed->is_number()) {
            state.SkipWithError("no answer");
            return;
        }
        state.SetIterationTime(elapsed->get<double>() / 1000.0);
    }
    page->callAsync("document.getElementById('bench-baseline')?.remove(); return 0;", {});
}

// What applyCSS does: the apply call with the CSS as a script literal, and the page asked for
// a restyled value right after it.
void applyOverrideDelivered(benchmark::State& state) {
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const std::string script = "window.__quarnet?.apply(" +
                                   jsString(overrideCSS(static_cast<int>(++iteration))) + ", true)";
        const auto start = Clock::now();
        const auto applied = page->evaluate(script);
        const auto restyled =
            page->evaluate("document.body.offsetHeight; "
                           "getComputedStyle(document.querySelector('#e-1999 span')).color");
        const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (applied != nlohmann::json(true) || !restyled) {
            state.SkipWithError("apply refused");
            return;
        }
        state.SetIterationTime(elapsed);
    }
}

// The restyled value the apply rows read, and the same read appended to a call so that one
// round trip brings back both the call's answer and the restyled page.
constexpr const char* restyled = "document.body.offsetHeight;"
                                 "getComputedStyle(document.querySelector('#e-1999 span')).color;";

// No function wraps the call: the engine would read a long text in its body twice.
std::string withRestyle(const std::string& call) {
    return "var benchAnswer = " + call + "; " + restyled + " benchAnswer";
}

// What the page holds of the override, as the application keeps it while the user types.
class HeldOverride {
public:
    // The application's call for the text; the page holds it once the call has run.
    std::string deliver(const std::string& text) {
        TextDelivery delivery =
            deliverOverride(sent ? &*sent : nullptr, OutgoingText{text}, true, ++token);
        sent = std::move(delivery.sent);
        return delivery.script;
    }
    // Puts the text in place whole (untimed set-up), as after a page's readiness report.
    void applyWhole(const std::string& text) {
        sent.reset();
        page->evaluate(withRestyle(deliver(text)));
    }

private:
    std::optional<SentText> sent;
    std::int64_t token = 0;
};

// The override with the colour of one rule in the middle changed, as a typed value is.
std::string withOneDeclaration(const std::string& css, std::int64_t iteration) {
    const std::string marker = "color: rgb(";
    const std::size_t at = css.find(marker, css.size() / 2);
    const std::size_t end = css.find(')', at);
    return css.substr(0, at) + marker + std::to_string(iteration % 255) + ", 1, 2" +
           css.substr(end);
}

// Sends a call with the restyled value read in the same round trip; seconds until the answer
// is back, none when the page refused.
std::optional<double> roundTrip(const std::string& call) {
    const std::string script = withRestyle(call);
    const auto start = Clock::now();
    const auto answer = page->evaluate(script);
    const auto elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return answer == nlohmann::json(true) ? std::optional<double>(elapsed) : std::nullopt;
}

// A call timed in the page up to the restyled value, in milliseconds.
std::optional<double> inPage(const std::string& call) {
    const auto elapsed = page->callAsync("const start = performance.now();"
                                         "if (" +
                                             call + " !== true) { return -1; }" + restyled +
                                             "return performance.now() - start;",
                                         {});
    if (!elapsed || !elapsed->is_number() || elapsed->get<double>() < 0) {
        return std::nullopt;
    }
    return elapsed->get<double>();
}

// The application's road for a new text: the change against the text the page holds, applied
// and the restyled page read back, in one round trip. Every colour of the text changes, so the
// change is all of the text.
void applyOverrideRoad(benchmark::State& state) {
    HeldOverride held;
    held.applyWhole(overrideCSS(0));
    int shade = 0;
    for (auto _ : state) {
        const auto elapsed = roundTrip(held.deliver(overrideCSS(++shade)));
        if (!elapsed) {
            state.SkipWithError("apply refused");
            return;
        }
        state.SetIterationTime(*elapsed);
    }
}

// One declaration of one rule changed, in the page: the bridge sets the rule's declarations
// through the CSSOM instead of reading the whole text again.
void applyOneDeclarationInPage(benchmark::State& state) {
    HeldOverride held;
    const std::string css = overrideCSS(3);
    held.applyWhole(css);
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const auto elapsed = inPage(held.deliver(withOneDeclaration(css, ++iteration)));
        if (!elapsed) {
            state.SkipWithError("change refused");
            return;
        }
        state.SetIterationTime(*elapsed / 1000.0);
    }
}

// The same from the application's side.
void applyOneDeclarationRoad(benchmark::State& state) {
    HeldOverride held;
    const std::string css = overrideCSS(3);
    held.applyWhole(css);
    std::int64_t iteration = 0;
    for (auto _ : state) {
        const auto elapsed = roundTrip(held.deliver(withOneDeclaration(css, ++iteration)));
        if (!elapsed) {
            state.SkipWithError("change refused");
            return;
        }
        state.SetIterationTime(*elapsed);
    }
}

} // namespace

} // namespace quarnet::bench

int main(int argc, char** argv) {
    using namespace quarnet;
    using namespace quarnet::bench;
    if (geteuid() == 0) {
        // WebKit's bubblewrap sandbox cannot start as root inside a container.
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    CSSLocalization::initialize();
    gtk_disable_setlocale();
    if (!gtk_init_check()) {
        std::cerr << "bridge-bench needs a display (run it under xvfb-run)\n";
        return 1;
    }
    benchmark::Initialize(&argc, argv);

    char pattern[] = "/tmp/quarnet-bridge-bench-XXXXXX";
    const char* created = g_mkdtemp(pattern);
    if (!created) {
        std::cerr << "no temporary folder\n";
        return 1;
    }
    const std::filesystem::path folder(created);
    writeFile(folder / "page.html", generatedPage());
    writeFile(folder / "page-theme.html", generatedPage(true));
    for (int sheet = 0; sheet < sheetCount; ++sheet) {
        writeFile(folder / ("sheet-" + std::to_string(sheet) + ".css"), generatedSheet(sheet));
    }
    writeFile(folder / "theme.css", generatedMinifiedTheme(575 * 1024));

    int status = 0;
    {
        BenchPage benchPage;
        page = &benchPage;
        const auto url = localPageURL(folder / "page.html", folder);
        const auto sources = url && benchPage.load(*url)
                                 ? benchPage.evaluate("window.__quarnet?.sources()")
                                 : std::nullopt;
        if (!sources || !sources->is_array() || sources->size() != sheetCount) {
            std::cerr << "the generated page did not load with its " << sheetCount
                      << " stylesheets\n";
            status = 1;
        } else {
            // The first report fetches and aligns the stylesheet texts; the goals are for the
            // reports that follow.
            const int before = benchPage.messageCount();
            benchPage.evaluate("window.__quarnet.select('#e-1')");
            benchPage.messageAfter(before);

            benchmark::RegisterBenchmark("SelectionReport/InPage", selectionReportInPage, false)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("SelectionReport/Cascade/InPage", selectionReportInPage,
                                         true)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("SelectionReport/Delivered", selectionReportDelivered)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("ApplyOverride200KB/InPage", applyOverrideInPage)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("ApplyOverride200KB/EngineBaseline",
                                         applyOverrideEngineBaseline)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("ApplyOverride200KB/Delivered", applyOverrideDelivered)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("ApplyOverride200KB/Road", applyOverrideRoad)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("ApplyOneDeclaration200KB/InPage",
                                         applyOneDeclarationInPage)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            benchmark::RegisterBenchmark("ApplyOneDeclaration200KB/Road", applyOneDeclarationRoad)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->MinTime(2.0);
            plainPageURL = url.value_or("");
            themePageURL = localPageURL(folder / "page-theme.html", folder).value_or("");
            benchmark::RegisterBenchmark(
                "FirstReport/Plain",
                [](benchmark::State& state) { firstReport(state, plainPageURL); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(12);
            benchmark::RegisterBenchmark(
                "FirstReport/WithMinifiedTheme",
                [](benchmark::State& state) { firstReport(state, themePageURL); })
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(12);
            benchmark::RunSpecifiedBenchmarks();
        }
        page = nullptr;
    }
    benchmark::Shutdown();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return status;
}
