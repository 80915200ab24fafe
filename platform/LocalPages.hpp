#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <webkit/webkit.h>

namespace quarnet {

// Local HTML pages are served through a URI scheme of ours rather than file:, one origin per
// folder granted read access: quarnet-local://<token>/<path inside the folder>. A page then
// reads its own stylesheets' rules and fetches them like a web page from its server, while
// anything outside its folder, and every file: URL, stays out of its reach.
// The token is a keyed hash (HMAC-SHA256) of the folder's resolved path with the user's
// secret, so a page has the same origin (and the stylesheet keys derived from its URLs stay
// valid) in every run of that user, while a page that guesses a path cannot compute it.
// The folder registry is process-wide and, like all of this, used from the main thread only.
inline constexpr const char* localScheme = "quarnet-local";

// Registers the scheme's handler on the context (once per context; later calls do nothing),
// marks the scheme secure and keeps web pages from embedding it. Call it before the first
// view of the context loads a page.
void installLocalPages(WebKitWebContext* context);

// The secret tokens are keyed with (loadLocalPageSecret); call it before the first grant.
// Without it, a random secret of this run is used.
void setLocalPageSecret(std::string key);

// The token of an already resolved folder path under a secret.
[[nodiscard]] std::string localPageToken(std::string_view key,
                                         const std::filesystem::path& resolvedFolder);

// The folder's origin, as grantFolder would answer it, without granting anything.
[[nodiscard]] std::string localOrigin(const std::filesystem::path& folder);

// The origin earlier versions gave the folder (an unkeyed digest of its path), by which
// workspaces they saved name its stylesheets.
[[nodiscard]] std::string legacyLocalOrigin(const std::filesystem::path& folder);

// Grants read access to the folder and answers its origin, "quarnet-local://<token>".
std::string grantFolder(const std::filesystem::path& folder);

// The scheme URL of file under root, percent-encoded, granting root; none, and nothing
// granted, when the file, after resolving symbolic links, does not lie inside root.
std::optional<std::string> localPageURL(const std::filesystem::path& file,
                                        const std::filesystem::path& root);

// The file: URL a scheme URL stands for, with its query and fragment, for everything the
// user or the workspace sees; none for other URLs and for folders not granted in this run.
[[nodiscard]] std::optional<std::string> fileURLForLocalPage(std::string_view url);

// The file a request may be served from: the token names a granted folder, and the decoded
// path, with symbolic links and ".." resolved, names a readable regular file strictly inside
// that folder's resolved path. None for anything else.
[[nodiscard]] std::optional<std::filesystem::path> resolveLocalRequest(std::string_view url);

// The MIME type the handler serves a file with, chosen by its extension.
[[nodiscard]] std::string localPageContentType(const std::filesystem::path& file);

} // namespace quarnet
