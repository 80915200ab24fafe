#pragma once

#include <cstddef>
#include <functional>
#include <glib-object.h>
#include <utility>

namespace quarnet {

// A strong reference to a GObject of any type (WebKitWebView, GtkWidget, JSCValue...).
// Construction always says where the reference comes from:
//   GObjectPtr<T>::adopt(p)  takes over a reference the caller owns ("transfer full"),
//   GObjectPtr<T>::ref(p)    takes a new reference ("transfer none"); a floating reference,
//                            as fresh widgets carry, is sunk so the handle really owns it.
// Copies take another reference; moves transfer it.
template <typename T> class GObjectPtr {
public:
    GObjectPtr() = default;
    GObjectPtr(std::nullptr_t) {}

    [[nodiscard]] static GObjectPtr adopt(T* object) { return GObjectPtr(object); }

    [[nodiscard]] static GObjectPtr ref(T* object) {
        if (object) {
            g_object_ref_sink(object);
        }
        return GObjectPtr(object);
    }

    GObjectPtr(const GObjectPtr& other) : object(other.object) {
        if (object) {
            g_object_ref(object);
        }
    }

    GObjectPtr(GObjectPtr&& other) noexcept : object(std::exchange(other.object, nullptr)) {}

    GObjectPtr& operator=(const GObjectPtr& other) {
        if (this != &other) {
            GObjectPtr copy(other);
            swap(copy);
        }
        return *this;
    }

    GObjectPtr& operator=(GObjectPtr&& other) noexcept {
        if (this != &other) {
            reset();
            object = std::exchange(other.object, nullptr);
        }
        return *this;
    }

    ~GObjectPtr() { reset(); }

    [[nodiscard]] T* get() const { return object; }

    // Hands the reference to the caller, who must unref it (or pass it on as "transfer full").
    [[nodiscard]] T* release() { return std::exchange(object, nullptr); }

    void reset() {
        if (T* old = std::exchange(object, nullptr)) {
            g_object_unref(old);
        }
    }

    void swap(GObjectPtr& other) noexcept { std::swap(object, other.object); }

    explicit operator bool() const { return object != nullptr; }

    friend bool operator==(const GObjectPtr& left, const GObjectPtr& right) {
        return left.object == right.object;
    }
    friend bool operator==(const GObjectPtr& left, const T* right) { return left.object == right; }
    friend bool operator==(const GObjectPtr& left, std::nullptr_t) { return !left.object; }
    friend bool operator<(const GObjectPtr& left, const GObjectPtr& right) {
        return std::less<T*>()(left.object, right.object);
    }

private:
    explicit GObjectPtr(T* object) : object(object) {}

    T* object = nullptr;
};

} // namespace quarnet

template <typename T> struct std::hash<quarnet::GObjectPtr<T>> {
    std::size_t operator()(const quarnet::GObjectPtr<T>& pointer) const noexcept {
        return std::hash<T*>()(pointer.get());
    }
};
