/*
 * Converts local paths to file: URLs and back through GLib, with nullopt for what has no local
 * counterpart.
 */
#include "tabs/model/FileURL.hpp"

#include "preview/model/GLibText.hpp"

#include <glib.h>

namespace quarnet {

std::optional<std::string> fileURL(const std::filesystem::path& path) {
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return adoptString(g_filename_to_uri(path.c_str(), nullptr, nullptr));
}

std::optional<std::filesystem::path> filePath(std::string_view url) {
    // GLib reads up to a null byte, which a string_view need not have.
    const std::string terminated(url);
    gchar* hostname = nullptr;
    const auto path = adoptString(g_filename_from_uri(terminated.c_str(), &hostname, nullptr));
    const GUniquePtr<char> host(hostname);
    if (!path || (host && *host != '\0' && g_ascii_strcasecmp(host.get(), "localhost") != 0)) {
        return std::nullopt;
    }
    return std::filesystem::path(*path);
}

std::string fileDisplayName(const std::filesystem::path& file) {
    return adoptString(g_filename_display_basename(file.c_str())).value_or(std::string());
}

} // namespace quarnet
