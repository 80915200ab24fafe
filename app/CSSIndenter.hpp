#pragma once

// Return in the code editor starts the new line as deep as the line it breaks, a level deeper
// right after an opening brace, with the text's own indentation unit: GtkSourceView's
// auto-indent, with an indenter that knows CSS blocks.

#include "platform/GObjectPtr.hpp"

#include <gtksourceview/gtksource.h>

namespace quarnet {

[[nodiscard]] GObjectPtr<GtkSourceIndenter> makeCSSIndenter();

} // namespace quarnet
