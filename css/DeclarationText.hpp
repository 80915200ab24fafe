#pragma once

// Helpers for declarations shared by the readers and writers (internal to css/).

#include "css/CSSDocument.hpp"

#include <string>
#include <string_view>

namespace quarnet::detail {

// Lower case, except a custom property ("--name"), which keeps its case.
[[nodiscard]] std::u16string propertyName(std::u16string name);

// The declaration ends at a top-level ";" of the body it was read from (an escaped or
// quoted ";" at the end of the body does not terminate it).
[[nodiscard]] bool isTerminated(std::u16string_view body, const CSSDeclaration& declaration);

} // namespace quarnet::detail
