#pragma once

#include <map>
#include <string_view>
#include <vector>

// The keywords completion may offer for a value. Which of them a property takes is the page's
// engine to say: every candidate is checked with CSS.supports there, so these lists only need
// to hold what is worth offering, not what is valid where.
namespace quarnet::CSSKeywords {

// Keywords of the common properties, offered to every property that takes them.
[[nodiscard]] const std::vector<std::u16string_view>& commonKeywords();

// Keywords for the properties that take any identifier (a font family, an animation name, a
// grid line…), to which the common keywords would all be valid and mostly nonsense.
[[nodiscard]] const std::map<std::u16string_view, std::vector<std::u16string_view>>&
identifierPropertyKeywords();

// The keywords every property takes as its whole value.
[[nodiscard]] const std::vector<std::u16string_view>& globalKeywords();

} // namespace quarnet::CSSKeywords
