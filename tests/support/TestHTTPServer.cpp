/*
 * Answers HTTP requests from a folder or from per-path settings while the main context is
 * iterated. The setters fill maps keyed by request path, and answer() reads them when a request
 * comes in, so a setting affects requests handled after the call. Each request is counted, then
 * checked in order for silence, a forced status, a replacement body and a file, ending in a 404.
 * The libsoup handler holds a raw pointer to the object, which must therefore stay at one address
 * while the server runs.
 */
#include "tests/support/TestHTTPServer.hpp"

#include "platform/GUniquePtr.hpp"

#include <algorithm>
#include <fstream>
#include <libsoup/soup.h>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace quarnet::testing {

namespace {

std::string contentTypeFor(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> types{{".html", "text/html; charset=utf-8"},
                                                          {".htm", "text/html; charset=utf-8"},
                                                          {".css", "text/css; charset=utf-8"},
                                                          {".js", "text/javascript; charset=utf-8"},
                                                          {".svg", "image/svg+xml"},
                                                          {".png", "image/png"},
                                                          {".woff", "font/woff"},
                                                          {".woff2", "font/woff2"},
                                                          {".ttf", "font/ttf"},
                                                          {".otf", "font/otf"},
                                                          {".json", "application/json"},
                                                          {".txt", "text/plain; charset=utf-8"}};
    // The extension keeps its dot and is matched with its case, so "A.PNG" is served as
    // application/octet-stream.
    const auto found = types.find(file.extension().string());
    return found == types.end() ? "application/octet-stream" : found->second;
}

// The file for a request path, only when it lies inside root.
std::optional<std::filesystem::path> fileInside(const std::filesystem::path& root,
                                                const std::string& path) {
    std::error_code error;
    // Resolves symbolic links and ".." in the parts that exist, so the comparison below works on
    // real locations rather than on the spelling of the path.
    const std::filesystem::path base = std::filesystem::weakly_canonical(root, error);
    // relative_path() drops the leading "/", without which joining an absolute path would discard
    // base altogether.
    const std::filesystem::path candidate = std::filesystem::weakly_canonical(
        base / std::filesystem::path(path).relative_path(), error);
    if (error) {
        return std::nullopt;
    }
    // Compares whole path components, so a root of /srv/site does not match /srv/site2/a.html, as
    // a plain string prefix would. Base must be used up completely for the file to count as
    // inside.
    const auto [baseEnd, candidateEnd] =
        std::mismatch(base.begin(), base.end(), candidate.begin(), candidate.end());
    if (baseEnd != base.end() || !std::filesystem::is_regular_file(candidate, error)) {
        return std::nullopt;
    }
    return candidate;
}

} // namespace

TestHTTPServer::TestHTTPServer(std::filesystem::path root) : root(std::move(root)) {
    server = soup_server_new("server-header", "quarnet-test", nullptr);
    soup_server_add_handler(server, nullptr, &handleRequest, this, nullptr);
    GUniquePtr<GError> error;
    // Port 0 lets the system pick a free port, which is then read back from the server's own URI.
    if (!soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, outPointer(error))) {
        throw std::runtime_error(std::string("test server: ") + error->message);
    }
    GSList* uris = soup_server_get_uris(server);
    if (uris) {
        port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
    }
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

TestHTTPServer::~TestHTTPServer() {
    // Closes the listening socket and the open connections, paused requests included, before the
    // maps that answer() uses are destroyed.
    soup_server_disconnect(server);
    g_object_unref(server);
}

std::string TestHTTPServer::origin() const {
    return "http://127.0.0.1:" + std::to_string(port);
}

std::string TestHTTPServer::url(std::string_view path) const {
    return origin() + std::string(path);
}

void TestHTTPServer::setHeader(std::string path, std::string name, std::string value) {
    // Appends, so setting the same name twice sends both values, whereas setBody() replaces what
    // was set before.
    headers[std::move(path)].emplace_back(std::move(name), std::move(value));
}

void TestHTTPServer::setBody(std::string path, std::string contentType, std::string body) {
    bodies[std::move(path)] = Override{std::move(contentType), std::move(body)};
}

void TestHTTPServer::setStatus(std::string path, unsigned status, int afterRequests) {
    statuses[std::move(path)] = {status, afterRequests};
}

void TestHTTPServer::setNoAnswer(std::string path, int afterRequests) {
    silentAfter[std::move(path)] = afterRequests;
}

int TestHTTPServer::requestCount(std::string_view path) const {
    const auto found = requests.find(path);
    return found == requests.end() ? 0 : found->second;
}

void TestHTTPServer::handleRequest(SoupServer*, SoupServerMessage* message, const char* path,
                                   GHashTable*, void* self) {
    static_cast<TestHTTPServer*>(self)->answer(message, path ? path : "/");
}

void TestHTTPServer::answer(SoupServerMessage* message, const std::string& path) {
    // The old count is kept, so served is the number of earlier requests for path. With
    // afterRequests 1, the first request sees 0 and is answered normally; the second sees 1 and
    // gets the forced status or silence.
    const int served = requests[path]++;
    if (const auto found = silentAfter.find(path);
        found != silentAfter.end() && served >= found->second) {
        // Paused without a response: libsoup drops the message when the client or the server
        // closes the connection.
        soup_server_message_pause(message);
        return;
    }
    SoupMessageHeaders* responseHeaders = soup_server_message_get_response_headers(message);
    bool cacheControl = false;
    if (const auto found = headers.find(path); found != headers.end()) {
        for (const auto& [name, value] : found->second) {
            soup_message_headers_append(responseHeaders, name.c_str(), value.c_str());
            // Header names are case-insensitive, so "cache-control" set by a test also suppresses
            // the default below.
            cacheControl = cacheControl || g_ascii_strcasecmp(name.c_str(), "Cache-Control") == 0;
        }
    }
    if (!cacheControl) {
        // Lets the page and the bridge share cached responses, as on a real site.
        soup_message_headers_append(responseHeaders, "Cache-Control", "max-age=600");
    }
    if (const auto found = statuses.find(path);
        found != statuses.end() && served >= found->second.second) {
        // Takes precedence over a replacement body or a file, but keeps the headers added above.
        soup_server_message_set_status(message, found->second.first, nullptr);
        soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, "", 0);
        return;
    }
    std::string contentType;
    std::string body;
    if (const auto found = bodies.find(path); found != bodies.end()) {
        contentType = found->second.contentType;
        body = found->second.body;
    } else if (const auto file = fileInside(root, path)) {
        std::ifstream stream(*file, std::ios::binary);
        std::ostringstream contents;
        contents << stream.rdbuf();
        body = contents.str();
        contentType = contentTypeFor(*file);
    } else {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        soup_server_message_set_response(message, "text/plain", SOUP_MEMORY_COPY, "not found", 9);
        return;
    }
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    // libsoup copies the bytes because body is destroyed on return; passing the size keeps zero
    // bytes in images and fonts intact.
    soup_server_message_set_response(message, contentType.c_str(), SOUP_MEMORY_COPY, body.data(),
                                     body.size());
}

} // namespace quarnet::testing
