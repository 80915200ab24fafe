#include "platform/DeferredTask.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace quarnet {

// Owned by the GLib source and freed by its destroy notify, whether the timeout fired or was
// removed, so captured state is released as soon as the work can no longer run.
struct DeferredTask::Pending {
    DeferredTask* owner;
    std::function<void()> work;
};

DeferredTask::~DeferredTask() {
    cancel();
}

void DeferredTask::schedule(std::chrono::milliseconds delay, std::function<void()> work) {
    cancel();
    if (!work) {
        return;
    }
    auto pending = std::make_unique<Pending>(Pending{this, std::move(work)});
    const auto interval =
        static_cast<guint>(std::max<std::chrono::milliseconds::rep>(0, delay.count()));
    sourceID =
        g_timeout_add_full(G_PRIORITY_DEFAULT, interval, &DeferredTask::fire, pending.release(),
                           [](gpointer data) { delete static_cast<Pending*>(data); });
}

void DeferredTask::cancel() {
    if (const guint id = std::exchange(sourceID, 0)) {
        g_source_remove(id);
    }
}

gboolean DeferredTask::fire(gpointer data) {
    auto* pending = static_cast<Pending*>(data);
    // Mark the task idle before running: the work may schedule again, cancel, or destroy the
    // owner, and none of that may touch this source, which GLib removes once we return.
    pending->owner->sourceID = 0;
    const auto work = std::move(pending->work);
    work();
    return G_SOURCE_REMOVE;
}

} // namespace quarnet
