#pragma once

// What Quarnet does with the files and addresses it is asked to open (from the command line,
// "Open With" or another launch): web addresses and HTML files become preview tabs, a CSS file
// goes into the active tab's editor, and everything else is refused by name.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

struct PageToOpen {
    // Normalised http/https address; none for a local file.
    std::optional<std::string> webAddress;
    std::optional<std::filesystem::path> file;
};

struct OpenPlan {
    // In the order given, no more than there is room for.
    std::vector<PageToOpen> pages;
    // The first CSS file given.
    std::optional<std::filesystem::path> styleSheet;
    // Names of what cannot be opened at all, of pages beyond the room for tabs, and of the
    // CSS files after the first (the editor holds one).
    std::vector<std::string> refused;
    std::vector<std::string> overLimit;
    std::vector<std::string> extraStyleSheets;
};

// `uris`: absolute URIs as GIO gives them for command-line arguments (file: for local
// paths). `room`: how many pages can still get a tab.
[[nodiscard]] OpenPlan planOpening(const std::vector<std::string>& uris, std::size_t room);

// The one status line that reports what was not opened; empty when everything was.
[[nodiscard]] std::string openRefusalText(const OpenPlan& plan);

} // namespace quarnet
