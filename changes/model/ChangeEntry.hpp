#pragma once

#include "changes/model/StylesheetChanges.hpp"

#include <optional>
#include <string>

namespace quarnet {

// One stylesheet a tab changed, as the changes window lists it.
struct ChangeEntry {
    std::string tabID;
    int tabNumber = 1;
    std::string page;
    StylesheetChange change;
    // The page's stylesheet now differs from the text the copy started from.
    bool upstreamChanged = false;
    // The entry's tab is the one on screen, whose editor can take a revert or a rebase.
    bool actionable = false;
    // The conflicting regions the last rebase of the copy ran into.
    std::optional<std::string> conflicts;

    bool operator==(const ChangeEntry&) const = default;
};

// The entry's second line in the list: what it is, how many lines it adds and removes, and
// what is special about its base.
[[nodiscard]] std::string changeSummary(const ChangeEntry& entry);

// What the user should know about the entry before acting on it; empty when nothing.
[[nodiscard]] std::string changeNote(const ChangeEntry& entry);

// Whether reverting is possible: the tab is on screen and the text to go back to is known.
[[nodiscard]] bool canRevert(const ChangeEntry& entry);

// The heading of a tab's entries when every tab is listed.
[[nodiscard]] std::string tabHeading(const ChangeEntry& entry);

} // namespace quarnet
