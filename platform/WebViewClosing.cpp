#include "platform/WebViewClosing.hpp"

namespace quarnet {

void closeWebView(WebKitWebView* view) {
    if (!WEBKIT_IS_WEB_VIEW(view)) {
        return;
    }
    webkit_web_view_stop_loading(view);
    webkit_web_view_terminate_web_process(view);
}

} // namespace quarnet
