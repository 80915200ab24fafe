/*
 * Carries window sizes from one run to the next in a key file: applySize reads them when the
 * windows are made, and saveWindowSizes writes them at shutdown. Width and height are required for
 * a usable entry, the maximized flag is not.
 */
#include "app/WindowSizes.hpp"

#include "QuarnetConfig.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/KeyFiles.hpp"

#include <glib.h>

namespace quarnet {

namespace {

// These names are part of the stored format; after a rename, sizes already saved are no longer
// found.
constexpr const char* widthKey = "width";
constexpr const char* heightKey = "height";
constexpr const char* maximizedKey = "maximized";

} // namespace

std::filesystem::path windowSizesFile() {
    return std::filesystem::path(g_get_user_state_dir()) / config::applicationID /
           "window-sizes.ini";
}

std::optional<RememberedSize> rememberedWindowSize(const std::string& autosaveName) {
    // A missing or damaged file is the same as an empty one: windows take their first sizes.
    const GUniquePtr<GKeyFile> file = loadKeyFile(windowSizesFile());
    const char* group = autosaveName.c_str();
    GUniquePtr<GError> error;
    RememberedSize size;
    size.width = g_key_file_get_integer(file.get(), group, widthKey, outPointer(error));
    // A failed read returns 0 and sets the error, which is checked before the next call because
    // GLib expects an empty one.
    if (error) {
        return std::nullopt;
    }
    size.height = g_key_file_get_integer(file.get(), group, heightKey, outPointer(error));
    if (error) {
        return std::nullopt;
    }
    // Errors are ignored here: a missing flag reads as false.
    size.maximized = g_key_file_get_boolean(file.get(), group, maximizedKey, nullptr);
    // A stored 0 by 700 parses well but is no window size, so it counts as nothing stored.
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    return size;
}

bool rememberWindowSizes(const std::vector<std::pair<std::string, RememberedSize>>& sizes) {
    // Saving writes the whole file, so its current entries are loaded first.
    const GUniquePtr<GKeyFile> file = loadKeyFile(windowSizesFile());
    for (const auto& [name, size] : sizes) {
        g_key_file_set_integer(file.get(), name.c_str(), widthKey, size.width);
        g_key_file_set_integer(file.get(), name.c_str(), heightKey, size.height);
        g_key_file_set_boolean(file.get(), name.c_str(), maximizedKey, size.maximized);
    }
    return saveKeyFile(file.get(), windowSizesFile());
}

} // namespace quarnet
