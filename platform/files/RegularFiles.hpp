#pragma once

// Reading the files users and the data folder hand us, refusing anything that is not a
// regular file before reading a byte. A FIFO would block open() until some writer came, a
// device may never end, a directory has no bytes: each is opened without blocking, looked at
// with fstat and turned away with the reason.
//
// GLib and POSIX only, so the model layer reads its files with it too.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

typedef struct _GCancellable GCancellable;

namespace quarnet {

enum class FileProblem {
    missing,      // nothing at the path
    danglingLink, // a symbolic link to nothing
    linkLoop,     // symbolic links that lead back to themselves
    notPermitted, // the user may not read it
    directory,
    fifo,
    socket,
    device,      // a character or block device
    otherKind,   // anything else that is not a regular file
    cancelled,   // the read was given up before it ended
    systemError, // any other failure; the description says which
};

struct FileFailure {
    FileProblem problem = FileProblem::systemError;
    // The system's own description, for the failures that have no words of ours.
    std::string description;

    bool operator==(const FileFailure&) const = default;
};

// How far a read has come, shared with the thread that reads: `total` is known once the
// file is open, `done` grows as bytes arrive.
struct ReadProgress {
    std::atomic<std::uint64_t> total{0};
    std::atomic<std::uint64_t> done{0};
};

struct ReadControl {
    ReadProgress* progress = nullptr;
    // Checked between chunks: a cancelled read stops early with FileProblem::cancelled.
    GCancellable* cancellable = nullptr;
};

struct FileContents {
    // The whole file when it was read.
    std::optional<std::string> bytes;
    // Why not, when bytes is none.
    FileFailure failure;
};

// The whole file when the path names a regular file (through symbolic links) that can be read.
[[nodiscard]] FileContents readRegularFile(const std::filesystem::path& path,
                                           const ReadControl& control = {});

// Why the path cannot be replaced by a regular file holding new bytes: it names something
// else than a regular file (a missing file is fine). None when it can.
[[nodiscard]] std::optional<FileFailure> nonRegularTarget(const std::filesystem::path& path);

} // namespace quarnet
