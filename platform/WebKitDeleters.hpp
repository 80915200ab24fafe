#pragma once

// The WebKit types that GUniquePtr owns, kept apart so the GLib-only header stays free of
// WebKit for the pure model layers.

#include "platform/GUniquePtr.hpp"

#include <webkit/webkit.h>

namespace quarnet {

QUARNET_DEFINE_GDELETER(WebKitUserScript, webkit_user_script_unref)
QUARNET_DEFINE_GDELETER(WebKitUserStyleSheet, webkit_user_style_sheet_unref)

} // namespace quarnet
