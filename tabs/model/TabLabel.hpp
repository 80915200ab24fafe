#pragma once

// Texts of the tab strip, and whether closing a tab would lose work.

#include "tabs/model/PreviewTabState.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// Tab titles are shortened to this many user-visible characters (grapheme clusters).
inline constexpr std::size_t tabLabelLength = 25;

// What names a tab's address: a local file's name, a web page's host (or the whole address
// when it has none); none without an address.
[[nodiscard]] std::optional<std::string> tabName(const std::optional<PreviewLocation>& location);

// The page's title when it has one, else the name of the address, else "サンプルページ".
[[nodiscard]] std::string tabTitle(const PreviewTabState& state,
                                   const std::optional<std::string>& pageTitle);

// The first 25 grapheme clusters of the title, with "…" when it has 26 or more.
[[nodiscard]] std::string tabLabel(std::string_view title);

// The tab button's tooltip: the whole address, or the title without one.
[[nodiscard]] std::string tabTooltip(const PreviewTabState& state, const std::string& title);

[[nodiscard]] std::string closeTabTooltip(const std::string& title);

// Unsaved changes, virtual copies, or an override CSS with at least one rule (comments and
// white space alone are no edits).
[[nodiscard]] bool holdsEdits(const PreviewTabState& state);

} // namespace quarnet
