#pragma once

// Diffs and three-way merges of stylesheet texts, through libgit2: the texts are compared
// byte for byte, so line endings, a missing final line feed and every other byte survive.

#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// The git-style unified diff (three lines of context) that turns `before` into `after` at
// `path` (relative, "/"-separated; written a/… and b/…). Without `before` the file is new.
// Empty when the texts are equal; none only when libgit2 fails.
[[nodiscard]] std::optional<std::string> unifiedDiff(std::optional<std::string_view> before,
                                                     std::string_view after,
                                                     const std::string& path);

// The lines a unified diff adds and removes.
struct DiffCount {
    int added = 0;
    int removed = 0;
    bool operator==(const DiffCount&) const = default;
};
[[nodiscard]] DiffCount countDiffLines(std::string_view diff);

struct MergeLabels {
    std::string base;
    std::string mine;
    std::string theirs;
};

// A three-way merge: the changes from `base` to `mine` and from `base` to `theirs` together.
struct MergeResult {
    // Both sets of changes apply without touching each other.
    bool clean = false;
    // The merged text; where they conflict, both sides between conflict markers.
    std::string text;
};
// None only when libgit2 fails.
[[nodiscard]] std::optional<MergeResult> mergeTexts(std::string_view base, std::string_view mine,
                                                    std::string_view theirs,
                                                    const MergeLabels& labels);

// The conflicting regions of a merged text, each with up to `context` lines around it; a
// line "…" stands for the lines left out. Empty when the text has no conflict.
[[nodiscard]] std::string conflictExcerpts(std::string_view merged, int context = 3);

} // namespace quarnet
