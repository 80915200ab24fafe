#pragma once

#include "css/TextRange.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnet {

// A text buffer's contents as UTF-16, kept in step with the buffer edit by edit, so that
// nothing has to copy the whole buffer out after a keystroke. GtkTextBuffer counts code
// points; the model counts UTF-16 units. Both differ by one for every character beyond the
// Basic Multilingual Plane, whose positions the mirror keeps sorted, so converting a
// position costs a binary search instead of a walk over the text.
class Utf16Mirror {
public:
    Utf16Mirror() = default;
    // Lenient as toUtf16: an invalid sequence becomes U+FFFD.
    explicit Utf16Mirror(std::string_view utf8);

    [[nodiscard]] const std::u16string& text() const { return units; }
    [[nodiscard]] std::int64_t codePointCount() const;

    // The UTF-16 offset of a code-point offset (clamped to the text).
    [[nodiscard]] std::int64_t utf16Offset(std::int64_t codePoint) const;
    // The code-point offset of a UTF-16 offset (clamped to the text); an offset inside a
    // surrogate pair counts as the position before the pair.
    [[nodiscard]] std::int64_t codePointOffset(std::int64_t utf16) const;

    // Inserts text at a code-point offset (clamped), decoded as the constructor decodes;
    // answers the inserted units.
    TextRange insert(std::int64_t codePoint, std::string_view utf8);
    // Removes the code points from `from` up to `to` (clamped, either order); answers the
    // removed units as they stood.
    TextRange erase(std::int64_t from, std::int64_t to);

private:
    // Where the pairs at or after a UTF-16 offset start in `pairs`.
    [[nodiscard]] std::size_t firstPairFrom(std::int64_t utf16) const;

    std::u16string units;
    // UTF-16 offsets of the high surrogates of the text's surrogate pairs, ascending.
    std::vector<std::int64_t> pairs;
};

} // namespace quarnet
