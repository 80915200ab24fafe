#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

typedef struct _GHashTable GHashTable;
typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace quarnet::testing {

// A real HTTP server on 127.0.0.1 and a random port, serving the files of one folder on the
// default main context (requests are answered while a test iterates the main loop). Paths can
// get extra response headers (a Content-Security-Policy, CORS headers) or a body of their own.
// Two servers are two origins.
class TestHTTPServer {
public:
    explicit TestHTTPServer(std::filesystem::path root);
    ~TestHTTPServer();
    TestHTTPServer(const TestHTTPServer&) = delete;
    TestHTTPServer& operator=(const TestHTTPServer&) = delete;

    // "http://127.0.0.1:<port>" followed by path, which starts with "/".
    [[nodiscard]] std::string url(std::string_view path) const;
    [[nodiscard]] std::string origin() const;

    // Adds a header to every response for path.
    void setHeader(std::string path, std::string name, std::string value);
    // Answers path with this body instead of a file.
    void setBody(std::string path, std::string contentType, std::string body);
    // Answers path with this status (and an empty body) once afterRequests requests for it
    // have been served normally.
    void setStatus(std::string path, unsigned status, int afterRequests = 0);
    // Never answers path once afterRequests requests for it have been served normally: the
    // request stays open until the client gives up or the server goes away.
    void setNoAnswer(std::string path, int afterRequests = 0);
    // How many requests for path arrived so far.
    [[nodiscard]] int requestCount(std::string_view path) const;

private:
    struct Override {
        std::string contentType;
        std::string body;
    };

    static void handleRequest(SoupServer* server, SoupServerMessage* message, const char* path,
                              GHashTable* query, void* self);
    void answer(SoupServerMessage* message, const std::string& path);

    std::filesystem::path root;
    SoupServer* server = nullptr;
    unsigned port = 0;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> headers;
    std::map<std::string, Override> bodies;
    std::map<std::string, std::pair<unsigned, int>> statuses;
    std::map<std::string, int> silentAfter;
    std::map<std::string, int, std::less<>> requests;
};

} // namespace quarnet::testing
