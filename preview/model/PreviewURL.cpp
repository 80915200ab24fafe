#include "preview/model/PreviewURL.hpp"

#include "preview/model/GLibText.hpp"
#include "preview/model/UnicodeText.hpp"

namespace quarnet {

namespace {

// Lenient like a browser's address bar (a stray "%" or "|" is kept as typed), with the
// password split from the user so credentials can be refused, and the default port and
// empty path normalised the way the web view reports the address back.
constexpr auto parseFlags =
    static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED |
                           G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_SCHEME_NORMALIZE);

} // namespace

std::optional<std::string> previewURL(std::string_view text) {
    const std::string_view trimmed = trimWhiteSpace(text);
    if (trimmed.empty() || containsWhiteSpace(trimmed) ||
        trimmed.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string address(trimmed);
    if (address.find("://") == std::string::npos) {
        address.insert(0, "https://");
    }

    const GUniquePtr<GUri> uri(g_uri_parse(address.c_str(), parseFlags, nullptr));
    if (!uri) {
        return std::nullopt;
    }
    const auto scheme = adoptString(g_ascii_strdown(g_uri_get_scheme(uri.get()), -1)).value_or("");
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    const char* host = g_uri_get_host(uri.get());
    if (!host || *host == '\0') {
        return std::nullopt;
    }
    if (g_uri_get_user(uri.get()) || g_uri_get_password(uri.get())) {
        return std::nullopt;
    }

    // Host names compare without case; write them the way the web view will report them.
    const GUniquePtr<char> lowerHost(g_ascii_strdown(host, -1));
    const GUniquePtr<GUri> normalised(g_uri_build(
        parseFlags, scheme.c_str(), nullptr, lowerHost.get(), g_uri_get_port(uri.get()),
        g_uri_get_path(uri.get()), g_uri_get_query(uri.get()), g_uri_get_fragment(uri.get())));
    return adoptString(g_uri_to_string(normalised.get()));
}

} // namespace quarnet
