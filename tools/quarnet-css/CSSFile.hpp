#pragma once

#include <string>
#include <variant>

namespace quarnet::tool {

struct ReadFailure {
    // A sentence for stderr, naming the file and the reason.
    std::string message;
};

// The file's text as UTF-16, or why it cannot be used: unreadable, or not valid UTF-8.
[[nodiscard]] std::variant<std::u16string, ReadFailure> readCSSFile(const std::string& path);

} // namespace quarnet::tool
