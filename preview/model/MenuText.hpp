#pragma once

#include <string>
#include <string_view>

namespace quarnet::MenuText {

// A single-line form of a text from the page for a menu or popup item: runs of white space,
// line breaks and control characters become one space (none at either end), and a text that
// does not fit in `limit` Unicode scalars (clamped to 2…72) is cut, with "…" as its last
// scalar.
[[nodiscard]] std::string compact(std::string_view text, int limit = 72);

} // namespace quarnet::MenuText
