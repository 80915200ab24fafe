/*
 * Moves the work to the heap and hands it to a GLib idle source, whose destroy notify frees it
 * after the single run or on early removal.
 */
#include "platform/IdleTask.hpp"

#include <glib.h>
#include <memory>

namespace quarnet {

void postToMainLoop(std::function<void()> work) {
    if (!work) {
        return;
    }
    auto stored = std::make_unique<std::function<void()>>(std::move(work));
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        stored.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace quarnet
