#pragma once

#include "tabs/model/PreviewWorkspace.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// The workspace file's bytes: one pretty-printed JSON object with its keys sorted, absent
// optional fields left out, so the same workspace always gives the same bytes.
[[nodiscard]] std::string encodeWorkspace(const PreviewWorkspace& workspace);

// All or nothing: malformed JSON, a missing required key, a value of the wrong JSON type,
// or an unreadable UUID or URL gives none. Every tab entry is kept; restorableTabs()
// chooses the ones to open.
[[nodiscard]] std::optional<PreviewWorkspace> decodeWorkspace(std::string_view bytes);

} // namespace quarnet
