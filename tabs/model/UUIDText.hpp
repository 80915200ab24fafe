#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// A fresh random (version 4) UUID in its 36-character textual form, upper case.
[[nodiscard]] std::string freshUUID();

// `text` in upper case when it is a UUID in the 8-4-4-4-12 hexadecimal form (either case);
// none otherwise.
[[nodiscard]] std::optional<std::string> normalizedUUID(std::string_view text);

} // namespace quarnet
