#pragma once

// Small settings files in GLib's key-file format, for what the user chose or left behind.

#include "platform/GUniquePtr.hpp"

#include <filesystem>
#include <glib.h>

namespace quarnet {

// The file's groups and keys; a missing or damaged file reads as an empty one.
[[nodiscard]] GUniquePtr<GKeyFile> loadKeyFile(const std::filesystem::path& path);

// Writes the file, making its folder (private to the user) first; answers whether it was written.
bool saveKeyFile(GKeyFile* file, const std::filesystem::path& path);

} // namespace quarnet
