#pragma once

// A local page typed into the address field: an absolute path, a path under the home folder
// (~/…) or a file: URL. Web addresses are previewURL's.

#include <filesystem>
#include <optional>
#include <string_view>

namespace quarnet {

// The local file the text names, or none when it names no local file. White space at either
// end is ignored.
[[nodiscard]] std::optional<std::filesystem::path>
typedLocalPath(std::string_view text, const std::filesystem::path& home);

// Whether the file's name says HTML: .html, .htm or .xhtml in any case.
[[nodiscard]] bool hasHTMLName(const std::filesystem::path& file);

} // namespace quarnet
