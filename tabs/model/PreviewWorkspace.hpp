#pragma once

#include "tabs/model/PreviewTabState.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace quarnet {

// The most tabs the application holds.
inline constexpr std::size_t maxPreviewTabs = 16;

// All tabs in strip order and the identity of the active one: the workspace file.
struct PreviewWorkspace {
    std::vector<PreviewTabState> tabs;
    // `id` of the tab that was active.
    std::string selected;

    bool operator==(const PreviewWorkspace&) const = default;
};

// The tabs a start-up restores: the first maxPreviewTabs of the workspace, each with an id
// of its own (a repeated one is replaced by a fresh id).
[[nodiscard]] std::vector<PreviewTabState> restorableTabs(const PreviewWorkspace& workspace);

} // namespace quarnet
