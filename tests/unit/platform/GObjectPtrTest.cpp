/*
 * Checks the owning wrappers for GLib memory by comparing their effect with the object's real
 * reference count. Plain GObjects are created with one reference, passed through adopt, ref, copy,
 * move, reset and release, and the count is read after the step. WeakRef acts as the witness that
 * an object was really destroyed, and the last test covers GUniquePtr as an out-parameter.
 */
#include "platform/GObjectPtr.hpp"

#include "platform/GUniquePtr.hpp"
#include "platform/WeakRef.hpp"

#include <gtest/gtest.h>
#include <unordered_set>

namespace quarnet {
namespace {

// Reads the field directly and takes no reference of its own, so the object must still be alive.
guint referenceCount(gpointer object) {
    return G_OBJECT(object)->ref_count;
}

// g_object_new hands the caller one full reference for a plain GObject, so it is adopted; ref
// would add a second one that nobody drops.
GObjectPtr<GObject> newObject() {
    return GObjectPtr<GObject>::adopt(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
}

TEST(GObjectPtr, AdoptTakesOverAndRefAddsAReference) {
    GObject* raw = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    auto owner = GObjectPtr<GObject>::adopt(raw);
    EXPECT_EQ(referenceCount(raw), 1u);
    {
        auto second = GObjectPtr<GObject>::ref(raw);
        EXPECT_EQ(referenceCount(raw), 2u);
        EXPECT_EQ(second, owner);
    }
    EXPECT_EQ(referenceCount(raw), 1u);
}

TEST(GObjectPtr, RefSinksAFloatingReference) {
    GObject* raw = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
    // Turns the single reference into a floating one. Sinking it keeps the count at 1, while
    // adding a normal reference would make it 2 and leave one behind when the owner goes.
    g_object_force_floating(raw);
    WeakRef<GObject> watch(raw);
    {
        auto owner = GObjectPtr<GObject>::ref(raw);
        EXPECT_FALSE(g_object_is_floating(raw));
        EXPECT_EQ(referenceCount(raw), 1u);
    }
    EXPECT_TRUE(watch.expired());
}

TEST(GObjectPtr, CopiesReferenceMovesTransferAndResetReleases) {
    auto owner = newObject();
    GObject* raw = owner.get();
    WeakRef<GObject> watch(raw);

    GObjectPtr<GObject> copy = owner;
    EXPECT_EQ(referenceCount(raw), 2u);
    // The move transfers the copy's reference, so the count stays at 2 and the source is left
    // empty.
    GObjectPtr<GObject> moved = std::move(copy);
    EXPECT_FALSE(copy);
    EXPECT_EQ(referenceCount(raw), 2u);
    moved = moved; // self-assignment keeps the reference
    EXPECT_EQ(referenceCount(raw), 2u);
    moved.reset();
    EXPECT_EQ(referenceCount(raw), 1u);

    // The last reference passes to the raw pointer without being dropped, so it has to be released
    // by hand below.
    GObject* released = owner.release();
    EXPECT_FALSE(owner);
    EXPECT_EQ(referenceCount(released), 1u);
    g_object_unref(released);
    EXPECT_TRUE(watch.expired());
}

TEST(GObjectPtr, ComparesAndHashesByObject) {
    auto first = newObject();
    auto second = newObject();
    EXPECT_NE(first, second);
    EXPECT_EQ(first, first.get());
    EXPECT_EQ(GObjectPtr<GObject>(), nullptr);
    // The first object is listed twice, and equal hashes and equality by object reduce three items
    // to two.
    std::unordered_set<GObjectPtr<GObject>> set{first, second, first};
    EXPECT_EQ(set.size(), 2u);
}

TEST(WeakRef, LocksWhileAliveAndExpiresWithTheObject) {
    auto owner = newObject();
    WeakRef<GObject> weak(owner);
    WeakRef<GObject> copied = weak;
    WeakRef<GObject> moved = std::move(copied);
    // A moved-from weak reference reports expired even though the object is still alive.
    EXPECT_TRUE(copied.expired());
    // lock() returns a temporary strong reference that is gone by the end of the statement, which
    // is why the count below is 1 again.
    EXPECT_EQ(weak.lock(), owner);
    EXPECT_EQ(moved.lock(), owner);
    EXPECT_EQ(referenceCount(owner.get()), 1u) << "weak references add no strong one";

    owner.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(moved.expired());
    EXPECT_FALSE(weak.lock());
}

TEST(GUniquePtr, OutPointerReceivesAnError) {
    GUniquePtr<GError> error;
    GUniquePtr<char> contents;
    const bool read = g_file_get_contents("/nonexistent/quarnet/file", outPointer(contents),
                                          nullptr, outPointer(error));
    EXPECT_FALSE(read);
    ASSERT_TRUE(error);
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    EXPECT_FALSE(contents);

    // The error from the failed read is still held here. GLib expects an empty error location on
    // entry, so the out-pointer has to clear it first.
    ASSERT_TRUE(g_file_get_contents("/proc/self/cmdline", outPointer(contents), nullptr,
                                    outPointer(error)));
    EXPECT_FALSE(error) << "a fresh out-pointer clears what the owner held";
    EXPECT_TRUE(contents);
}

} // namespace
} // namespace quarnet
