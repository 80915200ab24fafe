#pragma once

#include <chrono>
#include <functional>

namespace quarnet::testing {

// Iterates the default main context until the condition holds or the deadline passes.
// GUI tests synchronise on observable state this way instead of sleeping.
[[nodiscard]] bool runUntil(const std::function<bool()>& condition,
                            std::chrono::milliseconds deadline = std::chrono::seconds(20));

// Lets pending main-loop work (idle callbacks, short timers) run for about this long.
void runFor(std::chrono::milliseconds duration);

} // namespace quarnet::testing
