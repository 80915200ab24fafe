#pragma once

#include <string>
#include <string_view>

namespace quarnet {

// A JavaScript string literal for `utf8`, safe to splice into a script sent to the page:
// a JSON string with quotes, backslashes, control characters, "/" and the two JavaScript
// line terminators escaped. Other characters stay as UTF-8; invalid bytes become U+FFFD.
[[nodiscard]] std::string jsString(std::string_view utf8);

} // namespace quarnet
