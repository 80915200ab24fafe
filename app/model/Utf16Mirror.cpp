/*
 * Converts between code-point and UTF-16 offsets and applies buffer edits to a UTF-16 copy of the
 * text. The text and the sorted list of its surrogate pairs form one state: an edit has to change
 * both, or later conversions go wrong. `insert` and `erase` first turn code points into UTF-16
 * offsets with the old list, then shift or drop the pairs behind the edit and change the units.
 */
#include "app/model/Utf16Mirror.hpp"

#include "css/Utf16.hpp"

#include <algorithm>
#include <iterator>

namespace quarnet {

namespace {

constexpr bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Appends the offsets (shifted by `base`) of the surrogate pairs of `text`.
void collectPairs(std::u16string_view text, std::int64_t base, std::vector<std::int64_t>& into) {
    // Written as `index + 1 < size` because `size - 1` would wrap around for an empty text.
    for (std::size_t index = 0; index + 1 < text.size(); ++index) {
        if (isHighSurrogate(text[index]) && isLowSurrogate(text[index + 1])) {
            into.push_back(base + static_cast<std::int64_t>(index));
            ++index;
        }
    }
}

} // namespace

Utf16Mirror::Utf16Mirror(std::string_view utf8) : units(toUtf16(utf8)) {
    collectPairs(units, 0, pairs);
}

std::int64_t Utf16Mirror::codePointCount() const {
    return static_cast<std::int64_t>(units.size() - pairs.size());
}

std::size_t Utf16Mirror::firstPairFrom(std::int64_t utf16) const {
    return static_cast<std::size_t>(std::lower_bound(pairs.begin(), pairs.end(), utf16) -
                                    pairs.begin());
}

// Adds one unit for each pair that starts before the position. For "a", an emoji and "b", `pairs`
// is {1}: code point 2 has one pair before it and gives offset 3, while code point 1 gives 1, the
// start of the pair. The result never falls between two halves.
std::int64_t Utf16Mirror::utf16Offset(std::int64_t codePoint) const {
    const std::int64_t clamped = std::clamp<std::int64_t>(codePoint, 0, codePointCount());
    // Pair k starts at code point pairs[k] - k, which grows with k: the pairs before the
    // position are a prefix of the list.
    std::size_t low = 0;
    std::size_t high = pairs.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (pairs[middle] - static_cast<std::int64_t>(middle) < clamped) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return clamped + static_cast<std::int64_t>(low);
}

std::int64_t Utf16Mirror::codePointOffset(std::int64_t utf16) const {
    std::int64_t clamped =
        std::clamp<std::int64_t>(utf16, 0, static_cast<std::int64_t>(units.size()));
    // In the same text, offset 3 has one pair before it and gives code point 2. Offset 2 lies
    // inside the pair, so both numbers step back and the answer is 1.
    std::size_t before = firstPairFrom(clamped);
    if (before > 0 && pairs[before - 1] == clamped - 1) {
        --clamped; // between the two halves of a pair
        --before;
    }
    return clamped - static_cast<std::int64_t>(before);
}

TextRange Utf16Mirror::insert(std::int64_t codePoint, std::string_view utf8) {
    const std::u16string inserted = toUtf16(utf8);
    const std::int64_t at = utf16Offset(codePoint);
    if (inserted.empty()) {
        return TextRange{at, 0};
    }
    const auto shift = static_cast<std::int64_t>(inserted.size());
    // A pair starting exactly at the insertion point moves too, since the new text goes in front
    // of it.
    const std::size_t first = firstPairFrom(at);
    std::for_each(pairs.begin() + static_cast<std::ptrdiff_t>(first), pairs.end(),
                  [shift](std::int64_t& offset) { offset += shift; });
    std::vector<std::int64_t> added;
    // Only the inserted text needs scanning, because `at` never splits a pair. Its pairs go in at
    // `first`, which keeps the list ascending: an emoji inserted at offset 1 turns {1} into {1,
    // 3}.
    collectPairs(inserted, at, added);
    pairs.insert(pairs.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
    units.insert(static_cast<std::size_t>(at), inserted);
    return TextRange{at, static_cast<std::int64_t>(inserted.size())};
}

TextRange Utf16Mirror::erase(std::int64_t from, std::int64_t to) {
    const std::int64_t start = utf16Offset(std::min(from, to));
    const std::int64_t end = utf16Offset(std::max(from, to));
    if (start == end) {
        return TextRange{start, 0};
    }
    const auto first = pairs.begin() + static_cast<std::ptrdiff_t>(firstPairFrom(start));
    const auto last = pairs.begin() + static_cast<std::ptrdiff_t>(firstPairFrom(end));
    // The later pairs are shifted before the removed ones are dropped, because erasing from the
    // vector invalidates `last`.
    std::for_each(last, pairs.end(),
                  [removed = end - start](std::int64_t& offset) { offset -= removed; });
    pairs.erase(first, last);
    units.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    return TextRange{start, end - start};
}

} // namespace quarnet
