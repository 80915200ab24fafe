#pragma once

// Reading parts of URL strings without a display: GLib's URI parser, kept lenient
// (browsers accept stray "%" and "|"), so a URL the web view reported always parses.

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// True when `text` parses as an absolute URL (it has a scheme).
[[nodiscard]] bool isAbsoluteURL(std::string_view text);

// The scheme in lower case, or none when `text` is no absolute URL.
[[nodiscard]] std::optional<std::string> urlScheme(std::string_view text);

// The host, or none when the URL has none (or `text` is no absolute URL). May be empty,
// as in "file:///tmp".
[[nodiscard]] std::optional<std::string> urlHost(std::string_view text);

// The last non-empty path component, percent-decoded when that gives valid UTF-8; none when
// `text` is no absolute URL or its path has no component ("https://example.com/").
[[nodiscard]] std::optional<std::string> lastPathComponent(std::string_view text);

// The last path component when `text` is a URL that has one, otherwise `text` itself: how
// stylesheet names are shortened for titles, so that labels such as "ページ内 CSS 3" stay.
[[nodiscard]] std::string lastPathComponentIfURL(std::string_view text);

} // namespace quarnet
