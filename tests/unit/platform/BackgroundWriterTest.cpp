/*
 * Runs BackgroundWriter with write functions whose timing the tests control and looks at which
 * bytes get written, on which thread, and when outcomes are reported. GatedWrites blocks the
 * writer's thread inside a write, so the test thread can submit more while that write is under
 * way. Outcomes come back through the main loop or through flush, so tests iterate the loop before
 * they judge what was reported or was not.
 */
#include "platform/BackgroundWriter.hpp"

#include "tests/unit/platform/MainContextLoop.hpp"

#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quarnet {
namespace {

using testing::iterateFor;
using testing::iterateUntil;

// A write that the test holds at its start, to hand over more bytes while one is running.
class GatedWrites {
public:
    // Runs on the writer's thread. It announces the start, then waits for the gate; the wait gives
    // up the mutex, so release() can take it. Bytes are recorded after the gate opens, and the
    // text "fail" stands for a write that fails.
    bool write(const std::string& bytes) {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        written.push_back(bytes);
        writer = std::this_thread::get_id();
        return bytes != "fail";
    }
    // Call this before submitting more. Otherwise the first bytes might still be queued, and a
    // later submission could replace them.
    void waitUntilStarted() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    void release() {
        const std::lock_guard lock(mutex);
        // The gate stays open from here on, so later writes pass without stopping.
        open = true;
        changed.notify_all();
    }
    std::vector<std::string> writes() {
        const std::lock_guard lock(mutex);
        return written;
    }
    std::thread::id writerThread() {
        const std::lock_guard lock(mutex);
        return writer;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool open = false;
    std::vector<std::string> written;
    std::thread::id writer;
};

TEST(BackgroundWriter, WritesOffTheMainThreadAndOnlyTheNewestOfWhatWaited) {
    // Declared before the writer and therefore destroyed after it, because the writer's thread
    // uses the gate until it has finished.
    GatedWrites gate;
    std::vector<bool> outcomes;
    BackgroundWriter writer([&](const std::string& bytes) { return gate.write(bytes); },
                            [&](bool written) { outcomes.push_back(written); });
    writer.submit("first");
    gate.waitUntilStarted();
    writer.submit("second");
    // Replaces "second", which is still waiting behind the held write. Three submissions thus give
    // two writes, "first" and "fail", and two outcomes, true and false.
    writer.submit("fail");
    EXPECT_TRUE(outcomes.empty()) << "outcomes arrive through the main loop";
    gate.release();
    ASSERT_TRUE(iterateUntil([&] { return outcomes.size() == 2; }));
    EXPECT_EQ(gate.writes(), (std::vector<std::string>{"first", "fail"}));
    EXPECT_EQ(outcomes, (std::vector<bool>{true, false}));
    EXPECT_NE(gate.writerThread(), std::this_thread::get_id());
}

TEST(BackgroundWriter, FlushReturnsWithEverythingWrittenAndReported) {
    // Atomic because the writer's thread increments it while the test thread reads it.
    std::atomic<int> writes = 0;
    std::vector<bool> outcomes;
    BackgroundWriter writer(
        [&](const std::string&) {
            // The delay exposes a flush that fails to wait: writes would still be 0 at the check.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++writes;
            return true;
        },
        [&](bool written) { outcomes.push_back(written); });
    // With nothing submitted, flush has to return without reporting anything.
    writer.flush();
    EXPECT_TRUE(outcomes.empty());
    writer.submit("a");
    writer.flush();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(outcomes, std::vector<bool>{true});
    iterateFor(std::chrono::milliseconds(30));
    EXPECT_EQ(outcomes.size(), 1u) << "a flushed outcome is not reported again";
}

TEST(BackgroundWriter, GoingAwayWritesWhatWaitedAndReportsNothingLater) {
    GatedWrites gate;
    auto reports = std::make_shared<int>(0);
    {
        BackgroundWriter writer([&](const std::string& bytes) { return gate.write(bytes); },
                                [reports](bool) { ++*reports; });
        writer.submit("running");
        gate.waitUntilStarted();
        writer.submit("waiting");
        // The gate must open before the block ends, since the destructor waits for both writes.
        // The check right after the block relies on them being complete.
        gate.release();
    }
    EXPECT_EQ(gate.writes(), (std::vector<std::string>{"running", "waiting"}));
    iterateFor(std::chrono::milliseconds(30));
    EXPECT_EQ(*reports, 0);
}

} // namespace
} // namespace quarnet
