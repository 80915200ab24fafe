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
// The token is derived from the folder's resolved path only, so a page has the same origin
// (and the stylesheet keys derived from its URLs stay valid) in every run.
// The folder registry is process-wide and, like all of this, used from the main thread only.
inline constexpr const char* localScheme = "quarnet-local";

// Registers the scheme's handler on the context (once per context; later calls do nothing),
// marks the scheme secure and keeps web pages from embedding it. Call it before the first
// view of the context loads a page.
void installLocalPages(WebKitWebContext* context);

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
