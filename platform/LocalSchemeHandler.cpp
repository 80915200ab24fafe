#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/LocalPages.hpp"

#include <array>
#include <cerrno>
#include <gio/gio.h>
#include <string_view>
#include <utility>

namespace quarnet {

namespace {

// Types WebKit relies on to treat a resource as what it is; the desktop's MIME database is
// not consulted for these, as it may lack or disagree about some of them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 16> knownContentTypes{{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".xhtml", "application/xhtml+xml"},
    {".css", "text/css"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".json", "application/json"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
}};

constexpr const char* installedKey = "quarnet-local-pages-installed";

void refuse(WebKitURISchemeRequest* request) {
    // One answer for every refusal, so a page cannot probe what exists outside its folder.
    GUniquePtr<GError> error(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, g_strerror(ENOENT)));
    webkit_uri_scheme_request_finish_error(request, error.get());
}

// Opening is synchronous (a local open is quick); WebKit then reads the stream
// asynchronously, and GIO runs local file reads off the main thread.
void serveLocalRequest(WebKitURISchemeRequest* request, gpointer) {
    const auto file = resolveLocalRequest(webkit_uri_scheme_request_get_uri(request));
    if (!file) {
        refuse(request);
        return;
    }
    auto handle = GObjectPtr<GFile>::adopt(g_file_new_for_path(file->c_str()));
    GUniquePtr<GError> error;
    auto stream =
        GObjectPtr<GFileInputStream>::adopt(g_file_read(handle.get(), nullptr, outPointer(error)));
    if (!stream) {
        refuse(request);
        return;
    }
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(*file, sizeError);
    const std::string contentType = localPageContentType(*file);
    webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream.get()),
                                     sizeError ? -1 : static_cast<gint64>(size),
                                     contentType.c_str());
}

} // namespace

std::string localPageContentType(const std::filesystem::path& file) {
    GUniquePtr<char> extension(g_ascii_strdown(file.extension().c_str(), -1));
    for (const auto& [known, type] : knownContentTypes) {
        if (known == extension.get()) {
            return std::string(type);
        }
    }
    GUniquePtr<char> guessed(g_content_type_guess(file.filename().c_str(), nullptr, 0, nullptr));
    GUniquePtr<char> mimeType(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
    return mimeType ? std::string(mimeType.get()) : std::string("application/octet-stream");
}

void installLocalPages(WebKitWebContext* context) {
    if (!context || g_object_get_data(G_OBJECT(context), installedKey)) {
        return;
    }
    webkit_web_context_register_uri_scheme(context, localScheme, serveLocalRequest, nullptr,
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Secure: pages are secure contexts like https ones. Display-isolated: as with file:
    // URLs, web pages can neither embed nor link to local files; only pages of the scheme
    // itself can, and the application can load them. Not CORS-enabled: same-origin fetch(),
    // XHR and module scripts work without it, and no other origin has any business here.
    webkit_security_manager_register_uri_scheme_as_secure(security, localScheme);
    webkit_security_manager_register_uri_scheme_as_display_isolated(security, localScheme);
    g_object_set_data(G_OBJECT(context), installedKey, GINT_TO_POINTER(TRUE));
}

} // namespace quarnet
