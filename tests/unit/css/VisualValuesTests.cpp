/*
 * Checks the fixed unit, property and colour tables and the text operations on a single CSS value.
 * A value splits into number, unit and priority, and the expected field texts and unit changes
 * follow that split. Values that do not split, such as auto or clamp(), are shown and kept as they
 * are. Changing a unit only edits text; the number is not converted.
 */
#include "CSSTestSupport.hpp"
#include "css/VisualValues.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace quarnet {
namespace {

using VisualValues::Scalar;

// Positions are checked as well as sizes, because unitIndex answers with an index into the unit
// table. The last unit is the empty one, which stands for a bare number.
TEST(VisualValues, TablesHoldTheInspectorVocabulary) {
    const std::vector<std::u16string>& units = VisualValues::units();
    ASSERT_EQ(units.size(), 29u);
    EXPECT_EQ(units.front(), u"px");
    EXPECT_EQ(units[10], u"vmin");
    EXPECT_EQ(units[27], u"Q");
    EXPECT_EQ(units.back(), u"");
    EXPECT_EQ(VisualValues::dimensionProperties().size(), 23u);
    EXPECT_TRUE(VisualValues::dimensionProperties().contains(u"border-width"));
    EXPECT_FALSE(VisualValues::dimensionProperties().contains(u"margin"));

    const std::vector<VisualValues::NamedSwatch>& swatches = VisualValues::namedSwatches();
    ASSERT_EQ(swatches.size(), 17u);
    EXPECT_EQ(swatches[6].name, u"orange");
    EXPECT_EQ(swatches[6].rgb, 0xFFA500u);
    EXPECT_EQ(swatches.back().name, u"fuchsia");
    const std::vector<std::u16string>& colors = VisualValues::colors();
    ASSERT_EQ(colors.size(), 19u);
    for (std::size_t index = 0; index < colors.size(); ++index) {
        const bool named = index < swatches.size();
        // Tests both directions: the first 17 colours must be swatch names, in swatch order, and
        // the remaining two must not be, as they have no swatch.
        EXPECT_EQ(named,
                  std::any_of(swatches.begin(), swatches.end(),
                              [&](const auto& swatch) { return swatch.name == colors[index]; }))
            << toUtf8(colors[index]);
        if (named) {
            EXPECT_EQ(colors[index], swatches[index].name);
        }
    }
    EXPECT_EQ(colors[17], u"transparent");
    EXPECT_EQ(colors[18], u"currentColor");
}

// Case is ignored but the whole unit must match, so "p" does not find px. The empty unit has an
// index of its own, 28, and is not reported as unknown.
TEST(VisualValues, UnitIndexIgnoresCase) {
    EXPECT_EQ(VisualValues::unitIndex(u"px"), 0u);
    EXPECT_EQ(VisualValues::unitIndex(u"PX"), 0u);
    EXPECT_EQ(VisualValues::unitIndex(u"q"), 27u);
    EXPECT_EQ(VisualValues::unitIndex(u""), 28u);
    EXPECT_EQ(VisualValues::unitIndex(u"VMax"), 11u);
    EXPECT_EQ(VisualValues::unitIndex(u"deg"), std::nullopt);
    EXPECT_EQ(VisualValues::unitIndex(u"p"), std::nullopt);
}

struct ScalarCase {
    std::u16string value;
    std::optional<Scalar> scalar;
};

// Outer whitespace is dropped, including no-break and ideographic spaces, while the priority keeps
// the whitespace before and inside it, so that joining the three parts gives back the trimmed
// value. An e belongs to the number only when an exponent follows: "5em" is 5 with em, but
// "1.e5px" is 1.e5 with px. Unknown units such as xyz still split; a space before the unit or
// anything after the priority does not.
TEST(VisualValues, ScalarSplitsNumberUnitAndPriority) {
    const std::vector<ScalarCase> cases = {
        {u"5px !important", Scalar{u"5", u"px", u" !important"}},
        {u"  -1.5e+3EM\t!  ImPortant \n", Scalar{u"-1.5e+3", u"EM", u"\t!  ImPortant"}},
        {u"18", Scalar{u"18", u"", u""}},
        {u".5%", Scalar{u".5", u"%", u""}},
        {u"5.", Scalar{u"5.", u"", u""}},
        {u"+3e2", Scalar{u"+3e2", u"", u""}},
        {u"5em", Scalar{u"5", u"em", u""}},
        {u"5e", Scalar{u"5", u"e", u""}},
        {u"1.e5px", Scalar{u"1.e5", u"px", u""}},
        {u"\u3000 12Q\u00A0", Scalar{u"12", u"Q", u""}},
        {u"2!important", Scalar{u"2", u"", u"!important"}},
        {u"7xyz", Scalar{u"7", u"xyz", u""}},
        {u"5 px", std::nullopt},
        {u"1.2.3", std::nullopt},
        {u".", std::nullopt},
        {u"px", std::nullopt},
        {u"-", std::nullopt},
        {u"5e+px", std::nullopt},
        {u"auto", std::nullopt},
        {u"clamp(16px, 2vw, 32px)", std::nullopt},
        {u"1px 2px", std::nullopt},
        {u"5px /* c */", std::nullopt},
        {u"5px !important x", std::nullopt},
        {u"5px !imp", std::nullopt},
        {u"5ｐｘ", std::nullopt},
        {u"", std::nullopt},
    };
    for (const ScalarCase& testCase : cases) {
        EXPECT_EQ(VisualValues::scalar(testCase.value), testCase.scalar) << toUtf8(testCase.value);
    }
}

struct FieldCase {
    std::u16string value;
    std::u16string field;
};

// The unit is hidden only if the table knows it, in any case: "2REM" shows 2, while "7xyz" is
// shown whole so that its unit stays visible. The priority is left out of the field as well.
TEST(VisualValues, DimensionFieldShowsTheBareNumberOfKnownUnits) {
    const std::vector<FieldCase> cases = {
        {u"5px !important", u"5"}, {u" 18 ", u"18"},
        {u"2REM", u"2"},           {u"7xyz", u"7xyz"},
        {u"auto", u"auto"},        {u"clamp(16px, 2vw, 32px)", u"clamp(16px, 2vw, 32px)"},
    };
    for (const FieldCase& testCase : cases) {
        EXPECT_EQ(VisualValues::dimensionFieldValue(testCase.value), testCase.field)
            << toUtf8(testCase.value);
    }
}

// The same value and unit go to both operations: replaced is the result of replacingUnit, empty
// when it refuses, and preferred that of applyingPreferredUnit.
struct UnitChangeCase {
    std::u16string value;
    std::u16string unit;
    std::optional<std::u16string> replaced;
    std::u16string preferred;
};

// Replacing swaps an existing unit or adds one, and trims the value: " 20px " with % gives "20%".
// The preferred unit is only added to a bare number, so " 20px " comes back untouched, spaces
// included. The new unit must be spelled as in the table, so "PX" is refused even though unitIndex
// would find it.
TEST(VisualValues, UnitsAreSwappedOrAddedWithoutConversion) {
    const std::vector<UnitChangeCase> cases = {
        {u"5px !important", u"rem", u"5rem !important", u"5px !important"},
        {u" 20px ", u"%", u"20%", u" 20px "},
        {u"18", u"px", u"18px", u"18px"},
        {u"18", u"", u"18", u"18"},
        {u" 18\t!important", u"em", u"18em\t!important", u"18em\t!important"},
        {u"18", u"PX", std::nullopt, u"18"},
        {u"18", u"deg", std::nullopt, u"18"},
        {u"auto", u"px", std::nullopt, u"auto"},
        {u"clamp(16px, 2vw, 32px)", u"px", std::nullopt, u"clamp(16px, 2vw, 32px)"},
    };
    for (const UnitChangeCase& testCase : cases) {
        SCOPED_TRACE(toUtf8(testCase.value) + " with " + toUtf8(testCase.unit));
        EXPECT_EQ(VisualValues::replacingUnit(testCase.value, testCase.unit), testCase.replaced);
        EXPECT_EQ(VisualValues::applyingPreferredUnit(testCase.value, testCase.unit),
                  testCase.preferred);
    }
    // Without a preferred unit even a bare number is returned as it was, with its spaces.
    EXPECT_EQ(VisualValues::applyingPreferredUnit(u" 18 ", std::nullopt), u" 18 ");
}

} // namespace
} // namespace quarnet
