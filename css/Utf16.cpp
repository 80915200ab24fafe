/*
 * Converts text between UTF-8 and UTF-16 and maps offsets between bytes, UTF-16 units and code
 * points. Non-ASCII UTF-8 is read through decodeStep in every function here, so strict decoding,
 * lenient decoding and the offset functions agree on where a sequence ends. decodeUtf8 and toUtf16
 * share convert and differ only in what happens at an invalid sequence. Nothing is kept between
 * calls: each offset lookup walks from the start of the text, so its cost grows with the offset.
 */
#include "css/Utf16.hpp"

#include <algorithm>

namespace quarnet {

namespace {

// Takes one UTF-16 unit but three UTF-8 bytes, so a lenient round trip can change the byte length.
constexpr char32_t replacementCharacter = 0xFFFD;

// One decoded step of UTF-8: a code point, or an invalid sequence of `length` bytes (the
// maximal subpart of an ill-formed sequence, as Unicode recommends replacing).
struct Utf8Step {
    // U+FFFD when the step is invalid, so lenient callers can use it without a check.
    char32_t codePoint;
    // At least 1 even for an invalid step; the loops that advance by it depend on that to finish.
    std::size_t length;
    bool valid;
};

constexpr bool inRange(unsigned char byte, unsigned char low, unsigned char high) {
    return byte >= low && byte <= high;
}

// The index must lie inside the text, because the lead byte is read unchecked. The lead byte sets
// the length and the first payload bits, and each later byte adds six more: E2 82 AC gives 0x2,
// then 0x82, then 0x20AC.
Utf8Step decodeStep(std::string_view utf8, std::size_t index) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(utf8[at]); };
    const unsigned char lead = byte(index);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 could only start overlong forms, so they fall through to the invalid case, as do
    // stray continuation bytes and F5 to FF.
    if (inRange(lead, 0xC2, 0xDF)) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (inRange(lead, 0xE0, 0xEF)) {
        length = 3;
        codePoint = lead & 0x0F;
        // After E0, a second byte below A0 would be an overlong form of a value under 0x800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        // After ED, a second byte above 9F would encode a surrogate.
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (inRange(lead, 0xF0, 0xF4)) {
        length = 4;
        codePoint = lead & 0x07;
        // F0 needs at least 90 to reach 0x10000, and F4 at most 8F to stay within 0x10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {replacementCharacter, 1, false};
    }
    for (std::size_t offset = 1; offset < length; ++offset) {
        // The offending byte is not part of the invalid length, so the caller decodes it afresh:
        // E2 82 41 is one invalid step of 2 bytes, followed by "A".
        if (index + offset >= utf8.size() || !inRange(byte(index + offset), low, high)) {
            return {replacementCharacter, offset, false};
        }
        codePoint = (codePoint << 6) | (byte(index + offset) & 0x3F);
        // Only the second byte has a narrowed range; the rest may be any continuation byte.
        low = 0x80;
        high = 0xBF;
    }
    return {codePoint, length, true};
}

constexpr std::int64_t utf16UnitsOf(char32_t codePoint) {
    return codePoint >= 0x10000 ? 2 : 1;
}

// Writes the code point at `out` and returns the position after it.
char16_t* writeUtf16(char16_t* out, char32_t codePoint) {
    if (codePoint >= 0x10000) {
        // U+1F600 leaves 0xF600, whose upper bits (0x3D) give D83D and whose lower ten bits
        // (0x200) give DE00.
        codePoint -= 0x10000;
        *out++ = static_cast<char16_t>(0xD800 + (codePoint >> 10));
        *out++ = static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        *out++ = static_cast<char16_t>(codePoint);
    }
    return out;
}

constexpr bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Decodes into UTF-16; stops at the first invalid sequence unless it is lenient.
enum class Invalid { stop, replace };

// Returns the byte offset of the sequence that stopped it, with the output emptied, or none when
// all the text was converted. In replace mode the result is none for every input.
std::optional<std::size_t> convert(std::string_view utf8, std::u16string& out, Invalid invalid) {
    // Every byte yields at most one UTF-16 unit (four-byte sequences yield two), so the
    // result fits in as many units as there are bytes.
    out.resize(utf8.size());
    // These pointers stay valid because the string is not resized again until writing is over.
    char16_t* const begin = out.data();
    char16_t* write = begin;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t size = utf8.size();
    std::size_t index = 0;
    while (index < size) {
        // Most CSS is ASCII: copy such runs without decoding.
        while (index < size && bytes[index] < 0x80) {
            *write++ = bytes[index++];
        }
        // The run may have reached the end, where decodeStep would have no lead byte to read.
        if (index == size) {
            break;
        }
        const Utf8Step step = decodeStep(utf8, index);
        if (!step.valid && invalid == Invalid::stop) {
            out.clear();
            return index;
        }
        write = writeUtf16(write, step.codePoint);
        index += step.length;
    }
    // Trims the unused tail: the two bytes of "é" became one unit.
    out.resize(static_cast<std::size_t>(write - begin));
    return std::nullopt;
}

} // namespace

std::optional<std::u16string> decodeUtf8(std::string_view utf8) {
    std::u16string text;
    // A value here means failure, as it is the offset of the invalid sequence.
    if (convert(utf8, text, Invalid::stop)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::size_t> invalidUtf8Offset(std::string_view utf8) {
    for (std::size_t index = 0; index < utf8.size();) {
        const Utf8Step step = decodeStep(utf8, index);
        if (!step.valid) {
            return index;
        }
        index += step.length;
    }
    return std::nullopt;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string text;
    convert(utf8, text, Invalid::replace);
    return text;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t index = 0; index < utf16.size(); ++index) {
        // Runs of ASCII, most of any stylesheet, are copied without per-unit branching.
        std::size_t run = index;
        // A unit that ends the run is handled by the code below in the same pass.
        while (run < utf16.size() && utf16[run] < 0x80) {
            ++run;
        }
        if (run > index) {
            const std::size_t at = out.size();
            out.resize(at + (run - index));
            std::copy(utf16.begin() + static_cast<std::ptrdiff_t>(index),
                      utf16.begin() + static_cast<std::ptrdiff_t>(run),
                      out.begin() + static_cast<std::ptrdiff_t>(at));
            index = run;
            if (index == utf16.size()) {
                break;
            }
        }
        char32_t codePoint = utf16[index];
        if (isHighSurrogate(utf16[index]) && index + 1 < utf16.size() &&
            isLowSurrogate(utf16[index + 1])) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra increment skips the
            // low surrogate.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (utf16[index + 1] - 0xDC00);
            ++index;
        } else if (isHighSurrogate(utf16[index]) || isLowSurrogate(utf16[index])) {
            // Reached by a high surrogate with no low one after it, or a low one with no high one
            // before it.
            codePoint = replacementCharacter;
        }
        if (codePoint < 0x80) {
            out.push_back(static_cast<char>(codePoint));
        } else if (codePoint < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else if (codePoint < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        } else {
            // U+1F600 becomes F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
        }
    }
    return out;
}

std::int64_t codePointOffset(std::u16string_view text, std::int64_t utf16Offset) {
    const auto end =
        static_cast<std::size_t>(std::clamp<std::int64_t>(utf16Offset, 0, std::ssize(text)));
    std::int64_t codePoints = 0;
    std::size_t index = 0;
    while (index < end) {
        // The pair test looks at the whole text, not just up to the end offset, so that a pair cut
        // by the offset is still recognised and left out below. With "a" followed by a pair,
        // offset 2 gives 1.
        const bool pair = isHighSurrogate(text[index]) && index + 1 < text.size() &&
                          isLowSurrogate(text[index + 1]);
        const std::size_t length = pair ? 2 : 1;
        if (index + length > end) {
            break;
        }
        index += length;
        ++codePoints;
    }
    return codePoints;
}

// A negative count returns 0 because the loop never runs. A lone surrogate counts as one code
// point, as in codePointOffset.
std::int64_t utf16Offset(std::u16string_view text, std::int64_t codePointOffset) {
    std::size_t index = 0;
    for (std::int64_t counted = 0; counted < codePointOffset && index < text.size(); ++counted) {
        const bool pair = isHighSurrogate(text[index]) && index + 1 < text.size() &&
                          isLowSurrogate(text[index + 1]);
        index += pair ? 2 : 1;
    }
    return static_cast<std::int64_t>(index);
}

std::int64_t utf16Length(std::string_view utf8) {
    std::int64_t units = 0;
    for (std::size_t index = 0; index < utf8.size();) {
        if (static_cast<unsigned char>(utf8[index]) < 0x80) {
            ++units;
            ++index;
            continue;
        }
        const Utf8Step step = decodeStep(utf8, index);
        // An invalid sequence adds one unit, matching the single U+FFFD that toUtf16 writes for
        // it.
        units += utf16UnitsOf(step.codePoint);
        index += step.length;
    }
    return units;
}

std::int64_t utf16OffsetOfUtf8(std::string_view utf8, std::int64_t byteOffset) {
    const auto end =
        static_cast<std::size_t>(std::clamp<std::int64_t>(byteOffset, 0, std::ssize(utf8)));
    std::int64_t units = 0;
    for (std::size_t index = 0; index < end;) {
        // Decodes from the full text; cutting it at the offset first would make a split sequence
        // look invalid and count as a unit. For "é", byte offset 1 gives 0.
        const Utf8Step step = decodeStep(utf8, index);
        if (index + step.length > end) {
            break;
        }
        units += utf16UnitsOf(step.codePoint);
        index += step.length;
    }
    return units;
}

std::int64_t utf8OffsetOfUtf16(std::string_view utf8, std::int64_t utf16Offset) {
    std::int64_t units = 0;
    std::size_t index = 0;
    while (index < utf8.size()) {
        const Utf8Step step = decodeStep(utf8, index);
        const std::int64_t stepUnits = utf16UnitsOf(step.codePoint);
        // Stops before a step that would pass the offset. For "a", U+1F600, "b", offset 2 gives
        // byte 1 and offset 3 gives byte 5. A negative offset stops at once and gives 0.
        if (units + stepUnits > utf16Offset) {
            break;
        }
        units += stepUnits;
        index += step.length;
    }
    return static_cast<std::int64_t>(index);
}

} // namespace quarnet
