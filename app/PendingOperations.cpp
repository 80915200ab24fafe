// Operations whose full behaviour lands with their subsystem. Each line is removed here
// when its subsystem file defines the operation; keep one definition per line.

#include <gtkmm/box.h>

#include <webkit/webkit.h>

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "tabs/PreviewTab.hpp"

namespace quarnet {

// Preview states, rule targeting, element actions.

// Inspector.

// Stylesheet sources and virtual copies.

// Tabs and the workspace.

} // namespace quarnet
