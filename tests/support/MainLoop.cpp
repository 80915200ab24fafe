/*
 * Iterates the default GLib main context until a condition holds or a clock limit passes, so that
 * sources attached to it, such as the test server's, are dispatched while a test waits.
 */
#include "tests/support/MainLoop.hpp"

#include <glib.h>

namespace quarnet::testing {

namespace {

// One blocking iteration that returns within about 10 ms even when nothing else is pending.
void iterateOnce() {
    GSource* wake = g_timeout_source_new(10);
    g_source_set_callback(
        wake, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(wake, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // Another event may have ended the iteration first, in which case the timer is still attached
    // and has to be removed here.
    g_source_destroy(wake);
    g_source_unref(wake);
}

} // namespace

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        iterateOnce();
    }
    return true;
}

void runFor(std::chrono::milliseconds duration) {
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        iterateOnce();
    }
}

} // namespace quarnet::testing
