#pragma once

// The live checks behind --live-test: the real controller, its windows built but never
// shown, loads the sample page, selects an element through the page bridge, applies an
// override and reads the computed style back from the page. Each step waits for what it
// needs with a deadline of its own, so a broken resource fails instead of hanging.

#include "app/model/SelfTest.hpp"
#include "platform/DeferredTask.hpp"

#include <chrono>
#include <functional>
#include <optional>
#include <sigc++/trackable.h>
#include <string>
#include <vector>

namespace quarnet {

class AppDelegate;

class LiveTest : public sigc::trackable {
public:
    // `finished` gets whether every check held, after the report was printed.
    LiveTest(AppDelegate& controller, std::function<void(bool)> finished);

    // The controller must have restored its first tab (restoreSession).
    void start();

private:
    struct Step {
        std::string what;
        std::function<void()> begin;
        // Empty: held; a text: what went wrong; none: not yet.
        std::function<std::optional<std::string>()> outcome;
    };

    [[nodiscard]] std::vector<Step> steps();
    void beginStep();
    void poll();
    void finish();

    AppDelegate& controller;
    std::function<void(bool)> finished;
    std::vector<Step> plan;
    std::size_t current = 0;
    std::chrono::steady_clock::time_point deadline;
    std::vector<CheckOutcome> outcomes;
    DeferredTask nextPoll;
    // The page's last answer to a script of a step, and whether it came.
    std::optional<std::string> answer;
};

} // namespace quarnet
