/*
 * Drives DeferredTask and postToMainLoop through the default main context and counts how often the
 * scheduled work runs. No work can run until a test iterates the loop, so state can be checked
 * between scheduling and running. Shared pointers captured by the work show through their use
 * count when a closure is released. After the expected run, the loop is iterated for longer than
 * the delay to catch a run too many.
 */
#include "platform/DeferredTask.hpp"

#include "platform/IdleTask.hpp"
#include "tests/unit/platform/MainContextLoop.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace quarnet {
namespace {

using namespace std::chrono_literals;
using testing::iterateFor;
using testing::iterateUntil;

TEST(DeferredTask, RunsOnceAfterTheDelay) {
    DeferredTask task;
    int runs = 0;
    task.schedule(20ms, [&] { ++runs; });
    EXPECT_TRUE(task.isPending());
    EXPECT_EQ(runs, 0) << "never from inside schedule";
    ASSERT_TRUE(iterateUntil([&] { return runs > 0; }));
    EXPECT_FALSE(task.isPending());
    // Three times the delay, long enough for a timer that repeats by mistake to raise the count
    // above 1.
    iterateFor(60ms);
    EXPECT_EQ(runs, 1);
}

TEST(DeferredTask, ReschedulingReplacesThePendingWork) {
    DeferredTask task;
    std::vector<int> ran;
    // Serves as a probe: the count is 2 while the scheduled closure holds its copy and falls back
    // to 1 once that closure is destroyed.
    auto firstCapture = std::make_shared<int>(1);
    task.schedule(20ms, [&, firstCapture] { ran.push_back(*firstCapture); });
    task.schedule(20ms, [&] { ran.push_back(2); });
    EXPECT_EQ(firstCapture.use_count(), 1) << "the replaced work is released at once";
    ASSERT_TRUE(iterateUntil([&] { return !task.isPending(); }));
    iterateFor(60ms);
    EXPECT_EQ(ran, std::vector<int>{2});
}

TEST(DeferredTask, CancelAndDestructionDropTheWork) {
    int runs = 0;
    auto captured = std::make_shared<int>(0);
    DeferredTask cancelled;
    // The body does not use captured; the copy is there so that its release can be observed.
    cancelled.schedule(10ms, [&, captured] { ++runs; });
    cancelled.cancel();
    EXPECT_FALSE(cancelled.isPending());
    {
        DeferredTask destroyed;
        destroyed.schedule(10ms, [&, captured] { ++runs; });
    }
    // Checked before the loop runs, so both closures must have been freed by cancel and by the
    // destructor, not by a timer firing later.
    EXPECT_EQ(captured.use_count(), 1);
    iterateFor(60ms);
    EXPECT_EQ(runs, 0);
    cancelled.cancel(); // cancelling an idle task is harmless
}

TEST(DeferredTask, WorkMayScheduleAgainOrDestroyItsHolder) {
    DeferredTask task;
    int runs = 0;
    // A named std::function lets the work schedule itself again from inside its own run. Runs 1
    // and 2 reschedule, run 3 does not, so the task ends idle.
    std::function<void()> work = [&] {
        if (++runs < 3) {
            task.schedule(5ms, work);
        }
    };
    task.schedule(5ms, work);
    ASSERT_TRUE(iterateUntil([&] { return runs == 3; }));
    EXPECT_FALSE(task.isPending());

    auto holder = std::make_unique<DeferredTask>();
    bool ran = false;
    holder->schedule(5ms, [&] {
        // Destroys the task while its work is still running. The next line reads a capture, so the
        // closure has to outlive its holder until the call returns.
        holder.reset();
        ran = true;
    });
    ASSERT_TRUE(iterateUntil([&] { return ran; }));
    EXPECT_FALSE(holder);
}

TEST(PostToMainLoop, RunsLaterExactlyOnce) {
    int runs = 0;
    postToMainLoop([&] { ++runs; });
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(iterateUntil([&] { return runs > 0; }));
    iterateFor(30ms);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace quarnet
