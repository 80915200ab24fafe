/*
 * Runs work on a GTask pool thread and its completion on the caller's main context; tickets put a
 * lane's work in order. One BackgroundJob, owned by the task, carries both closures across. A
 * wrapped job that never runs holds up the tickets after it.
 */
#include "platform/BackgroundTask.hpp"

#include "platform/GObjectPtr.hpp"

#include <gio/gio.h>

namespace quarnet {

namespace {

struct BackgroundJob {
    std::function<void()> work;
    std::function<void()> done;
};

void runJob(GTask* task, gpointer, gpointer data, GCancellable*) {
    static_cast<BackgroundJob*>(data)->work();
    g_task_return_boolean(task, TRUE);
}

void finishJob(GObject*, GAsyncResult* result, gpointer) {
    auto* job = static_cast<BackgroundJob*>(g_task_get_task_data(G_TASK(result)));
    // The task may be freed on the worker thread; what `done` holds must go here.
    std::function<void()> done = std::exchange(job->done, nullptr);
    if (done) {
        done();
    }
}

} // namespace

std::function<void()> BackgroundLane::inTurn(std::function<void()> work) {
    // Tickets are drawn on the calling thread, in the order of the calls.
    const std::uint64_t ticket = state->nextTicket++;
    // Sharing the state lets queued work outlive the lane.
    return [state = state, ticket, work = std::move(work)] {
        std::unique_lock lock(state->mutex);
        state->turnChanged.wait(lock, [&] { return state->serving == ticket; });
        lock.unlock();
        work();
        lock.lock();
        ++state->serving;
        // Waiters want different tickets, so waking just one could pick a thread whose turn has
        // not come.
        state->turnChanged.notify_all();
    };
}

void BackgroundLane::waitUntilIdle() {
    const std::uint64_t last = state->nextTicket;
    std::unique_lock lock(state->mutex);
    // With tickets 0 to 2 drawn, last is 3, which serving reaches when the third job ends.
    state->turnChanged.wait(lock, [&] { return state->serving >= last; });
}

void runInBackground(std::function<void()> work, std::function<void()> done) {
    auto task = GObjectPtr<GTask>::adopt(g_task_new(nullptr, nullptr, finishJob, nullptr));
    auto job = std::make_unique<BackgroundJob>(BackgroundJob{std::move(work), std::move(done)});
    g_task_set_task_data(task.get(), job.release(),
                         [](gpointer data) { delete static_cast<BackgroundJob*>(data); });
    // GTask keeps its own reference until completion, so the local one may go.
    g_task_run_in_thread(task.get(), runJob);
}

} // namespace quarnet
