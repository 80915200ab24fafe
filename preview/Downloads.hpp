#pragma once

#include "platform/SignalConnection.hpp"

#include <functional>

typedef struct _WebKitNetworkSession WebKitNetworkSession;

namespace quarnet {

// Cancels every download the session starts, whatever started it (a link with a download
// attribute, a page script) and tells refused: the preview never writes files of its own
// accord. Responses it cannot show are refused before they become downloads.
[[nodiscard]] SignalConnection refuseDownloads(WebKitNetworkSession* session,
                                               std::function<void()> refused);

} // namespace quarnet
