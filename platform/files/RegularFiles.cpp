#include "platform/files/RegularFiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quarnet {

namespace {

// Large enough that a big file takes few system calls, small enough that progress and
// cancellation are noticed often.
constexpr std::size_t chunkSize = 1 << 20;

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : descriptor(descriptor) {}
    ~FileDescriptor() {
        if (descriptor >= 0) {
            close(descriptor);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    [[nodiscard]] int get() const { return descriptor; }

private:
    int descriptor;
};

FileFailure systemFailure(int error) {
    return {FileProblem::systemError, g_strerror(error)};
}

std::optional<FileProblem> kindProblem(mode_t mode) {
    if (S_ISREG(mode)) {
        return std::nullopt;
    }
    if (S_ISDIR(mode)) {
        return FileProblem::directory;
    }
    if (S_ISFIFO(mode)) {
        return FileProblem::fifo;
    }
    if (S_ISSOCK(mode)) {
        return FileProblem::socket;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return FileProblem::device;
    }
    return FileProblem::otherKind;
}

// What an open() that failed with `error` ran into.
FileFailure openFailure(const std::filesystem::path& path, int error) {
    struct stat link {};
    switch (error) {
    case ENOENT:
        if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            return {FileProblem::danglingLink, g_strerror(error)};
        }
        return {FileProblem::missing, g_strerror(error)};
    case ELOOP:
        return {FileProblem::linkLoop, g_strerror(error)};
    case EACCES:
    case EPERM:
        return {FileProblem::notPermitted, g_strerror(error)};
    case ENXIO: // a socket, or a device without its hardware
    case ENODEV:
    case EISDIR: {
        struct stat target {};
        if (stat(path.c_str(), &target) == 0) {
            if (const auto problem = kindProblem(target.st_mode)) {
                return {*problem, g_strerror(error)};
            }
        }
        return systemFailure(error);
    }
    default:
        return systemFailure(error);
    }
}

} // namespace

FileContents readRegularFile(const std::filesystem::path& path, const ReadControl& control) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer, forever.
    // O_NOCTTY: a terminal device must not become the process's controlling terminal.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return {std::nullopt, openFailure(path, errno)};
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0) {
        return {std::nullopt, systemFailure(errno)};
    }
    if (const auto problem = kindProblem(status.st_mode)) {
        return {std::nullopt, {*problem, {}}};
    }
    // A regular file never blocks; clearing the flag keeps reads plain on every file system.
    if (const int flags = fcntl(file.get(), F_GETFL); flags >= 0) {
        static_cast<void>(fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK));
    }

    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (control.progress) {
        control.progress->total = size;
        control.progress->done = 0;
    }
    std::string bytes;
    bytes.reserve(size);
    // Read to the end rather than to the size fstat gave: a file may grow while it is read.
    for (;;) {
        if (control.cancellable && g_cancellable_is_cancelled(control.cancellable)) {
            return {std::nullopt, {FileProblem::cancelled, {}}};
        }
        const std::size_t offset = bytes.size();
        bytes.resize(offset + chunkSize);
        const ssize_t count = read(file.get(), bytes.data() + offset, chunkSize);
        if (count < 0) {
            if (errno == EINTR) {
                bytes.resize(offset);
                continue;
            }
            return {std::nullopt, systemFailure(errno)};
        }
        bytes.resize(offset + static_cast<std::size_t>(count));
        if (count == 0) {
            break;
        }
        if (control.progress) {
            control.progress->done = bytes.size();
        }
    }
    return {std::move(bytes), {}};
}

std::optional<FileFailure> nonRegularTarget(const std::filesystem::path& path) {
    struct stat target {};
    if (stat(path.c_str(), &target) != 0) {
        if (errno == ELOOP) {
            return FileFailure{FileProblem::linkLoop, g_strerror(errno)};
        }
        return std::nullopt;
    }
    if (const auto problem = kindProblem(target.st_mode)) {
        return FileFailure{*problem, {}};
    }
    return std::nullopt;
}

} // namespace quarnet
