#pragma once

// Ownership of the strings and URIs GLib hands out (transfer full), for the pure model code,
// which does not link the platform layer.

#include <glib.h>
#include <memory>
#include <optional>
#include <string>

namespace quarnet {

struct GFreeDeleter {
    void operator()(void* pointer) const noexcept { g_free(pointer); }
};

using GCharPointer = std::unique_ptr<gchar, GFreeDeleter>;

struct GUriDeleter {
    void operator()(GUri* uri) const noexcept { g_uri_unref(uri); }
};

using UriPointer = std::unique_ptr<GUri, GUriDeleter>;

// Copies a transfer-full GLib string into a std::string and frees it; nullptr gives none.
[[nodiscard]] inline std::optional<std::string> adoptString(gchar* owned) {
    const GCharPointer holder(owned);
    if (!holder) {
        return std::nullopt;
    }
    return std::string(holder.get());
}

} // namespace quarnet
