// The start-up benchmark's probe (bench/startup-bench): with QUARNET_FIRST_PAINT_FILE set in the
// environment, the moment the first page of the start painted its first content is written to
// that file, as milliseconds since the epoch, once. The application never writes it otherwise.

#include "app/App.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "platform/WeakRef.hpp"

#include <chrono>
#include <fstream>
#include <glib.h>
#include <glibmm/main.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <sigc++/adaptors/track_obj.h>
#include <string>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// The page's own record of its first contentful paint, on the epoch's clock.
constexpr const char* firstPaintScript =
    "(() => { const paint = performance.getEntriesByName('first-contentful-paint')[0];"
    " return paint ? performance.timeOrigin + paint.startTime : null; })()";

constexpr std::chrono::milliseconds pollInterval{5};

} // namespace

void AppDelegate::probeFirstPaint() {
    const char* file = g_getenv("QUARNET_FIRST_PAINT_FILE");
    if (!file || !*file || !web) {
        return;
    }
    struct Probe {
        std::string path;
        bool asking = false;
        bool done = false;
    };
    const auto probe = std::make_shared<Probe>(Probe{file});
    Glib::signal_timeout().connect(
        sigc::track_obj(
            [probe, view = WeakRef<WebKitWebView>(web)] {
                const GObjectPtr<WebKitWebView> shown = view.lock();
                if (!shown || probe->done) {
                    return false;
                }
                if (!probe->asking) {
                    probe->asking = true;
                    evaluateScript(shown.get(), "", firstPaintScript, [probe](ScriptResult result) {
                        probe->asking = false;
                        if (result.value && result.value->is_number() && !probe->done) {
                            probe->done = true;
                            std::ofstream(probe->path)
                                << std::fixed << result.value->get<double>() << "\n";
                        }
                    });
                }
                return true;
            },
            *this),
        static_cast<unsigned>(pollInterval.count()));
}

} // namespace quarnet
