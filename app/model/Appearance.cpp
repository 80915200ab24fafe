/*
 * Looks for a case-sensitive dark suffix at the very end of the name.
 */
#include "app/model/Appearance.hpp"

namespace quarnet {

bool themeNameIsDark(std::string_view theme) {
    return theme.ends_with(":dark") || theme.ends_with("-dark");
}

} // namespace quarnet
