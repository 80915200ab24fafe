#include "preview/PageAddress.hpp"

#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/LocalPages.hpp"

#include <filesystem>
#include <glib.h>
#include <system_error>

namespace quarnet {

namespace {

std::optional<std::filesystem::path> resolvedFile(const std::string& fileURL) {
    GUniquePtr<char> path(g_filename_from_uri(fileURL.c_str(), nullptr, nullptr));
    if (!path) {
        return std::nullopt;
    }
    std::error_code error;
    auto resolved = std::filesystem::canonical(path.get(), error);
    if (error) {
        return std::nullopt;
    }
    return resolved;
}

// The scheme handler maps back to the folder's resolved path, the sample page's own URL may
// run through a symbolic link: the same file counts as the sample page either way.
bool isSamplePage(const std::string& fileURL, const std::string& demoURL) {
    if (fileURL == demoURL) {
        return true;
    }
    const auto file = resolvedFile(fileURL);
    return file && file == resolvedFile(demoURL);
}

} // namespace

std::string pageAddress(std::string_view viewURL) {
    auto fileURL = fileURLForLocalPage(viewURL);
    if (!fileURL) {
        return std::string(viewURL);
    }
    if (const auto demo = CSSLocalization::demoURL(); demo && isSamplePage(*fileURL, *demo)) {
        return *demo;
    }
    return *fileURL;
}

std::string sheetAddress(std::string_view name) {
    return fileURLForLocalPage(name).value_or(std::string(name));
}

void showSheetAddresses(std::vector<SourceRecord>& sources) {
    for (SourceRecord& record : sources) {
        if (record.name) {
            record.name = sheetAddress(*record.name);
        }
        if (record.source) {
            record.source = sheetAddress(*record.source);
        }
    }
}

void showSheetAddresses(std::vector<MatchRecord>& matches) {
    for (MatchRecord& record : matches) {
        if (record.source) {
            record.source = sheetAddress(*record.source);
        }
    }
}

std::optional<std::string> comparablePageAddress(std::string_view url) {
    const std::string text(url);
    if (text.size() != std::char_traits<char>::length(text.c_str())) {
        return std::nullopt;
    }
    constexpr auto flags =
        static_cast<GUriFlags>(G_URI_FLAGS_PARSE_RELAXED | G_URI_FLAGS_ENCODED |
                               G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_SCHEME_NORMALIZE);
    GUniquePtr<GUri> uri(g_uri_parse(text.c_str(), flags, nullptr));
    if (!uri) {
        return std::nullopt;
    }
    GUniquePtr<char> written(g_uri_to_string(uri.get()));
    return std::string(written.get());
}

} // namespace quarnet
