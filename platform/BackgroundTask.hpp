#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quarnet {

// Runs `work` on a thread of GIO's task pool (GTask), then `done` on the main context that
// made the call. `work` must touch nothing the main thread uses; `done` is also destroyed on
// the main context, so it may hold main-thread objects (tracked controller callbacks).
void runInBackground(std::function<void()> work, std::function<void()> done);

// Jobs of one lane run their work one at a time, in the order they were handed over: two
// saves of the same file must reach the disk in the order the user made them.
class BackgroundLane {
public:
    BackgroundLane() : state(std::make_shared<State>()) {}

    // Wraps work so that it waits for its turn in the lane.
    [[nodiscard]] std::function<void()> inTurn(std::function<void()> work);
    // Waits until the work of every job handed over so far has run.
    void waitUntilIdle();

private:
    struct State {
        std::mutex mutex;
        std::condition_variable turnChanged;
        std::uint64_t nextTicket = 0;
        std::uint64_t serving = 0;
    };
    std::shared_ptr<State> state;
};

// The same with a value computed by `work` handed to `done`.
template <typename Result>
void runInBackground(std::function<Result()> work, std::function<void(Result)> done) {
    auto result = std::make_shared<std::optional<Result>>();
    runInBackground([work = std::move(work), result] { *result = work(); },
                    [done = std::move(done), result] { done(std::move(**result)); });
}

} // namespace quarnet
