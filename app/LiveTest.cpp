/*
 * Runs a fixed list of checks against the controller, one after another on the main loop. start
 * builds the list, beginStep sets a deadline and fires the step's action, and poll asks for the
 * step's outcome again and again until it holds, fails or runs out of time. A script's reply
 * reaches the outcome through the shared answer field. The first failure ends the run; finish then
 * prints the report and passes the overall result to the callback.
 */
#include "app/LiveTest.hpp"

#include "app/App.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "tabs/PreviewTab.hpp"

#include <cstdio>
#include <gtkmm/entry.h>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

constexpr auto stepTime = std::chrono::seconds(30);
constexpr auto pollInterval = std::chrono::milliseconds(50);
// An element of the sample page and a colour no stylesheet of it uses.
constexpr const char* probedElement = "h1";
// Compared as text with the computed value, so it must be spelled the way the engine writes
// colours: without the spaces after the commas it would never match.
constexpr const char* probedColor = "rgb(1, 2, 3)";

// A string comes back bare and any other value as its JSON dump, so the string object gives object
// and the number 3 gives 3.
std::string answerText(const ScriptResult& result) {
    if (result.error) {
        return "error: " + *result.error;
    }
    if (!result.value) {
        return "undefined";
    }
    return result.value->is_string() ? result.value->get<std::string>() : result.value->dump();
}

} // namespace

LiveTest::LiveTest(AppDelegate& controller, std::function<void(bool)> finished)
    : controller(controller), finished(std::move(finished)) {}

std::vector<LiveTest::Step> LiveTest::steps() {
    const auto ask = [this](const std::string& script) {
        // A reply left from an earlier step would otherwise be taken for this one's.
        answer.reset();
        controller.eval(
            script,
            sigc::track_obj([this](const ScriptResult& result) { answer = answerText(result); },
                            *this));
    };
    // Any reply settles the step: the expected text gives an empty string, any other text becomes
    // the problem. If undefined comes where object is expected, the report says undefined.
    const auto expectAnswer = [this](std::string expected) {
        return [this, expected]() -> std::optional<std::string> {
            if (!answer) {
                return std::nullopt;
            }
            return *answer == expected ? std::string() : *answer;
        };
    };
    return {
        {L("サンプルページを隠れたプレビューに読み込む"),
         {},
         [this]() -> std::optional<std::string> {
             PreviewTab* tab = controller.activeTab;
             if (!tab || !tab->committed || !tab->finished ||
                 webkit_web_view_is_loading(tab->view.get())) {
                 return std::nullopt;
             }
             return std::string();
         }},
        {L("ページブリッジがページの中で動く"), [ask] { ask("typeof window.__quarnet"); },
         expectAnswer("object")},
        {L("要素を選ぶと一致する規則と計算値が届く"),
         [this] {
             if (controller.editorViews.selector) {
                 controller.editorViews.selector->set_text(probedElement);
             }
             controller.selectTyped();
         },
         [this]() -> std::optional<std::string> {
             if (!controller.computed.count("color") || controller.tabState().element.empty()) {
                 return std::nullopt;
             }
             return std::string();
         }},
        {L("追加 CSS を反映するとページの計算値が変わる"),
         [this] {
             controller.replaceCode(controller.editorText() + "\n" + probedElement +
                                        " { color: " + probedColor + " !important; }\n",
                                    Undo::record);
             controller.applyCSS();
         },
         [this]() -> std::optional<std::string> {
             const auto color = controller.computed.find("color");
             // An older colour may still be there after applyCSS, so it counts as not yet and only
             // the deadline turns it into a failure.
             if (color == controller.computed.end() || color->second != probedColor) {
                 return std::nullopt;
             }
             return std::string();
         }},
        {L("ページの計算済みスタイルを読み戻す"),
         [ask] {
             ask(std::string("getComputedStyle(document.querySelector('") + probedElement +
                 "')).color");
         },
         expectAnswer(probedColor)},
    };
}

void LiveTest::start() {
    plan = steps();
    current = 0;
    beginStep();
}

void LiveTest::beginStep() {
    if (current >= plan.size()) {
        finish();
        return;
    }
    deadline = std::chrono::steady_clock::now() + stepTime;
    if (plan[current].begin) {
        plan[current].begin();
    }
    poll();
}

void LiveTest::poll() {
    Step& step = plan[current];
    // Asked before the clock is read, so a step that holds at its last poll still passes.
    std::optional<std::string> problem = step.outcome();
    if (!problem && std::chrono::steady_clock::now() >= deadline) {
        problem = answer ? L("時間切れ: %@", *answer) : L("時間切れ");
    }
    if (!problem) {
        nextPoll.schedule(pollInterval, [this] { poll(); });
        return;
    }
    outcomes.push_back(CheckOutcome{step.what, problem->empty(), *problem});
    if (!problem->empty()) {
        // Every later step stands on this one.
        finish();
        return;
    }
    ++current;
    beginStep();
}

void LiveTest::finish() {
    nextPoll.cancel();
    // Each step tried has added one outcome, so the size is the index of the first step not run.
    // If the second of five fails, indices 2 to 4 are filled in here.
    for (std::size_t skipped = outcomes.size(); skipped < plan.size(); ++skipped) {
        outcomes.push_back(CheckOutcome{plan[skipped].what, false,
                                        L("前のチェックが成り立たないため実行していません")});
    }
    std::fputs(checkReport(outcomes).c_str(), stdout);
    std::fflush(stdout);
    finished(allHeld(outcomes));
}

} // namespace quarnet
