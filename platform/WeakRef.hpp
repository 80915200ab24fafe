#pragma once

#include "platform/GObjectPtr.hpp"

#include <glib-object.h>

namespace quarnet {

// A weak reference to a GObject that may die first (the web view of a closed tab).
// Asynchronous completions hold one and lock() it before touching the object; an empty
// lock means the object is gone and the completion drops itself.
// GWeakRef must not be moved in memory, so copies and moves re-register the target.
template <typename T> class WeakRef {
public:
    WeakRef() { g_weak_ref_init(&weak, nullptr); }
    explicit WeakRef(T* object) { g_weak_ref_init(&weak, object); }
    explicit WeakRef(const GObjectPtr<T>& object) { g_weak_ref_init(&weak, object.get()); }

    WeakRef(const WeakRef& other) { g_weak_ref_init(&weak, other.lock().get()); }

    WeakRef(WeakRef&& other) noexcept {
        g_weak_ref_init(&weak, other.lock().get());
        other.reset();
    }

    WeakRef& operator=(const WeakRef& other) {
        if (this != &other) {
            g_weak_ref_set(&weak, other.lock().get());
        }
        return *this;
    }

    WeakRef& operator=(WeakRef&& other) noexcept {
        if (this != &other) {
            g_weak_ref_set(&weak, other.lock().get());
            other.reset();
        }
        return *this;
    }

    ~WeakRef() { g_weak_ref_clear(&weak); }

    // A strong reference while the object lives, an empty one once it is finalizing or gone.
    [[nodiscard]] GObjectPtr<T> lock() const {
        return GObjectPtr<T>::adopt(static_cast<T*>(g_weak_ref_get(&weak)));
    }

    [[nodiscard]] bool expired() const { return !lock(); }

    // Points the reference at another object, or at none.
    void reset(T* object = nullptr) { g_weak_ref_set(&weak, object); }

private:
    mutable GWeakRef weak;
};

} // namespace quarnet
