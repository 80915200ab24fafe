#pragma once

// The built-in checks behind --self-test and --live-test: each names what it checked and
// whether that held, so a packager's smoke test after install reads what failed.

#include <filesystem>
#include <string>
#include <vector>

namespace quarnet {

struct CheckOutcome {
    std::string what;
    bool held = false;
    // What was found instead, when it did not hold.
    std::string detail;
};

// The CSS model and the workspace coding, on a file written to and read back from `folder`.
[[nodiscard]] std::vector<CheckOutcome> modelSelfChecks(const std::filesystem::path& folder);

// One line per check and a closing line with the counts.
[[nodiscard]] std::string checkReport(const std::vector<CheckOutcome>& outcomes);
[[nodiscard]] bool allHeld(const std::vector<CheckOutcome>& outcomes);

} // namespace quarnet
