#pragma once

// quarnet --print-changes [--tab N]: the patch of the saved workspace on standard output,
// without a window, for scripts and CI to collect what was done in the app.

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace quarnet {

// Writes the patch of every tab of the workspace file (or of the 1-based tab `tab` alone) to
// `out`. Answers the exit status: 0 when written, also when there is nothing to export (and
// nothing is written); 2, with a message on `errors`, for a workspace file that is missing or
// cannot be read and for a tab it does not have. A local page's copy without a kept base is
// measured against its file as the page's folder holds it now.
int printChanges(const std::filesystem::path& workspace, std::optional<int> tab, std::ostream& out,
                 std::ostream& errors);

// Runs the command when the arguments ask for it, on the workspace of the user's data
// folder, and answers its exit status; none when they do not ask for it.
[[nodiscard]] std::optional<int> runChangesCommand(int argc, char** argv);

} // namespace quarnet
