#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// The web address a typed text names, in normalised absolute form, or none. White space at
// either end is ignored and a text without "://" is taken as an https address; the result is
// always http or https with a host and without user name or password.
[[nodiscard]] std::optional<std::string> previewURL(std::string_view text);

} // namespace quarnet
