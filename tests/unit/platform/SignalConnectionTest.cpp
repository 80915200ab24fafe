/*
 * Defines a small GObject type with two signals and uses it to test how connectSignal ties a C++
 * callable to a GLib signal. The returned SignalConnection owns the handler: destroying it
 * disconnects, moving it passes ownership on, and release leaves the handler with the emitter.
 * Tests emit signals and watch counters, while the use count of a captured shared pointer shows
 * when GLib freed the closure.
 */
#include "platform/SignalConnection.hpp"

#include "platform/GObjectPtr.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

// A minimal GObject with one void and one boolean signal, in the shapes real signals take.
struct QuarnetTestEmitter {
    // The parent must be the first member, because GObject treats a pointer to the instance as a
    // pointer to its base.
    GObject parent;
};
struct QuarnetTestEmitterClass {
    GObjectClass parentClass;
};

// Defines quarnet_test_emitter_get_type and expects the init and class_init functions under
// exactly this name prefix.
G_DEFINE_TYPE(QuarnetTestEmitter, quarnet_test_emitter, G_TYPE_OBJECT)

static void quarnet_test_emitter_init(QuarnetTestEmitter*) {}

static void quarnet_test_emitter_class_init(QuarnetTestEmitterClass* emitterClass) {
    // The two parameter types fix what an emission passes and what a handler receives after the
    // instance: an int and a string.
    g_signal_new("poked", G_TYPE_FROM_CLASS(emitterClass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                 nullptr, G_TYPE_NONE, 2, G_TYPE_INT, G_TYPE_STRING);
    // The accumulator ends the emission at the first handler that answers TRUE and makes that the
    // result.
    g_signal_new("asked", G_TYPE_FROM_CLASS(emitterClass), G_SIGNAL_RUN_LAST, 0,
                 g_signal_accumulator_true_handled, nullptr, nullptr, G_TYPE_BOOLEAN, 1,
                 G_TYPE_BOOLEAN);
}

namespace quarnet {
namespace {

using Emitter = GObjectPtr<QuarnetTestEmitter>;

Emitter newEmitter() {
    return Emitter::adopt(
        static_cast<QuarnetTestEmitter*>(g_object_new(quarnet_test_emitter_get_type(), nullptr)));
}

// The emission takes variable arguments, which the compiler does not check against the signal, so
// this typed wrapper keeps them in line with the declaration.
void poke(const Emitter& emitter, int number, const char* text) {
    g_signal_emit_by_name(emitter.get(), "poked", number, text);
}

TEST(SignalConnection, DeliversTheSignalArgumentsAndBooleanAnswers) {
    auto emitter = newEmitter();
    std::string seen;
    // The connection has to be kept in a variable; dropping the returned object would disconnect
    // the handler at once.
    auto poked = connectSignal(emitter.get(), "poked",
                               [&](QuarnetTestEmitter* instance, int number, const char* text) {
                                   EXPECT_EQ(instance, emitter.get());
                                   seen = std::to_string(number) + text;
                               });
    auto asked = connectSignal(emitter.get(), "asked",
                               [](QuarnetTestEmitter*, bool question) { return !question; });
    poke(emitter, 7, "é");
    EXPECT_EQ(seen, "7é");

    gboolean answer = FALSE;
    // The address for the answer follows the signal's own arguments. The handler negates the
    // question, so FALSE gives TRUE and TRUE gives FALSE.
    g_signal_emit_by_name(emitter.get(), "asked", FALSE, &answer);
    EXPECT_TRUE(answer);
    g_signal_emit_by_name(emitter.get(), "asked", TRUE, &answer);
    EXPECT_FALSE(answer);
}

TEST(SignalConnection, DisconnectsAndFreesTheHandlerWhenDestroyed) {
    auto emitter = newEmitter();
    auto captured = std::make_shared<int>(0);
    {
        auto connection = connectSignal(
            emitter.get(), "poked",
            [captured](QuarnetTestEmitter*, int number, const char*) { *captured += number; });
        EXPECT_TRUE(connection.isConnected());
        poke(emitter, 1, "");
        // Exactly two owners, the test and the connected handler, so no further copy of the
        // callable is left over from connecting.
        EXPECT_EQ(captured.use_count(), 2);
    }
    poke(emitter, 10, "");
    // The second poke would have made this 11, so the value 1 shows that it was not delivered.
    EXPECT_EQ(*captured, 1);
    EXPECT_EQ(captured.use_count(), 1) << "the handler's captures are released";
}

TEST(SignalConnection, InstanceDyingFirstIsHarmless) {
    auto emitter = newEmitter();
    auto captured = std::make_shared<int>(0);
    auto connection =
        connectSignal(emitter.get(), "poked", [captured](QuarnetTestEmitter*, int, const char*) {});
    // Moving before the emitter dies checks that the new owner, too, notices the end of the
    // instance.
    SignalConnection moved = std::move(connection);
    // Drops the sole reference, which finalises the emitter and makes GLib disconnect its
    // handlers.
    emitter.reset();
    EXPECT_EQ(captured.use_count(), 1) << "GLib freed the handler with its instance";
    EXPECT_FALSE(moved.isConnected());
    // Must do nothing, as the instance that it would disconnect from no longer exists.
    moved.disconnect();
}

TEST(SignalConnection, MoveKeepsOneOwnerAndReleaseLeavesTheHandler) {
    auto emitter = newEmitter();
    int count = 0;
    auto first = connectSignal(emitter.get(), "poked",
                               [&](QuarnetTestEmitter*, int, const char*) { ++count; });
    SignalConnection second;
    second = std::move(first);
    EXPECT_FALSE(first.isConnected());
    first.disconnect(); // nothing left to do
    poke(emitter, 0, "");
    EXPECT_EQ(count, 1);

    // Gives up ownership without disconnecting, so the handler now lives as long as the emitter.
    second.release();
    EXPECT_FALSE(second.isConnected());
    poke(emitter, 0, "");
    EXPECT_EQ(count, 2) << "a released handler stays connected";
}

TEST(SignalConnection, HandlerMayDisconnectItself) {
    auto emitter = newEmitter();
    int count = 0;
    // Declared ahead of the connect call so that the handler can refer to it. It is assigned
    // before the first emission, so the handler finds a live connection.
    SignalConnection connection;
    connection = connectSignal(emitter.get(), "poked", [&](QuarnetTestEmitter*, int, const char*) {
        ++count;
        // Disconnects while the handler is still running. GLib holds the closure for the duration
        // of the call, and the second poke then finds no handler.
        connection.disconnect();
    });
    poke(emitter, 0, "");
    poke(emitter, 0, "");
    EXPECT_EQ(count, 1);
}

TEST(SignalConnection, UnknownSignalConnectsNothingAndFreesTheHandler) {
    auto emitter = newEmitter();
    auto captured = std::make_shared<int>(0);
    // The callable is already built when the lookup of the signal fails, so its copy of captured
    // must be freed on that path too; otherwise the count would stay at 2.
    auto connection =
        connectSignal(emitter.get(), "no-such-signal", [captured](QuarnetTestEmitter*) {});
    EXPECT_FALSE(connection.isConnected());
    EXPECT_EQ(captured.use_count(), 1);
}

} // namespace
} // namespace quarnet
