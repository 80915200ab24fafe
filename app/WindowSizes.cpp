/*
 * Keeps window sizes between runs in a key file, with one group per autosave name. Reading and
 * storing both load the file afresh, so nothing is cached between calls. Storing changes only the
 * given groups in the loaded copy and writes the whole copy back, which is how the other groups
 * survive.
 */
#include "app/WindowSizes.hpp"

#include "QuarnetConfig.hpp"
#include "platform/GUniquePtr.hpp"

#include <glib.h>

namespace quarnet {

namespace {

constexpr const char* widthKey = "width";
constexpr const char* heightKey = "height";
constexpr const char* maximizedKey = "maximized";

using KeyFile = GUniquePtr<GKeyFile>;

KeyFile loadKeyFile() {
    KeyFile file(g_key_file_new());
    // A missing or damaged file is the same as an empty one: windows take their first sizes.
    g_key_file_load_from_file(file.get(), windowSizesFile().c_str(), G_KEY_FILE_KEEP_COMMENTS,
                              nullptr);
    return file;
}

} // namespace

std::filesystem::path windowSizesFile() {
    return std::filesystem::path(g_get_user_state_dir()) / config::applicationID /
           "window-sizes.ini";
}

std::optional<RememberedSize> rememberedWindowSize(const std::string& autosaveName) {
    KeyFile file = loadKeyFile();
    const char* group = autosaveName.c_str();
    GUniquePtr<GError> error;
    RememberedSize size;
    // A failed read also returns 0, so the error, not the number, tells that the key is missing or
    // malformed.
    size.width = g_key_file_get_integer(file.get(), group, widthKey, outPointer(error));
    if (error) {
        return std::nullopt;
    }
    size.height = g_key_file_get_integer(file.get(), group, heightKey, outPointer(error));
    if (error) {
        return std::nullopt;
    }
    // No error is asked for: a missing flag reads as false and the stored size still counts.
    size.maximized = g_key_file_get_boolean(file.get(), group, maximizedKey, nullptr);
    if (size.width <= 0 || size.height <= 0) {
        return std::nullopt;
    }
    return size;
}

bool rememberWindowSizes(const std::vector<std::pair<std::string, RememberedSize>>& sizes) {
    KeyFile file = loadKeyFile();
    for (const auto& [name, size] : sizes) {
        g_key_file_set_integer(file.get(), name.c_str(), widthKey, size.width);
        g_key_file_set_integer(file.get(), name.c_str(), heightKey, size.height);
        g_key_file_set_boolean(file.get(), name.c_str(), maximizedKey, size.maximized);
    }
    const std::filesystem::path path = windowSizesFile();
    // Saving does not create folders, so this comes first; a folder that already exists counts as
    // success.
    if (g_mkdir_with_parents(path.parent_path().c_str(), 0700) != 0) {
        return false;
    }
    return g_key_file_save_to_file(file.get(), path.c_str(), nullptr) != FALSE;
}

} // namespace quarnet
