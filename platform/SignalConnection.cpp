/*
 * Pairs a handler's ID with a weak reference to its instance, so that ownership of the connection
 * can move between C++ objects. An ID of 0 means nothing is owned. Methods that need the instance
 * turn the weak reference into a temporary strong one and drop it when done. connectSignalData()
 * yields the ID, or 0 on failure.
 */
#include "platform/SignalConnection.hpp"

namespace quarnet {

SignalConnection::SignalConnection() {
    g_weak_ref_init(&instance, nullptr);
}

SignalConnection::SignalConnection(gpointer instance, gulong handlerID)
    : handlerID(instance ? handlerID : 0) {
    // Tests the member, not the parameter: after a failed connect the ID is 0 and instance may not
    // be a GObject, so it must not reach the weak reference.
    g_weak_ref_init(&this->instance, this->handlerID != 0 ? instance : nullptr);
}

SignalConnection::SignalConnection(SignalConnection&& other) noexcept
    : handlerID(std::exchange(other.handlerID, 0)) {
    gpointer target = g_weak_ref_get(&other.instance);
    // GLib tracks a GWeakRef by its address, so the target is registered anew here instead of
    // copying the struct.
    g_weak_ref_init(&instance, target);
    g_weak_ref_set(&other.instance, nullptr);
    if (target) {
        g_object_unref(target);
    }
}

SignalConnection& SignalConnection::operator=(SignalConnection&& other) noexcept {
    if (this != &other) {
        // Must come first: once the ID is overwritten, the old handler could no longer be
        // disconnected.
        disconnect();
        gpointer target = g_weak_ref_get(&other.instance);
        g_weak_ref_set(&instance, target);
        g_weak_ref_set(&other.instance, nullptr);
        handlerID = std::exchange(other.handlerID, 0);
        if (target) {
            g_object_unref(target);
        }
    }
    return *this;
}

SignalConnection::~SignalConnection() {
    disconnect();
    g_weak_ref_clear(&instance);
}

void SignalConnection::disconnect() {
    if (handlerID == 0) {
        return;
    }
    if (gpointer target = g_weak_ref_get(&instance)) {
        // Other code may have disconnected the handler by its ID already; GLib warns when asked to
        // disconnect an unknown one.
        if (g_signal_handler_is_connected(target, handlerID)) {
            g_signal_handler_disconnect(target, handlerID);
        }
        g_object_unref(target);
    }
    release();
}

void SignalConnection::release() {
    handlerID = 0;
    g_weak_ref_set(&instance, nullptr);
}

bool SignalConnection::isConnected() const {
    if (handlerID == 0) {
        return false;
    }
    auto* weak = const_cast<GWeakRef*>(&instance);
    gpointer target = g_weak_ref_get(weak);
    if (!target) {
        return false;
    }
    const bool connected = g_signal_handler_is_connected(target, handlerID);
    g_object_unref(target);
    return connected;
}

namespace detail {

gulong connectSignalData(gpointer instance, const char* signal, GCallback callback, gpointer data,
                         GClosureNotify destroy, SignalTiming timing) {
    if (!G_IS_OBJECT(instance)) {
        g_critical("connectSignal: %s needs a GObject instance", signal);
        return 0;
    }
    guint signalID = 0;
    GQuark detail = 0;
    // g_signal_connect_data neither connects nor frees data for an unknown signal; check first
    // so the caller knows it still owns the handler.
    if (!g_signal_parse_name(signal, G_TYPE_FROM_INSTANCE(instance), &signalID, &detail, TRUE)) {
        g_critical("connectSignal: no signal \"%s\" on %s", signal, G_OBJECT_TYPE_NAME(instance));
        return 0;
    }
    const auto flags = timing == SignalTiming::after ? G_CONNECT_AFTER : GConnectFlags(0);
    return g_signal_connect_data(instance, signal, callback, data, destroy, flags);
}

} // namespace detail

} // namespace quarnet
