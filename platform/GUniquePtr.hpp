#pragma once

// Header-only and GLib-only, so the pure model layers may use it without linking the
// platform library; deleters for WebKit types live in WebKitDeleters.hpp.

#include <glib.h>
#include <memory>

namespace quarnet {

// The one deleter per GLib boxed or plain C type; a type without a specialisation does not
// compile, so every owner frees its object with the function GLib pairs with it. Headers for
// other C libraries add their types with QUARNET_DEFINE_GDELETER.
template <typename T> struct GDeleter;

#define QUARNET_DEFINE_GDELETER(Type, freeFunction)                                                \
    template <> struct GDeleter<Type> {                                                            \
        void operator()(Type* pointer) const {                                                     \
            if (pointer) {                                                                         \
                freeFunction(pointer);                                                             \
            }                                                                                      \
        }                                                                                          \
    };

QUARNET_DEFINE_GDELETER(char, g_free)
QUARNET_DEFINE_GDELETER(char*, g_strfreev)
QUARNET_DEFINE_GDELETER(GError, g_error_free)
QUARNET_DEFINE_GDELETER(GBytes, g_bytes_unref)
QUARNET_DEFINE_GDELETER(GVariant, g_variant_unref)
QUARNET_DEFINE_GDELETER(GVariantDict, g_variant_dict_unref)
QUARNET_DEFINE_GDELETER(GUri, g_uri_unref)
QUARNET_DEFINE_GDELETER(GKeyFile, g_key_file_unref)
QUARNET_DEFINE_GDELETER(GDir, g_dir_close)
QUARNET_DEFINE_GDELETER(GMainLoop, g_main_loop_unref)
QUARNET_DEFINE_GDELETER(GMainContext, g_main_context_unref)
QUARNET_DEFINE_GDELETER(GSource, g_source_unref)
QUARNET_DEFINE_GDELETER(GHashTable, g_hash_table_unref)
QUARNET_DEFINE_GDELETER(GPtrArray, g_ptr_array_unref)
QUARNET_DEFINE_GDELETER(GChecksum, g_checksum_free)
QUARNET_DEFINE_GDELETER(GHmac, g_hmac_unref)
QUARNET_DEFINE_GDELETER(GDateTime, g_date_time_unref)

// GUniquePtr<char> owns a g_malloc'ed string, GUniquePtr<char*> a NULL-terminated string
// vector, GUniquePtr<GError> an error. GObjects use GObjectPtr instead.
template <typename T> using GUniquePtr = std::unique_ptr<T, GDeleter<T>>;

// Lets a GUniquePtr receive a C out-parameter:
//     GUniquePtr<GError> error;
//     if (!g_file_get_contents(path, outPointer(contents), nullptr, outPointer(error)))
//         report(error->message);
// The proxy hands the C function a T** and moves whatever it wrote into the owner when the
// full expression ends, so read the owner only in the next statement (an if's body is fine).
template <typename T> class GOutPointer {
public:
    explicit GOutPointer(GUniquePtr<T>& owner) : owner(owner) {}
    GOutPointer(const GOutPointer&) = delete;
    GOutPointer& operator=(const GOutPointer&) = delete;
    ~GOutPointer() { owner.reset(written); }

    operator T**() { return &written; }

private:
    GUniquePtr<T>& owner;
    T* written = nullptr;
};

template <typename T> [[nodiscard]] GOutPointer<T> outPointer(GUniquePtr<T>& owner) {
    owner.reset();
    return GOutPointer<T>(owner);
}

} // namespace quarnet
