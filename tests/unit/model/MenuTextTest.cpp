#include "preview/model/MenuText.hpp"

#include "tests/unit/model/RepeatedText.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

struct CompactCase {
    const char* name;
    std::string text;
    int limit;
    std::string expected;
};

void PrintTo(const CompactCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class CompactTest : public testing::TestWithParam<CompactCase> {};

TEST_P(CompactTest, ShortensToOneLine) {
    EXPECT_EQ(MenuText::compact(GetParam().text, GetParam().limit), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    MenuTexts, CompactTest,
    testing::Values(
        CompactCase{"CollapsesAndTrims", "  \t a  \n\n b\r\n\tc \u3000", 72, "a b c"},
        CompactCase{"ControlCharactersSeparate",
                    "a\x01\x7f"
                    "b\u0085c",
                    72, "a b c"},
        CompactCase{"HundredLettersGiveSeventyOnePlusEllipsis", repeated("x", 100), 72,
                    repeated("x", 71) + "…"},
        CompactCase{"SeventyOneLettersStayWhole", repeated("x", 71), 72, repeated("x", 71)},
        CompactCase{"SeventyTwoLettersAreCut", repeated("x", 72), 72, repeated("x", 71) + "…"},
        CompactCase{"LimitOneActsAsTwo", "ab", 1, "a…"},
        CompactCase{"LimitAboveSeventyTwoIsCapped", repeated("x", 100), 500,
                    repeated("x", 71) + "…"},
        // Scalars, not bytes or UTF-16 units: each emoji is one of the limit.
        CompactCase{"CountsScalars", repeated("😀", 10), 5, repeated("😀", 4) + "…"},
        // The pending space counts towards the limit too.
        CompactCase{"SeparatorCountsTowardsTheLimit", "abc d", 5, "abc…"},
        CompactCase{"EmptyStaysEmpty", " \n ", 72, ""},
        // After 4,096 scalars the walk stops even when nothing was kept for a while.
        CompactCase{"StopsAfterTheExaminationCap", "a" + repeated(" ", 5000) + "b", 72, "a…"},
        CompactCase{"ExactlyTheCapIsWhole", "a" + repeated(" ", 4094) + "b", 72, "a b"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
