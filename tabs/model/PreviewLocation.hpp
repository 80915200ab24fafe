#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// A tab's page address: a web address, or a file: URL of a local HTML file together with
// the folder the preview may read. Both are absolute URL strings.
struct PreviewLocation {
    std::string url;
    std::optional<std::string> localRoot;

    bool operator==(const PreviewLocation&) const = default;

    // The normalised web address for an http or https URL; none for any other scheme.
    [[nodiscard]] static std::optional<std::string> webURL(std::string_view url);

    // Whether a local page may be previewed under a granted folder: both file: URLs, the
    // file (symbolic links resolved) strictly inside the folder (resolved too), an HTML
    // extension, and a readable regular file. Reads the file system.
    [[nodiscard]] static bool allowsLocal(std::string_view fileURL, std::string_view rootURL);
};

} // namespace quarnet
