#include "app/CSSFileWatch.hpp"

#include <gio/gio.h>
#include <optional>
#include <utility>

namespace quarnet {

namespace {

bool names(GFile* file, const std::filesystem::path& path) {
    if (!file) {
        return false;
    }
    const GObjectPtr<GFile> watched = GObjectPtr<GFile>::adopt(g_file_new_for_path(path.c_str()));
    return g_file_equal(file, watched.get());
}

// What an event of the monitor means for the watched file, if anything: partial writes
// (CHANGED before the writer is done) and a freshly created, still empty file are followed by
// the event that matters.
std::optional<FileEvent> meaning(GFileMonitorEvent event, GFile* file, GFile* other,
                                 const std::filesystem::path& path) {
    switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
        return FileEvent::changed;
    case G_FILE_MONITOR_EVENT_RENAMED:
        // A temporary file renamed over the watched one replaces it; the watched one renamed
        // to another name is gone.
        return names(other, path) ? FileEvent::changed : FileEvent::moved;
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
        return FileEvent::moved;
    case G_FILE_MONITOR_EVENT_DELETED:
        return names(file, path) ? std::optional<FileEvent>(FileEvent::deleted) : std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace

CSSFileWatch::CSSFileWatch(std::filesystem::path file, std::function<void(FileEvent)> notify)
    : watched(std::move(file)) {
    const GObjectPtr<GFile> target = GObjectPtr<GFile>::adopt(g_file_new_for_path(watched.c_str()));
    // Moves are reported as such, so that a rename over the file is told from its removal.
    monitor = GObjectPtr<GFileMonitor>::adopt(
        g_file_monitor_file(target.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr));
    if (!monitor) {
        return;
    }
    changed = connectSignal(monitor.get(), "changed",
                            [path = watched, notify = std::move(notify)](
                                GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event) {
                                if (const auto happened = meaning(event, file, other, path)) {
                                    notify(*happened);
                                }
                            });
}

CSSFileWatch::~CSSFileWatch() {
    changed.disconnect();
    if (monitor) {
        g_file_monitor_cancel(monitor.get());
    }
}

} // namespace quarnet
