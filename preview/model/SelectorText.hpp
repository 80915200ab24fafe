#pragma once

// A selector as the one-line selector field shows it. Selectors are written over several lines
// in stylesheets; a text field cannot show a line break, so the field shows each run of white
// space as one space, and reads its own text back as the selector it came from.

#include <string>
#include <string_view>

namespace quarnet {

// `selector` on one line: each run of white space and line breaks outside quoted strings
// becomes one space, and none is left at either end.
[[nodiscard]] std::string selectorFieldText(std::string_view selector);

// Whether the field's text still shows `selector` (the user has not changed it).
[[nodiscard]] bool fieldShowsSelector(std::string_view fieldText, std::string_view selector);

} // namespace quarnet
