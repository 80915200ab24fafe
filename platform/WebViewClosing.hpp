#pragma once

#include <webkit/webkit.h>

namespace quarnet {

// Ends a web view's page for good, for a view that is being removed: loading stops and its
// web process is terminated, so every script call still pending (one awaiting a promise
// that never settles, or stuck in a hung page) is answered, with an error, and lets go of
// the view. Merely dropping the last reference is not enough: a pending call keeps the view
// and its web process alive until the page answers, which may be never.
// A page that is still loading holds the calls sent to it until its process runs them, and
// ending that process at once would leave them unanswered for good; so the process ends
// only once the page has answered a probe sent after them, or after a short grace time at
// the latest. The view is kept alive until then: drop your references right away; the view
// must not be shown again.
void closeWebView(WebKitWebView* view);

} // namespace quarnet
