#pragma once

#include "platform/GUniquePtr.hpp"

#include <glib.h>
#include <optional>
#include <string>

namespace quarnet {

// Copies a transfer-full GLib string into a std::string and frees it; nullptr gives none.
[[nodiscard]] inline std::optional<std::string> adoptString(gchar* owned) {
    const GUniquePtr<char> holder(owned);
    if (!holder) {
        return std::nullopt;
    }
    return std::string(holder.get());
}

} // namespace quarnet
