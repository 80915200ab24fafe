#pragma once

// The user's choices that outlive the process, in a key file under the user's configuration
// folder (XDG_CONFIG_HOME/<application id>/). A missing or damaged file means the defaults.

#include <filesystem>

namespace quarnet {

[[nodiscard]] std::filesystem::path preferencesFile();

// Whether a click on an element opens the page stylesheet whose rule styles it (default on).
[[nodiscard]] bool opensPageCSSOnClick();
// Answers whether the choice was stored.
bool rememberOpensPageCSSOnClick(bool opens);

} // namespace quarnet
