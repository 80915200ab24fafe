#pragma once

#include <chrono>
#include <functional>
#include <glib.h>

namespace quarnet::testing {

// Iterates the default main context until the condition holds or the deadline passes; a short
// wake-up timer keeps the deadline honoured when nothing else is pending.
inline bool iterateUntil(const std::function<bool()>& condition,
                         std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        const guint wake = g_timeout_add(
            10, [](gpointer) { return gboolean(G_SOURCE_REMOVE); }, nullptr);
        g_main_context_iteration(nullptr, TRUE);
        if (GSource* source = g_main_context_find_source_by_id(nullptr, wake)) {
            g_source_destroy(source);
        }
    }
    return true;
}

// Lets every source that is due within the duration run.
inline void iterateFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    static_cast<void>(iterateUntil([&] { return std::chrono::steady_clock::now() >= end; },
                                   duration + std::chrono::seconds(1)));
}

} // namespace quarnet::testing
