#pragma once

// The one walk behind every delimiter scan of the model (internal to css/). It is a template
// so that the rule and declaration scans visit positions as they are found, without an
// intermediate array, and so that the common case (a unit that means nothing to the walk)
// costs one table lookup.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace quarnet::detail {

enum DelimiterClass : std::uint8_t { ordinaryUnit = 0, structuralUnit = 1, targetUnit = 2 };

using AsciiClasses = std::array<std::uint8_t, 128>;

[[nodiscard]] constexpr AsciiClasses delimiterClasses(std::u16string_view targets) {
    AsciiClasses classes{};
    for (const char16_t unit : std::u16string_view(u"/\\\"'()[]")) {
        classes[unit] = structuralUnit;
    }
    for (const char16_t unit : targets) {
        if (unit < 128) {
            classes[unit] |= targetUnit;
        }
    }
    return classes;
}

inline constexpr std::size_t notFound = static_cast<std::size_t>(-1);

// Index just past the "*/" that closes a comment whose body starts at `from`, or notFound.
[[nodiscard]] inline std::size_t commentEnd(const char16_t* units, std::size_t size,
                                            std::size_t from) {
    for (std::size_t index = from; index + 1 < size; ++index) {
        if (units[index] == u'*' && units[index + 1] == u'/') {
            return index + 2;
        }
    }
    return notFound;
}

// Index just past the comment whose body starts at `from`; an open comment runs to the end.
[[nodiscard]] inline std::size_t skipComment(const char16_t* units, std::size_t size,
                                             std::size_t from) {
    const std::size_t end = commentEnd(units, size, from);
    return end == notFound ? size : end;
}

// Index just past the quote that closes a string whose contents start at `from`, or `size`.
[[nodiscard]] inline std::size_t skipQuoted(const char16_t* units, std::size_t size,
                                            std::size_t from, char16_t quote) {
    bool escaped = false;
    for (std::size_t index = from; index < size; ++index) {
        const char16_t unit = units[index];
        if (escaped) {
            escaped = false;
        } else if (unit == quote) {
            return index + 1;
        } else if (unit == u'\\') {
            escaped = true;
        }
    }
    return size;
}

// Calls visit(position, unit) for every target unit outside comments, quoted strings,
// escapes, parentheses and brackets. The counters are not clamped: after a stray ")" or "]"
// nothing is reported until an opener brings the count back to zero. Non-ASCII targets are
// tested with isNonAsciiTarget. A visit that answers a bool ends the walk by answering false.
template <typename NonAsciiTarget, typename Visit>
void walkDelimiters(std::u16string_view text, const AsciiClasses& classes,
                    NonAsciiTarget&& isNonAsciiTarget, Visit&& visit) {
    const auto report = [&](std::size_t position, char16_t unit) {
        if constexpr (std::is_same_v<decltype(visit(position, unit)), bool>) {
            return visit(position, unit);
        } else {
            visit(position, unit);
            return true;
        }
    };
    const char16_t* units = text.data();
    const std::size_t size = text.size();
    std::int64_t parentheses = 0;
    std::int64_t brackets = 0;
    std::size_t index = 0;
    while (index < size) {
        const char16_t unit = units[index];
        if (unit >= 128) {
            if (parentheses == 0 && brackets == 0 && isNonAsciiTarget(unit) &&
                !report(index, unit)) {
                return;
            }
            ++index;
            continue;
        }
        const std::uint8_t unitClass = classes[unit];
        if (unitClass == ordinaryUnit) {
            ++index;
            continue;
        }
        switch (unit) {
        case u'/':
            if (index + 1 < size && units[index + 1] == u'*') {
                index = skipComment(units, size, index + 2);
                continue;
            }
            break;
        case u'\\':
            index += 2;
            continue;
        case u'"':
        case u'\'':
            index = skipQuoted(units, size, index + 1, unit);
            continue;
        case u'(':
            ++parentheses;
            ++index;
            continue;
        case u')':
            --parentheses;
            ++index;
            continue;
        case u'[':
            ++brackets;
            ++index;
            continue;
        case u']':
            --brackets;
            ++index;
            continue;
        default:
            break;
        }
        if ((unitClass & targetUnit) != 0 && parentheses == 0 && brackets == 0 &&
            !report(index, unit)) {
            return;
        }
        ++index;
    }
}

template <typename Visit>
void walkDelimiters(std::u16string_view text, const AsciiClasses& classes, Visit&& visit) {
    walkDelimiters(
        text, classes, [](char16_t) { return false; }, visit);
}

inline constexpr AsciiClasses blockDelimiters = delimiterClasses(u"{};");
inline constexpr AsciiClasses braceDelimiters = delimiterClasses(u"{}");
inline constexpr AsciiClasses declarationDelimiters = delimiterClasses(u";:");
inline constexpr AsciiClasses colonDelimiters = delimiterClasses(u":");
inline constexpr AsciiClasses semicolonDelimiters = delimiterClasses(u";");

} // namespace quarnet::detail
