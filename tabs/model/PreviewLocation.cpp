/*
 * Decides which addresses a preview tab may open. Web addresses are chosen by scheme and then
 * normalised. Local pages must lie under a granted folder: both file: URLs are first resolved on
 * disk to their real paths, and the folder, extension and file tests all run on the results. A
 * link inside the folder that points out of it is therefore turned away.
 */
#include "tabs/model/PreviewLocation.hpp"

#include "platform/GUniquePtr.hpp"
#include "preview/model/PreviewURL.hpp"
#include "preview/model/URLText.hpp"

#include <algorithm>
#include <filesystem>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarnet {

namespace {

// The real location of a local file URL: standardised, every symbolic link resolved.
// None when it is no local file: URL or the path does not exist.
std::optional<std::filesystem::path> resolvedLocalPath(std::string_view url) {
    const std::string terminated(url);
    gchar* hostname = nullptr;
    const GUniquePtr<char> filename(g_filename_from_uri(terminated.c_str(), &hostname, nullptr));
    const GUniquePtr<char> host(hostname);
    if (!filename) {
        return std::nullopt;
    }
    // A file: URL naming another machine is no local file.
    if (host && *host != '\0' && g_ascii_strcasecmp(host.get(), "localhost") != 0) {
        return std::nullopt;
    }
    // With an error code, a missing path is reported as a plain failure instead of an exception.
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(filename.get(), error);
    if (error) {
        return std::nullopt;
    }
    return resolved;
}

bool hasLocalPageExtension(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    // Lowered first, so "PAGE.HTML" passes as well; the ASCII form does not depend on the locale.
    const GUniquePtr<char> lower(g_ascii_strdown(extension.c_str(), -1));
    const std::string_view value(lower.get());
    return value == ".html" || value == ".htm" || value == ".xhtml";
}

// The file type matters besides the name: a folder called "a.html" is refused here.
bool isReadableRegularFile(const std::filesystem::path& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(path.c_str(), R_OK) == 0;
}

} // namespace

std::optional<std::string> PreviewLocation::webURL(std::string_view url) {
    const auto scheme = urlScheme(url);
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    return previewURL(url);
}

bool PreviewLocation::allowsLocal(std::string_view fileURL, std::string_view rootURL) {
    if (urlScheme(fileURL) != "file" || urlScheme(rootURL) != "file") {
        return false;
    }
    const auto file = resolvedLocalPath(fileURL);
    const auto root = resolvedLocalPath(rootURL);
    if (!file || !root) {
        return false;
    }
    // Component-wise, so "/pages-old" is not inside "/pages".
    const std::vector<std::filesystem::path> fileParts(file->begin(), file->end());
    const std::vector<std::filesystem::path> rootParts(root->begin(), root->end());
    // Root "/pages" has the parts "/" and "pages"; "/pages/a.html" has three and passes. Equal
    // counts would mean the root itself at best. The size test must come first, since std::equal
    // reads as many file parts as the root has.
    if (rootParts.size() >= fileParts.size() ||
        !std::equal(rootParts.begin(), rootParts.end(), fileParts.begin())) {
        return false;
    }
    return hasLocalPageExtension(*file) && isReadableRegularFile(*file);
}

} // namespace quarnet
