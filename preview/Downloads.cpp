#include "preview/Downloads.hpp"

#include <webkit/webkit.h>

namespace quarnet {

void refuseDownloads(WebKitNetworkSession* session) {
    // The handler holds nothing, so it may live as long as the session.
    g_signal_connect(session, "download-started",
                     G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer) {
                         webkit_download_cancel(download);
                     }),
                     nullptr);
}

} // namespace quarnet
