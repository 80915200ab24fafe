#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quarnet {

// The virtual copy being edited, as the source line names it.
struct VirtualCopyInfo {
    std::string name;
    // Line of the located rule in the editor text, when it was found.
    std::optional<std::int64_t> line;
};

// The source information line under the match table: the number of matching rules and
// whether the page's stylesheets can be edited as copies, or, while a virtual copy is open,
// that copy; then a warning when the element carries a style attribute.
[[nodiscard]] std::string sourceInfoLine(std::size_t matchCount, std::int64_t blocked,
                                         const std::optional<VirtualCopyInfo>& virtualCopy,
                                         bool hasInlineStyle);

} // namespace quarnet
