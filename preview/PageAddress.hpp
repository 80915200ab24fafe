#pragma once

// How the address of a preview page is shown and remembered. Local pages are loaded through
// the app's own URI scheme, but the user and the workspace only ever see their file: URLs.

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// The address a web view reports, as the workspace and the tab records keep it: a local-scheme
// URL becomes the file: URL it stands for (the sample page exactly as its own URL is written),
// any other URL stays as it is.
[[nodiscard]] std::string pageAddress(std::string_view viewURL);

// The text of the address field for a page: its pageAddress, or "サンプルページ" for the
// sample page.
[[nodiscard]] std::string displayAddress(std::string_view viewURL);

// The form in which two page addresses are compared: parsed and written back by GLib, so
// spelling differences a browser ignores (scheme and host case, default ports) do not count.
// None when the text is no absolute URL.
[[nodiscard]] std::optional<std::string> comparablePageAddress(std::string_view url);

} // namespace quarnet
