/*
 * Sorts the trimmed text by its prefix, handing file: URLs to filePath and normalizing ~ and /
 * paths lexically, without asking the disk whether they exist.
 */
#include "preview/model/TypedPath.hpp"

#include "preview/model/UnicodeText.hpp"
#include "tabs/model/FileURL.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace quarnet {

namespace {

std::string lowerASCII(std::string text) {
    // Taking unsigned char matters because std::tolower is undefined for the negative values that
    // UTF-8 bytes can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return text;
}

} // namespace

std::optional<std::filesystem::path> typedLocalPath(std::string_view text,
                                                    const std::filesystem::path& home) {
    const std::string_view typed = trimWhiteSpace(text);
    if (lowerASCII(std::string(typed.substr(0, 5))) == "file:") {
        return filePath(typed);
    }
    // "~name" matches neither form and ends as none.
    if (typed == "~" || typed.starts_with("~/")) {
        if (home.empty()) {
            return std::nullopt;
        }
        // Skipping "~/" keeps the rest relative, since appending "/a" would replace home; the min
        // stops a lone "~" from throwing in substr.
        return (home / std::string(typed.substr(std::min<std::size_t>(typed.size(), 2))))
            .lexically_normal();
    }
    if (typed.starts_with("/")) {
        return std::filesystem::path(std::string(typed)).lexically_normal();
    }
    return std::nullopt;
}

bool hasHTMLName(const std::filesystem::path& file) {
    // Only the last suffix counts: "a.html.txt" gives ".txt".
    const std::string extension = lowerASCII(file.extension().string());
    return extension == ".html" || extension == ".htm" || extension == ".xhtml";
}

} // namespace quarnet
