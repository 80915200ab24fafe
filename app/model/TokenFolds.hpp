#pragma once

#include "css/TextRange.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace quarnet {

// How the code editor shows a long data: URL (an embedded font or image): its first units,
// then a marker, and nothing of the rest. Only the view folds; the text keeps every unit.
struct TokenFold {
    // The URL, without the quotes or parentheses around it.
    TextRange token;
    // Units drawn as the marker, right after the ones shown.
    TextRange marker;
    // The rest of the URL, which the view hides.
    TextRange hidden;
    bool operator==(const TokenFold&) const = default;
};

// URLs shorter than this are read, and edited, as they are.
inline constexpr std::int64_t foldedTokenLength = 512;
inline constexpr std::int64_t foldShownUnits = 32;
inline constexpr std::int64_t foldMarkerUnits = 3;

// The folds of a text's data: URLs longer than foldedTokenLength, in text order: those in
// url(…) and in quoted strings. No fold splits a surrogate pair.
[[nodiscard]] std::vector<TokenFold> tokenFolds(std::u16string_view text);

// The length in UTF-16 units of the text's longest line as the view shows it, without the
// hidden part of its folds (CR, LF and CR LF end lines).
[[nodiscard]] std::int64_t longestShownLine(std::u16string_view text,
                                            const std::vector<TokenFold>& folds);

} // namespace quarnet
