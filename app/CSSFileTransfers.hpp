#pragma once

// Reading and writing CSS files off the main thread. A large stylesheet takes long enough to
// read, check and write that doing it on the main thread would freeze both windows; the
// status line shows how far it has come once it takes longer than a moment. The answer lands
// only in the editor it was for: same tab, text unchanged since the command.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quarnet {

class AppDelegate;

// Above this size a file asks before it is read. Measured under Xvfb on this machine:
// GtkSourceView takes about 16 ms per MB to take a text (set_text) and stays responsive
// afterwards, but the editor's per-edit work on the whole text grows with it; at 16 MB the
// single stall of loading is about a quarter of a second for the view alone, and editing
// stops feeling immediate.
inline constexpr std::uint64_t largeCSSFileBytes = std::uint64_t{16} << 20;

// Reads the file in the background and hands its text to `apply` on the main thread, when
// the active tab and its editor text are still those of the call. A file above
// largeCSSFileBytes is read only after the user agrees; a failure is shown as an error alert
// titled with the file's name, and nothing changes.
void readCSSFileInBackground(AppDelegate& controller, const std::filesystem::path& file,
                             std::function<void(std::string text)> apply);

enum class TextSince { unchanged, edited };

// Writes `bytes` with `write` (on a worker thread; it answers the system's words for a
// failure) and then, when the active tab is still that of the call, runs `saved` with whether
// the editor text changed meanwhile. A failure is shown as an error alert.
void writeCSSFileInBackground(
    AppDelegate& controller, const std::filesystem::path& file, std::string bytes,
    std::function<std::optional<std::string>(const std::filesystem::path&, const std::string&)>
        write,
    std::function<void(TextSince)> saved);

// Waits until every CSS file write started so far is on disk: quitting must not cut a save.
void finishCSSFileWrites();

// Whether a read or write started here has not answered yet (a question about a large file
// does not count): for quitting, and for tests that wait for the answer.
[[nodiscard]] bool cssFileTransfersRunning();

} // namespace quarnet
