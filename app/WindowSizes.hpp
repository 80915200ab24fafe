#pragma once

// GTK cannot place windows, so only their sizes outlive the process: one group per autosave
// name in a key file under the user's state folder (XDG_STATE_HOME/<application id>/).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

struct RememberedSize {
    int width = 0;
    int height = 0;
    bool maximized = false;

    bool operator==(const RememberedSize&) const = default;
};

[[nodiscard]] std::filesystem::path windowSizesFile();

// None when nothing (or nothing usable) is stored under the name.
[[nodiscard]] std::optional<RememberedSize> rememberedWindowSize(const std::string& autosaveName);

// Stores the sizes, keeping the other names' entries; answers whether the file was written.
bool rememberWindowSizes(const std::vector<std::pair<std::string, RememberedSize>>& sizes);

} // namespace quarnet
