/*
 * Hands bytes from the main thread to one worker through a single slot, `waiting`, and brings the
 * outcomes back through a queue. submit() fills the slot and wakes the worker, which empties it,
 * writes without the lock and posts a delivery to the main loop. flush() waits on the same
 * condition variable and then delivers directly. The mutex guards the slot, the flags and the
 * queue.
 */
#include "platform/BackgroundWriter.hpp"

#include "platform/IdleTask.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace quarnet {

// The state the worker and the main thread share. Main-loop deliveries hold it too, so one
// that runs after the writer is gone finds `finished` cleared instead of a dangling owner.
struct BackgroundWriter::Shared {
    std::function<bool(const std::string&)> write;

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> waiting;
    bool writing = false;
    bool stopping = false;
    std::deque<bool> outcomes;
    bool deliveryPosted = false;

    // Main thread only.
    std::function<void(bool)> finished;

    void work() {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return waiting || stopping; });
            // Stopping is obeyed only once the slot is empty, so bytes submitted just before
            // destruction are still written.
            if (!waiting) {
                return;
            }
            std::string bytes = std::move(*waiting);
            waiting.reset();
            // Set under the same lock that empties the slot; otherwise isIdle() and flush() could
            // see neither flag and take the write for done.
            writing = true;
            lock.unlock();
            const bool written = write(bytes);
            lock.lock();
            writing = false;
            outcomes.push_back(written);
            changed.notify_all();
            // One posted delivery carries every outcome queued before it runs, so a second is
            // posted only after deliver() has cleared the flag.
            if (!deliveryPosted && !stopping) {
                deliveryPosted = true;
                postToMainLoop([weak = weakSelf] {
                    if (const auto self = weak.lock()) {
                        self->deliver();
                    }
                });
            }
        }
    }

    void deliver() {
        std::deque<bool> ready;
        {
            const std::lock_guard lock(mutex);
            // Taking the queue out lets the callbacks run without the mutex, which submit() and
            // isIdle() lock themselves.
            ready.swap(outcomes);
            deliveryPosted = false;
        }
        for (const bool written : ready) {
            // A callback may flush or even drop the writer: read `finished` afresh each time.
            if (finished) {
                finished(written);
            }
        }
    }

    std::weak_ptr<Shared> weakSelf;
    std::thread worker;
};

BackgroundWriter::BackgroundWriter(std::function<bool(const std::string& bytes)> write,
                                   std::function<void(bool written)> finished)
    : shared(std::make_shared<Shared>()) {
    shared->write = std::move(write);
    shared->finished = std::move(finished);
    shared->weakSelf = shared;
    // Started last, because the worker reads `write` and weakSelf. A plain pointer is enough: the
    // destructor joins the thread before it gives up the state.
    shared->worker = std::thread([state = shared.get()] { state->work(); });
}

BackgroundWriter::~BackgroundWriter() {
    shared->finished = nullptr;
    {
        const std::lock_guard lock(shared->mutex);
        shared->stopping = true;
    }
    shared->changed.notify_all();
    shared->worker.join();
}

void BackgroundWriter::submit(std::string bytes) {
    {
        const std::lock_guard lock(shared->mutex);
        shared->waiting = std::move(bytes);
    }
    shared->changed.notify_all();
}

bool BackgroundWriter::isIdle() const {
    const std::lock_guard lock(shared->mutex);
    return !shared->waiting && !shared->writing;
}

void BackgroundWriter::flush() {
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return !shared->waiting && !shared->writing; });
    }
    // Runs `finished` on the calling thread, so flush() belongs on the main thread. A delivery
    // already posted then finds the queue empty and does nothing.
    shared->deliver();
}

} // namespace quarnet
