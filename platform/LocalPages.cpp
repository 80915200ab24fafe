#include "platform/LocalPages.hpp"

#include "platform/GUniquePtr.hpp"
#include "platform/LocalPageSecret.hpp"

#include <glib/gstdio.h>
#include <map>
#include <unistd.h>

namespace quarnet {

namespace {

namespace fs = std::filesystem;

// The token is part of every saved stylesheet key of a local page: changing how it is
// derived orphans the user's saved virtual copies (legacyLocalOrigin finds them again).
constexpr std::size_t tokenLength = 32;

std::map<std::string, fs::path>& grantedFolders() {
    static std::map<std::string, fs::path> folders;
    return folders;
}

// The path with symbolic links, "." and ".." resolved as far as it exists (realpath for an
// existing path) and without a trailing separator.
fs::path resolvedPath(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        return path.lexically_normal();
    }
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error) {
        resolved = absolute.lexically_normal();
    }
    if (resolved.has_relative_path() && !resolved.has_filename()) {
        resolved = resolved.parent_path();
    }
    return resolved;
}

// Until the application hands over the user's stored secret, one of this run: tokens then
// still cannot be computed, they only change between runs.
std::string& secret() {
    static std::string current = randomSecret();
    return current;
}

std::string hexPrefix(const char* digest) {
    return std::string(digest, tokenLength);
}

std::string tokenFor(const fs::path& resolvedFolder) {
    return localPageToken(secret(), resolvedFolder);
}

std::string originFor(const std::string& token) {
    return std::string(localScheme) + "://" + token;
}

// Whether path lies strictly below folder, component by component (both already resolved).
bool isStrictlyInside(const fs::path& path, const fs::path& folder) {
    auto pathPart = path.begin();
    for (auto folderPart = folder.begin(); folderPart != folder.end(); ++folderPart, ++pathPart) {
        if (folderPart->empty()) {
            continue; // the empty last element of a path ending in a separator
        }
        if (pathPart == path.end() || *pathPart != *folderPart) {
            return false;
        }
    }
    for (; pathPart != path.end(); ++pathPart) {
        if (!pathPart->empty()) {
            return true;
        }
    }
    return false;
}

struct LocalURL {
    std::string token;
    std::string decodedPath; // without the leading "/"
    std::string suffix;      // "?query#fragment" as written
};

std::optional<LocalURL> parseLocalURL(std::string_view url) {
    const std::string prefix = std::string(localScheme) + "://";
    if (url.size() < prefix.size() ||
        g_ascii_strncasecmp(url.data(), prefix.c_str(), prefix.size()) != 0) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(prefix.size());
    const std::size_t suffixStart = rest.find_first_of("?#");
    std::string_view suffix;
    if (suffixStart != std::string_view::npos) {
        suffix = rest.substr(suffixStart);
        rest = rest.substr(0, suffixStart);
    }
    const std::size_t hostEnd = rest.find('/');
    std::string_view host = rest.substr(0, hostEnd);
    std::string_view encodedPath =
        hostEnd == std::string_view::npos ? std::string_view() : rest.substr(hostEnd + 1);

    GUniquePtr<char> token(g_ascii_strdown(host.data(), static_cast<gssize>(host.size())));
    // An encoded "/" or NUL inside a segment is refused outright rather than reinterpreted.
    if (encodedPath.empty()) {
        return LocalURL{token.get(), std::string(), std::string(suffix)};
    }
    GUniquePtr<char> decoded(
        g_uri_unescape_segment(encodedPath.data(), encodedPath.data() + encodedPath.size(), "/"));
    if (!decoded) {
        return std::nullopt;
    }
    return LocalURL{token.get(), decoded.get(), std::string(suffix)};
}

// A scheme URL whose token names a folder granted in this run.
struct GrantedRequest {
    fs::path folder;
    std::string decodedPath;
    std::string suffix;
};

std::optional<GrantedRequest> grantedRequest(std::string_view url) {
    auto parsed = parseLocalURL(url);
    if (!parsed) {
        return std::nullopt;
    }
    const auto& folders = grantedFolders();
    const auto found = folders.find(parsed->token);
    if (found == folders.end()) {
        return std::nullopt;
    }
    return GrantedRequest{found->second, std::move(parsed->decodedPath), std::move(parsed->suffix)};
}

std::string grantResolvedFolder(fs::path resolved) {
    std::string token = tokenFor(resolved);
    grantedFolders().insert_or_assign(token, std::move(resolved));
    return originFor(token);
}

} // namespace

void setLocalPageSecret(std::string key) {
    secret() = std::move(key);
}

std::string localPageToken(std::string_view key, const fs::path& resolvedFolder) {
    const std::string& bytes = resolvedFolder.native();
    GUniquePtr<GHmac> hmac(
        g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(key.data()), key.size()));
    g_hmac_update(hmac.get(), reinterpret_cast<const guchar*>(bytes.data()),
                  static_cast<gssize>(bytes.size()));
    return hexPrefix(g_hmac_get_string(hmac.get()));
}

std::string legacyLocalOrigin(const fs::path& folder) {
    const fs::path resolved = resolvedPath(folder);
    const std::string& bytes = resolved.native();
    GUniquePtr<GChecksum> checksum(g_checksum_new(G_CHECKSUM_SHA256));
    g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                      static_cast<gssize>(bytes.size()));
    return originFor(hexPrefix(g_checksum_get_string(checksum.get())));
}

std::string localOrigin(const fs::path& folder) {
    return originFor(tokenFor(resolvedPath(folder)));
}

std::string grantFolder(const fs::path& folder) {
    return grantResolvedFolder(resolvedPath(folder));
}

std::optional<std::string> localPageURL(const fs::path& file, const fs::path& root) {
    const fs::path folder = resolvedPath(root);
    const fs::path resolvedFile = resolvedPath(file);
    // Checked before granting: a refused pair must not leave its folder served.
    if (!isStrictlyInside(resolvedFile, folder)) {
        return std::nullopt;
    }
    const std::string origin = grantResolvedFolder(folder);
    const std::string relative = resolvedFile.lexically_relative(folder).generic_string();
    GUniquePtr<char> encoded(g_uri_escape_string(relative.c_str(), "/", FALSE));
    return origin + "/" + encoded.get();
}

std::optional<std::string> fileURLForLocalPage(std::string_view url) {
    const auto request = grantedRequest(url);
    if (!request) {
        return std::nullopt;
    }
    const fs::path& folder = request->folder;
    const fs::path file = fs::path(folder.native() + "/" + request->decodedPath).lexically_normal();
    if (file != folder && !isStrictlyInside(file, folder)) {
        return std::nullopt;
    }
    GUniquePtr<char> fileURL(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    if (!fileURL) {
        return std::nullopt;
    }
    return std::string(fileURL.get()) + request->suffix;
}

std::optional<fs::path> resolveLocalRequest(std::string_view url) {
    const auto request = grantedRequest(url);
    if (!request) {
        return std::nullopt;
    }
    std::error_code error;
    // Joined as text: a decoded path starting with "/" must stay below the folder.
    const fs::path file =
        fs::canonical(request->folder.native() + "/" + request->decodedPath, error);
    if (error) {
        return std::nullopt;
    }
    const fs::path resolvedFolder = fs::canonical(request->folder, error);
    if (error || !isStrictlyInside(file, resolvedFolder)) {
        return std::nullopt;
    }
    if (!fs::is_regular_file(file, error) || g_access(file.c_str(), R_OK) != 0) {
        return std::nullopt;
    }
    return file;
}

} // namespace quarnet
