/*
 * Cancels a download as soon as the session's download-started signal reports it, then runs the
 * callback, which may be empty.
 */
#include "preview/Downloads.hpp"

#include <utility>
#include <webkit/webkit.h>

namespace quarnet {

SignalConnection refuseDownloads(WebKitNetworkSession* session, std::function<void()> refused) {
    return connectSignal(
        session, "download-started",
        [refused = std::move(refused)](WebKitNetworkSession*, WebKitDownload* download) {
            webkit_download_cancel(download);
            if (refused) {
                refused();
            }
        });
}

} // namespace quarnet
