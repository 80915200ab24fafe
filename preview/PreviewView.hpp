#pragma once

typedef struct _WebKitWebView WebKitWebView;

namespace quarnet {

// Whether makePreviewView found the page bridge for the view: without it the page can be
// shown but not inspected.
[[nodiscard]] bool carriesBridge(WebKitWebView* view);

// Undoes what makePreviewView connected: the view's signal handlers go and the page bridge's
// "quarnet" message handler is unregistered, so a torn-down view reports nothing more into
// the controller. Safe to call more than once.
void disconnectPreviewView(WebKitWebView* view);

} // namespace quarnet
