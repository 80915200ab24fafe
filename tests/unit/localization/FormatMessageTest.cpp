/*
 * Pins down how formatMessage fills %@ and %1$@ placeholders, with one named case for each rule
 * and the whole resulting text compared.
 */
#include "localization/Format.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

struct FormatCase {
    const char* name;
    std::string text;
    std::vector<std::string> arguments;
    std::string expected;
};

// GoogleTest finds this through the namespace of FormatCase and prints the name in place of the
// raw bytes of the struct.
void PrintTo(const FormatCase& example, std::ostream* stream) {
    *stream << example.name;
}

class FormatMessageTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatMessageTest, fillsPlaceholders) {
    const FormatCase& example = GetParam();
    EXPECT_EQ(formatMessage(example.text, example.arguments), example.expected);
}

// Without arguments even %% stays as it is; with one, "100%% %@" becomes "100% x". A placeholder
// beyond the arguments becomes empty, also when its number fits no integer type. Inserted text is
// not scanned again. Case names become test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Messages, FormatMessageTest,
    testing::Values(
        FormatCase{
            "noArgumentsKeepsPercent", "100% ローカル %@ %% %1$@", {}, "100% ローカル %@ %% %1$@"},
        FormatCase{"sequential",
                   "仮想コピー: %@ • %@ 行付近",
                   {"demo.css", "20"},
                   "仮想コピー: demo.css • 20 行付近"},
        FormatCase{"positional", "%2$@ %1$@ %2$@", {"a", "b"}, "b a b"},
        FormatCase{"doublePercent", "100%% %@", {"x"}, "100% x"},
        FormatCase{"lonePercentStays", "50% %d %s %", {"x"}, "50% %d %s %"},
        FormatCase{"zeroPositionStays", "%0$@ %1$", {"x"}, "%0$@ %1$"},
        FormatCase{"missingSequentialArgument", "[%@][%@]", {"a"}, "[a][]"},
        FormatCase{"missingPositionalArgument", "[%3$@]", {"a"}, "[]"},
        FormatCase{"hugePosition", "[%99999999999999999999999$@]", {"a"}, "[]"},
        FormatCase{"argumentsAreNotReformatted", "%@ %@", {"%@ %%", "b"}, "%@ %% b"},
        FormatCase{"multibyteAround", "「%@」タブを閉じる", {"ページ"}, "「ページ」タブを閉じる"},
        FormatCase{"trailingPercentAfterArgument", "%@%", {"a"}, "a%"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
