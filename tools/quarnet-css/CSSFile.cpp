/*
 * Reads a whole file as raw bytes, then converts them from UTF-8 to UTF-16 in one go. A file that
 * cannot be opened, read or decoded comes back as a ReadFailure whose message names the path.
 */
#include "CSSFile.hpp"

#include "css/Utf16.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quarnet::tool {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

ReadFailure cannotRead(const std::string& path, int error) {
    return {"cannot read " + path + ": " + std::strerror(error)};
}

} // namespace

std::variant<std::u16string, ReadFailure> readCSSFile(const std::string& path) {
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        return cannotRead(path, errno);
    }
    std::string bytes;
    char buffer[65536];
    std::size_t count = 0;
    // A zero count means either end of file or an error; ferror below tells them apart.
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, count);
    }
    if (std::ferror(file.get())) {
        return cannotRead(path, errno);
    }
    // Decoding waits for all the bytes, since a multi-byte character may straddle two buffer
    // fills.
    std::optional<std::u16string> text = decodeUtf8(bytes);
    if (!text) {
        const std::size_t offset = invalidUtf8Offset(bytes).value_or(0);
        return ReadFailure{path + " is not valid UTF-8 (first invalid byte at offset " +
                           std::to_string(offset) + ")"};
    }
    return std::move(*text);
}

} // namespace quarnet::tool
