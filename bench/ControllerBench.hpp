#pragma once

// The set-up the benchmarks of the real controller share: folders of their own for the data
// the controller keeps, a display, the application registered, and the controller launched as
// at start-up.

#include <chrono>
#include <filesystem>
#include <functional>

namespace quarnet {
class AppDelegate;
}

namespace quarnet::bench {

// Runs `run` with a launched controller and the benchmark's private data folder (removed
// afterwards), and answers its exit status (1 when there is no display or no temporary
// folder). Google Benchmark reads its flags from argv first.
int runWithController(int argc, char** argv, const char* name,
                      const std::function<int(AppDelegate&, const std::filesystem::path&)>& run);

// Runs what the main loop has ready (layout, highlighting, deferred work) without waiting.
void settle();

// Iterates the main loop until the condition holds; false when the deadline passed first.
bool iterateUntil(const std::function<bool()>& condition,
                  std::chrono::milliseconds deadline = std::chrono::seconds(60));

// Lets the main loop run for about this long.
void runFor(std::chrono::milliseconds duration);

} // namespace quarnet::bench
