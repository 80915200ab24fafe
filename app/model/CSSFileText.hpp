#pragma once

#include <optional>
#include <string>

namespace quarnet {

// The editor text a CSS file holds: its bytes unchanged when they are valid UTF-8 without a
// NUL character (a text buffer cannot hold one, so such a file could not be saved back
// intact); none otherwise.
[[nodiscard]] std::optional<std::string> cssFileText(std::string bytes);

} // namespace quarnet
