#include "platform/LocalPageSecret.hpp"

#include "platform/files/RegularFiles.hpp"

#include <cerrno>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/random.h>
#include <unistd.h>

namespace quarnet {

namespace {

constexpr int privateFolderMode = 0700;
constexpr int privateFileMode = 0600;

bool writeAll(int descriptor, const std::string& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(count);
    }
    return fsync(descriptor) == 0;
}

std::optional<std::string> storedSecret(const std::filesystem::path& file) {
    auto contents = readRegularFile(file);
    if (contents.bytes && contents.bytes->size() == localPageSecretLength) {
        return std::move(contents.bytes);
    }
    return std::nullopt;
}

enum class Placing { beside, replacing };

// Writes a fresh secret under a temporary name beside `file` and moves it into place: linked
// without replacing anything, or renamed over a file that is not a secret.
std::optional<std::string> placeNewSecret(const std::filesystem::path& file, Placing placing) {
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, privateFileMode);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string secret = randomSecret();
    const bool written = writeAll(descriptor, secret);
    close(descriptor);
    bool placed = false;
    if (written) {
        placed = placing == Placing::replacing ? g_rename(temporary.c_str(), file.c_str()) == 0
                                               : link(temporary.c_str(), file.c_str()) == 0;
    }
    static_cast<void>(g_unlink(temporary.c_str()));
    if (placed) {
        return secret;
    }
    // Another run was first: its secret is the one every later run reads.
    return storedSecret(file);
}

} // namespace

std::string randomSecret() {
    std::string secret(localPageSecretLength, '\0');
    std::size_t filled = 0;
    while (filled < secret.size()) {
        const ssize_t count = getrandom(secret.data() + filled, secret.size() - filled, 0);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            g_error("no random source: %s", g_strerror(errno));
        }
        filled += static_cast<std::size_t>(count);
    }
    return secret;
}

std::optional<std::string> loadLocalPageSecret(const std::filesystem::path& file) {
    const FileContents contents = readRegularFile(file);
    if (contents.bytes && contents.bytes->size() == localPageSecretLength) {
        return contents.bytes;
    }
    // Something that is not a file of ours (a folder, a pipe) is left alone.
    if (!contents.bytes && contents.failure.problem != FileProblem::missing) {
        return std::nullopt;
    }
    if (g_mkdir_with_parents(file.parent_path().c_str(), privateFolderMode) != 0) {
        return std::nullopt;
    }
    // A file of the wrong length is no secret (cut short, or written by hand): replaced.
    return placeNewSecret(file, contents.bytes ? Placing::replacing : Placing::beside);
}

} // namespace quarnet
