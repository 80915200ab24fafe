#pragma once

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace quarnet {

// Cancels every download the session starts, whatever started it (a response the preview
// refused to show, a link with a download attribute, a page script): the preview never
// writes files of its own accord.
void refuseDownloads(WebKitNetworkSession* session);

} // namespace quarnet
