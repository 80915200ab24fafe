#pragma once

#include <chrono>
#include <functional>
#include <glib.h>

namespace quarnet {

// A one-shot piece of work on the main loop after a delay, owned by its holder: scheduling
// again replaces the pending work (a debounce), and cancel() or the destructor drops it
// together with everything it captured. The work runs at most once per schedule() and may
// schedule the task again or destroy its holder.
// Not movable: the pending timeout points back at the task.
class DeferredTask {
public:
    DeferredTask() = default;
    DeferredTask(const DeferredTask&) = delete;
    DeferredTask& operator=(const DeferredTask&) = delete;
    ~DeferredTask();

    void schedule(std::chrono::milliseconds delay, std::function<void()> work);
    void cancel();
    [[nodiscard]] bool isPending() const { return sourceID != 0; }

private:
    struct Pending;
    static gboolean fire(gpointer data);

    guint sourceID = 0;
};

} // namespace quarnet
