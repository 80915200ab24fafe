#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// Why bytes cannot become editor text, at the first byte that says so.
struct CSSTextProblem {
    enum class Kind {
        // A text buffer cannot hold NUL, so such a file could not be saved back intact.
        nulCharacter,
        invalidUtf8,
    };
    Kind kind = Kind::invalidUtf8;
    // Of the first offending byte, counted from 0.
    std::size_t offset = 0;

    bool operator==(const CSSTextProblem&) const = default;
};

// The first problem of the bytes as editor text; none when they are valid UTF-8 without NUL.
[[nodiscard]] std::optional<CSSTextProblem> cssTextProblem(std::string_view bytes);

// The problem in the user's language.
[[nodiscard]] std::string cssTextProblemText(const CSSTextProblem& problem);

// The editor text a CSS file holds: its bytes unchanged when they have no problem; none
// otherwise.
[[nodiscard]] std::optional<std::string> cssFileText(std::string bytes);

} // namespace quarnet
