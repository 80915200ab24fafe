/*
 * Extracts parts of URL strings by parsing the text afresh in each call and copying the wanted
 * part out before the parsed URI is released. Text that does not parse yields false or none,
 * except in lastPathComponentIfURL, which falls back to its input.
 */
#include "preview/model/URLText.hpp"

#include "preview/model/GLibText.hpp"

namespace quarnet {

namespace {

// ENCODED keeps the percent escapes in the parsed path, so an escaped slash cannot pass for a
// separator when lastPathComponent splits it.
constexpr auto lenientFlags = static_cast<GUriFlags>(
    G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED | G_URI_FLAGS_HAS_PASSWORD);

GUniquePtr<GUri> parse(std::string_view text) {
    // A string_view need not end in NUL, which g_uri_parse requires, hence the copy.
    const std::string terminated(text);
    if (terminated.size() != std::char_traits<char>::length(terminated.c_str())) {
        return nullptr; // an embedded NUL is never part of a URL
    }
    return GUniquePtr<GUri>(g_uri_parse(terminated.c_str(), lenientFlags, nullptr));
}

} // namespace

bool isAbsoluteURL(std::string_view text) {
    return parse(text) != nullptr;
}

std::optional<std::string> urlScheme(std::string_view text) {
    const auto uri = parse(text);
    if (!uri) {
        return std::nullopt;
    }
    return adoptString(g_ascii_strdown(g_uri_get_scheme(uri.get()), -1));
}

std::optional<std::string> urlHost(std::string_view text) {
    const auto uri = parse(text);
    if (!uri || !g_uri_get_host(uri.get())) {
        return std::nullopt;
    }
    return std::string(g_uri_get_host(uri.get()));
}

std::optional<std::string> lastPathComponent(std::string_view text) {
    const auto uri = parse(text);
    if (!uri) {
        return std::nullopt;
    }
    std::string_view path(g_uri_get_path(uri.get()));
    // Trailing slashes go first, so the path "/css/a%20b.css/" gives "a%20b.css" and then "a
    // b.css"; a path of only slashes becomes empty and ends as none.
    while (!path.empty() && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    const std::string component(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (component.empty()) {
        return std::nullopt;
    }
    // Percent-decode the way file names are shown; keep the raw text when decoding would
    // produce a NUL, a "/" or bytes that are not UTF-8.
    auto decoded = adoptString(g_uri_unescape_string(component.c_str(), "/"));
    if (decoded &&
        g_utf8_validate(decoded->data(), static_cast<gssize>(decoded->size()), nullptr)) {
        return decoded;
    }
    return component;
}

std::string lastPathComponentIfURL(std::string_view text) {
    if (auto component = lastPathComponent(text)) {
        return *component;
    }
    return std::string(text);
}

} // namespace quarnet
