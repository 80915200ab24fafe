/*
 * Reads and writes GLib key files, discarding error details, so callers cannot tell missing from
 * damaged.
 */
#include "platform/KeyFiles.hpp"

namespace quarnet {

GUniquePtr<GKeyFile> loadKeyFile(const std::filesystem::path& path) {
    GUniquePtr<GKeyFile> file(g_key_file_new());
    // Comments are kept so that a later save writes them back.
    g_key_file_load_from_file(file.get(), path.c_str(), G_KEY_FILE_KEEP_COMMENTS, nullptr);
    return file;
}

bool saveKeyFile(GKeyFile* file, const std::filesystem::path& path) {
    if (g_mkdir_with_parents(path.parent_path().c_str(), 0700) != 0) {
        return false;
    }
    return g_key_file_save_to_file(file, path.c_str(), nullptr) != FALSE;
}

} // namespace quarnet
