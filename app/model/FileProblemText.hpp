#pragma once

#include "platform/files/RegularFiles.hpp"

#include <string>

namespace quarnet {

// Why a file could not be read, in the user's language: our own words for what the user can
// act on (a folder, a pipe, a device, a missing file), the system's for the rest.
[[nodiscard]] std::string fileFailureText(const FileFailure& failure);

} // namespace quarnet
