#pragma once

#include "tabs/model/WorkspaceReading.hpp"

#include <string>

namespace quarnet {

// What the preview window tells the user about a workspace file kept aside at start-up: what
// was not restored and the name the file has now.
[[nodiscard]] std::string keptWorkspaceText(const KeptWorkspace& kept);

} // namespace quarnet
