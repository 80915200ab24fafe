/*
 * Shortens a text to one menu line in a single pass, decoding scalar by scalar and writing a space
 * only once a visible scalar follows it. The walk ends at the end of the text, at the length limit
 * or at the cap on examined scalars; the last two add the ellipsis.
 */
#include "preview/model/MenuText.hpp"

#include "preview/model/UnicodeText.hpp"

#include <algorithm>
#include <cstddef>

namespace quarnet::MenuText {

namespace {

constexpr int defaultLimit = 72;
// A title longer than this is never shown whole; the walk stops there even when most of
// it was white space.
constexpr std::size_t examinedScalarsCap = 4096;

} // namespace

std::string compact(std::string_view text, int limit) {
    // The limit is clamped while still signed, so a negative one becomes 2 rather than a huge
    // unsigned number.
    const auto effectiveLimit =
        static_cast<std::size_t>(std::min(defaultLimit, std::max(limit, 2)));

    std::string result;
    std::size_t resultScalars = 0;
    bool separatorPending = false;
    bool cut = false;
    std::size_t examined = 0;
    std::size_t index = 0;
    while (index < text.size()) {
        // Skipped scalars count too, so a long run of spaces cannot prolong the walk.
        if (examined == examinedScalarsCap) {
            cut = true;
            break;
        }
        const char32_t scalar = nextScalar(text, index);
        ++examined;
        if (isSeparatorOrControl(scalar)) {
            // Nothing is pending before the first visible scalar, which drops leading white space;
            // trailing white space stays pending and is never written.
            separatorPending = resultScalars > 0;
            continue;
        }
        const std::size_t separatorScalars = separatorPending ? 1 : 0;
        if (resultScalars + separatorScalars + 1 >= effectiveLimit) {
            cut = true;
            break;
        }
        if (separatorPending) {
            result += ' ';
            ++resultScalars;
            separatorPending = false;
        }
        appendScalar(result, scalar);
        ++resultScalars;
    }
    if (cut) {
        result += "\u2026";
    }
    return result;
}

} // namespace quarnet::MenuText
