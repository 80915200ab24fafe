#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The fixed vocabulary of the native inspector and the small algebra of single-number values.
// Values that are not one number with an optional unit and priority (functions, keywords,
// lists) are never taken apart.
namespace quarnet::VisualValues {

// The unit pickers' items in order; the last entry, "", stands for a unitless number.
[[nodiscard]] const std::vector<std::u16string>& units();
// Properties whose inspector row has a unit picker.
[[nodiscard]] const std::set<std::u16string>& dimensionProperties();

struct NamedSwatch {
    std::u16string name;
    // Red in bits 16-23, green in bits 8-15, blue in bits 0-7.
    std::uint32_t rgb;
};
[[nodiscard]] const std::vector<NamedSwatch>& namedSwatches();
// The quick-colour choices: the swatch names, then "transparent" and "currentColor".
[[nodiscard]] const std::vector<std::u16string>& colors();

struct Scalar {
    // As written: sign, digits, decimal point, exponent.
    std::u16string number;
    // Letters or "%" directly after the number, possibly empty.
    std::u16string unit;
    // From the white space before "!" to the end of "important", or empty.
    std::u16string priority;
    bool operator==(const Scalar&) const = default;
};

// Index in units(), comparing without regard to ASCII case.
[[nodiscard]] std::optional<std::size_t> unitIndex(std::u16string_view unit);
[[nodiscard]] std::optional<Scalar> scalar(std::u16string_view value);
// The bare number of a scalar with a known unit; any other value as written.
[[nodiscard]] std::u16string dimensionFieldValue(std::u16string_view value);
// The scalar with its unit replaced by a member of units(); none otherwise.
[[nodiscard]] std::optional<std::u16string> replacingUnit(std::u16string_view value,
                                                          std::u16string_view unit);
// A bare number gets the unit (a member of units()); anything else stays as it is.
[[nodiscard]] std::u16string applyingPreferredUnit(std::u16string_view value,
                                                   const std::optional<std::u16string>& unit);

} // namespace quarnet::VisualValues
