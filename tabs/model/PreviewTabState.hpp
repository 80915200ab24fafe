#pragma once

#include "tabs/model/PreviewLocation.hpp"
#include "tabs/model/UUIDText.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quarnet {

// Everything a tab needs to come back as the user left it. A default-constructed record is
// a new tab: a fresh identity, edit mode, CSS applied, full width, nothing loaded, no CSS.
// Aggregate initialisation takes the fields in this order.
struct PreviewTabState {
    // Upper-case UUID; the workspace's `selected` refers to it.
    std::string id = freshUUID();
    // Absent: the sample page, or nothing loaded yet.
    std::optional<PreviewLocation> location;
    std::string overrideCSS;
    // Edited virtual copies by source key.
    std::map<std::string, std::string> virtualCache;
    // Source key of the copy shown in the editor; absent: the override CSS is shown.
    std::optional<std::string> activeSource;
    // The targeted rule's selector and the selected element's path.
    std::string selector;
    std::string element;
    std::optional<std::string> copySelector;
    // Context and 0-based occurrence of the targeted rule.
    std::optional<std::vector<std::string>> context;
    std::int64_t occurrence = 0;
    // Editor selection in UTF-16 code units.
    std::int64_t selectionStart = 0;
    std::int64_t selectionLength = 0;
    std::optional<std::string> editorTitle;
    std::optional<std::string> windowTitle;
    // Absolute file: URL of the CSS file the editor text is bound to.
    std::optional<std::string> cssFile;
    bool dirty = false;
    // Edit mode (true) or browse mode.
    bool editing = true;
    // The edited CSS is applied (the compare switch).
    bool enabled = true;
    // Index of the preview width preset; 0 is full width.
    std::int64_t width = 0;
    // How the user answered a minified copy's offer to format it, by source key: true shows
    // the copy formatted whenever it is shown, false leaves it as it is without asking again.
    std::map<std::string, bool> formatChoices;
    // The page's text each virtual copy started from, by source key: what its changes are
    // measured against. Workspaces written before it was kept have none.
    std::map<std::string, std::string> virtualBase;

    bool operator==(const PreviewTabState&) const = default;
};

} // namespace quarnet
