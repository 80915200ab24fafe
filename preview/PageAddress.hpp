#pragma once

// How the address of a preview page is remembered and compared. Local pages are loaded
// through the app's own URI scheme, but the tabs and the workspace only ever see their file:
// URLs (and the address field their paths, see addressFieldText).

#include "preview/model/PageRecords.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// The address a web view reports, as the workspace and the tab records keep it: a local-scheme
// URL becomes the file: URL it stands for (the sample page exactly as its own URL is written),
// any other URL stays as it is.
[[nodiscard]] std::string pageAddress(std::string_view viewURL);

// A stylesheet's name or address as the page reports it, for showing: the address of a local
// page's stylesheet becomes the file: URL it stands for, labels and other URLs stay.
[[nodiscard]] std::string sheetAddress(std::string_view name);
// The same for every stylesheet name a bridge answer holds.
void showSheetAddresses(std::vector<SourceRecord>& sources);
void showSheetAddresses(std::vector<MatchRecord>& matches);

// The form in which two page addresses are compared: parsed and written back by GLib, so
// spelling differences a browser ignores (scheme and host case, default ports) do not count.
// None when the text is no absolute URL.
[[nodiscard]] std::optional<std::string> comparablePageAddress(std::string_view url);

} // namespace quarnet
