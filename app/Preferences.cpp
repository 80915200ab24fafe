/*
 * Keeps a yes/no choice in a key file that is loaded afresh for each read and each write, so
 * nothing is cached between calls.
 */
#include "app/Preferences.hpp"

#include "QuarnetConfig.hpp"
#include "platform/KeyFiles.hpp"

#include <glib.h>

namespace quarnet {

namespace {

constexpr const char* editingGroup = "editing";
constexpr const char* openPageCSSKey = "open-page-css-on-click";

} // namespace

std::filesystem::path preferencesFile() {
    return std::filesystem::path(g_get_user_config_dir()) / config::applicationID /
           "preferences.ini";
}

bool opensPageCSSOnClick() {
    const GUniquePtr<GKeyFile> file = loadKeyFile(preferencesFile());
    GUniquePtr<GError> error;
    const gboolean opens =
        g_key_file_get_boolean(file.get(), editingGroup, openPageCSSKey, outPointer(error));
    // GLib returns FALSE for a stored false and for a failed read alike, so the error decides: a
    // missing or unparsable key gives true.
    return error ? true : opens != FALSE;
}

bool rememberOpensPageCSSOnClick(bool opens) {
    const GUniquePtr<GKeyFile> file = loadKeyFile(preferencesFile());
    g_key_file_set_boolean(file.get(), editingGroup, openPageCSSKey, opens);
    return saveKeyFile(file.get(), preferencesFile());
}

} // namespace quarnet
