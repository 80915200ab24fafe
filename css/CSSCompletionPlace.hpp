#pragma once

#include "css/CSSRule.hpp"
#include "css/CSSRuleTable.hpp"
#include "css/TextRange.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where in a stylesheet's text the caret is, as far as completing a name or a value there
// goes: only declaration blocks take proposals, never comments, strings, selectors or
// at-rule preludes.
namespace quarnet::CSSCompletion {

enum class PlaceKind {
    // The name of a declaration, before its ":".
    propertyName,
    // A word of a declaration's value.
    value,
    // The name inside "var(", where only custom properties go.
    variableName,
};

struct Place {
    PlaceKind kind = PlaceKind::propertyName;
    // The word before the caret that an accepted proposal replaces (possibly empty), and
    // its text: letters, digits, "-", "_" and characters beyond ASCII.
    TextRange word;
    std::u16string typed;
    // For values and variable names: the declaration's property, lower case unless it is a
    // custom property.
    std::u16string property;
    // For values: nothing but white space and comments stands before the word in the value,
    // so a whole-value keyword (inherit, initial…) fits there.
    bool firstInValue = false;
    bool operator==(const Place&) const = default;
};

// A position where a scan may start as if from the start of the text: outside every comment,
// string and parenthesis, inside `groupingDepth` blocks that hold rules (@media and its kin).
struct ScanStart {
    std::int64_t position = 0;
    std::size_t groupingDepth = 0;
};

// The end of the last of `rules` (CSSDocument::allRules of the text) that ends at or before
// the caret, or the start of the text. Scanning from there costs the caret's own rule or
// block instead of the whole text.
[[nodiscard]] ScanStart scanStart(const std::vector<CSSRule>& rules, std::int64_t caret);
// The same, with the rules as a table.
[[nodiscard]] ScanStart scanStart(const CSSRuleTable& rules, std::int64_t caret);

// The place at the caret, or none where nothing is to be proposed.
[[nodiscard]] std::optional<Place> placeAt(std::u16string_view text, std::int64_t caret,
                                           ScanStart start = {});

// Whether a unit belongs to a word that completion replaces.
[[nodiscard]] bool isWordUnit(char16_t unit);

// The custom properties ("--name") the text declares, each once, in order of first
// declaration; names in comments, strings and values do not count.
[[nodiscard]] std::vector<std::u16string> customPropertyNames(std::u16string_view text);

} // namespace quarnet::CSSCompletion
