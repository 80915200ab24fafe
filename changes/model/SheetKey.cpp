#include "changes/model/SheetKey.hpp"

#include "platform/GUniquePtr.hpp"
#include "preview/model/GLibText.hpp"

#include <glib.h>
#include <vector>

namespace quarnet {

namespace {

constexpr std::string_view sheetMarker = "|sheet:";

// "<address>#<n>": the address without the counter the bridge appends.
std::optional<std::string> withoutCounter(std::string_view text) {
    const std::size_t hash = text.rfind('#');
    if (hash == std::string_view::npos || hash == 0) {
        return std::nullopt;
    }
    return std::string(text.substr(0, hash));
}

// A decoded segment that may stand in a relative path as it is.
bool isPlainSegment(std::string_view segment) {
    if (segment.empty() || segment == "." || segment == "..") {
        return false;
    }
    if (!g_utf8_validate(segment.data(), static_cast<gssize>(segment.size()), nullptr)) {
        return false;
    }
    for (const char character : segment) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte == 0x7F || character == '/' || character == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<SheetKey> parseSheetKey(std::string_view key) {
    const std::size_t marker = key.find(sheetMarker);
    if (marker == std::string_view::npos || marker == 0) {
        return std::nullopt;
    }
    SheetKey parsed;
    parsed.page = std::string(key.substr(0, marker));
    const std::string_view id = key.substr(marker + sheetMarker.size());
    if (id.starts_with("link:")) {
        const auto address = withoutCounter(id.substr(5));
        if (!address) {
            return std::nullopt;
        }
        parsed.kind = SheetKind::linked;
        parsed.address = *address;
    } else if (id.starts_with("import:")) {
        // The parent's id comes first and may hold ">" itself; the address is the last part.
        const std::size_t arrow = id.rfind('>');
        const auto address =
            arrow == std::string_view::npos ? std::nullopt : withoutCounter(id.substr(arrow + 1));
        if (!address) {
            return std::nullopt;
        }
        parsed.kind = SheetKind::imported;
        parsed.address = *address;
    } else if (id.starts_with("style:")) {
        parsed.kind = SheetKind::inlineBlock;
        parsed.block = std::string(id.substr(6));
    } else {
        parsed.kind = SheetKind::other;
    }
    return parsed;
}

std::optional<std::string> sitePath(std::string_view address) {
    const std::string terminated(address);
    if (terminated.size() != std::char_traits<char>::length(terminated.c_str())) {
        return std::nullopt;
    }
    const GUniquePtr<GUri> uri(g_uri_parse(
        terminated.c_str(), static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED),
        nullptr));
    if (!uri) {
        return std::nullopt;
    }
    const std::string_view whole(g_uri_get_path(uri.get()));
    if (whole.ends_with('/')) {
        return std::nullopt; // a folder's address names no file
    }
    std::string_view path = whole;
    std::string result;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path.remove_prefix(slash == std::string_view::npos ? path.size() : slash + 1);
        if (segment.empty() || segment == "." || segment == "..") {
            // The web view resolves dot segments before it names a stylesheet; any left over
            // would only lead out of the folder.
            continue;
        }
        const std::string encoded(segment);
        const auto decoded = adoptString(g_uri_unescape_string(encoded.c_str(), nullptr));
        if (!result.empty()) {
            result += '/';
        }
        result += decoded && isPlainSegment(*decoded) ? *decoded : encoded;
    }
    if (result.empty()) {
        return std::nullopt;
    }
    return result;
}

} // namespace quarnet
