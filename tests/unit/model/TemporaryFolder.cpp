/*
 * The constructor asks GLib for a uniquely named folder and keeps its resolved path in root; write
 * creates files below it, and the destructor clears them away. fileURL stands apart and converts a
 * path through GLib.
 */
#include "TemporaryFolder.hpp"

#include <fstream>
#include <glib.h>
#include <memory>
#include <stdexcept>

namespace quarnet::testing {

TemporaryFolder::TemporaryFolder() {
    GError* error = nullptr;
    gchar* made = g_dir_make_tmp("quarnet-model-XXXXXX", &error);
    if (!made) {
        const std::string message = error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    // Canonical, so tests compare with what realpath() answers.
    root = std::filesystem::canonical(made);
    g_free(made);
}

TemporaryFolder::~TemporaryFolder() {
    // A test may have taken permissions away, so they are restored before deleting. Errors go to a
    // code because a destructor must not throw.
    std::error_code ignored;
    std::filesystem::permissions(root, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::filesystem::path& relative,
                                             std::string_view contents) const {
    const auto path = root / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

std::string fileURL(const std::filesystem::path& path) {
    const std::unique_ptr<gchar, decltype(&g_free)> uri(
        g_filename_to_uri(path.c_str(), nullptr, nullptr), &g_free);
    return uri ? std::string(uri.get()) : std::string();
}

} // namespace quarnet::testing
