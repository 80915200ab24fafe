#include "changes/model/TextDiff.hpp"

#include <git2.h>
#include <memory>
#include <utility>
#include <vector>

namespace quarnet {

namespace {

// libgit2 keeps global state (allocators, thread-local errors) that must exist before the
// first call; it is set up once and kept for the life of the process.
void useLibgit2() {
    static const bool initialized = git_libgit2_init() > 0;
    static_cast<void>(initialized);
}

struct PatchDeleter {
    void operator()(git_patch* patch) const { git_patch_free(patch); }
};

struct Buffer {
    git_buf value = GIT_BUF_INIT;
    Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    ~Buffer() { git_buf_dispose(&value); }
};

struct MergeFileResult {
    git_merge_file_result value{};
    MergeFileResult() = default;
    MergeFileResult(const MergeFileResult&) = delete;
    MergeFileResult& operator=(const MergeFileResult&) = delete;
    ~MergeFileResult() { git_merge_file_result_free(&value); }
};

git_merge_file_input mergeInput(std::string_view text, const std::string& label) {
    git_merge_file_input input = GIT_MERGE_FILE_INPUT_INIT;
    input.ptr = text.data();
    input.size = text.size();
    input.path = label.c_str();
    return input;
}

// The lines of a text, each with its line feed.
std::vector<std::string_view> lines(std::string_view text) {
    std::vector<std::string_view> result;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        result.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return result;
}

} // namespace

std::optional<std::string> unifiedDiff(std::optional<std::string_view> before,
                                       std::string_view after, const std::string& path) {
    if (before && *before == after) {
        return std::string();
    }
    useLibgit2();
    git_diff_options options;
    git_diff_options_init(&options, GIT_DIFF_OPTIONS_VERSION);
    options.context_lines = 3;
    // CSS is text whatever bytes it holds: a diff, never "Binary files differ".
    options.flags |= GIT_DIFF_FORCE_TEXT;
    git_patch* created = nullptr;
    // A null old buffer is a file that does not exist yet: "new file", "--- /dev/null".
    if (git_patch_from_buffers(&created, before ? before->data() : nullptr,
                               before ? before->size() : 0, path.c_str(), after.data(),
                               after.size(), path.c_str(), &options) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<git_patch, PatchDeleter> patch(created);
    Buffer text;
    if (git_patch_to_buf(&text.value, patch.get()) != 0) {
        return std::nullopt;
    }
    return std::string(text.value.ptr, text.value.size);
}

DiffCount countDiffLines(std::string_view diff) {
    DiffCount count;
    bool inHunk = false;
    for (const std::string_view line : lines(diff)) {
        if (line.starts_with("@@")) {
            inHunk = true;
        } else if (line.starts_with("diff --git")) {
            inHunk = false;
        } else if (inHunk && line.starts_with('+')) {
            ++count.added;
        } else if (inHunk && line.starts_with('-')) {
            ++count.removed;
        }
    }
    return count;
}

std::optional<MergeResult> mergeTexts(std::string_view base, std::string_view mine,
                                      std::string_view theirs, const MergeLabels& labels) {
    useLibgit2();
    const git_merge_file_input ancestor = mergeInput(base, labels.base);
    const git_merge_file_input ours = mergeInput(mine, labels.mine);
    const git_merge_file_input other = mergeInput(theirs, labels.theirs);
    git_merge_file_options options = GIT_MERGE_FILE_OPTIONS_INIT;
    options.ancestor_label = labels.base.c_str();
    options.our_label = labels.mine.c_str();
    options.their_label = labels.theirs.c_str();
    MergeFileResult result;
    if (git_merge_file(&result.value, &ancestor, &ours, &other, &options) != 0) {
        return std::nullopt;
    }
    return MergeResult{result.value.automergeable != 0,
                       std::string(result.value.ptr ? result.value.ptr : "", result.value.len)};
}

std::string conflictExcerpts(std::string_view merged, int context) {
    const std::vector<std::string_view> all = lines(merged);
    const auto count = static_cast<int>(all.size());
    // Which lines to show: every line of a conflict and `context` lines on each side.
    std::vector<bool> shown(all.size(), false);
    for (int index = 0; index < count; ++index) {
        if (!all[static_cast<std::size_t>(index)].starts_with("<<<<<<<")) {
            continue;
        }
        int end = index;
        while (end < count && !all[static_cast<std::size_t>(end)].starts_with(">>>>>>>")) {
            ++end;
        }
        for (int line = std::max(0, index - context); line <= std::min(count - 1, end + context);
             ++line) {
            shown[static_cast<std::size_t>(line)] = true;
        }
        index = end;
    }
    std::string excerpt;
    bool skipped = false;
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (!shown[index]) {
            skipped = true;
            continue;
        }
        if (std::exchange(skipped, false)) {
            excerpt += "…\n";
        }
        excerpt += all[index];
        if (!all[index].ends_with('\n')) {
            excerpt += '\n';
        }
    }
    if (skipped && !excerpt.empty()) {
        excerpt += "…\n";
    }
    return excerpt;
}

} // namespace quarnet
