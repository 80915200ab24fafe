#pragma once

// Watches the CSS file the editor text is bound to, so that saving it in another editor shows
// in the preview. What the watch reports is only a hint to look at the file again: editors
// save in many ways (in place, through a temporary file renamed over it, by moving the old
// file aside first), and only the file as it is afterwards says what happened.

#include "platform/GObjectPtr.hpp"
#include "platform/SignalConnection.hpp"

#include <filesystem>
#include <functional>

typedef struct _GFileMonitor GFileMonitor;

namespace quarnet {

enum class FileEvent {
    // Written, or replaced by another file moved or renamed into its place.
    changed,
    // Removed.
    deleted,
    // Moved or renamed away.
    moved,
};

class CSSFileWatch {
public:
    // Starts watching at once; `notify` runs on the main loop for each event, not after the
    // watch is gone.
    CSSFileWatch(std::filesystem::path file, std::function<void(FileEvent)> notify);
    ~CSSFileWatch();
    CSSFileWatch(const CSSFileWatch&) = delete;
    CSSFileWatch& operator=(const CSSFileWatch&) = delete;

    [[nodiscard]] const std::filesystem::path& file() const { return watched; }

private:
    std::filesystem::path watched;
    GObjectPtr<GFileMonitor> monitor;
    SignalConnection changed;
};

} // namespace quarnet
