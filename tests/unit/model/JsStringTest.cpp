/*
 * Checks, byte for byte, how text becomes a quoted JSON string literal that can stand inside a
 * script. Besides what JSON requires, the expected output escapes "/" and the line separators
 * U+2028 and U+2029, while other non-ASCII text stays as it is.
 */
#include "preview/model/JsString.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

struct JsStringCase {
    const char* name;
    // A std::string, not a char pointer, so that the input can hold a NUL. That row passes the
    // length 4 explicitly; otherwise the text would end after "a".
    std::string input;
    std::string expected;
};

void PrintTo(const JsStringCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class JsStringTest : public testing::TestWithParam<JsStringCase> {};

TEST_P(JsStringTest, WritesAJsonStringLiteral) {
    EXPECT_EQ(jsString(GetParam().input), GetParam().expected);
}

// The byte 0x7f is kept, as it lies outside the control range JSON escapes, and an invalid 0xff
// becomes U+FFFD. That input is split into two literals because "\xffb" would be read as one
// longer hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, JsStringTest,
    testing::Values(
        JsStringCase{"Plain", "#hero", R"("#hero")"},
        JsStringCase{"QuotesAndBackslash", R"(a"b\c)", R"("a\"b\\c")"},
        JsStringCase{"SlashIsEscaped", "</script>", R"("<\/script>")"},
        JsStringCase{"NamedControls", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
        JsStringCase{"OtherControls", std::string("a\0b\x1f", 4), R"("a\u0000b\u001f")"},
        JsStringCase{"NonAsciiKept", "日本語 é 😀", "\"日本語 é 😀\""},
        JsStringCase{"LineTerminators", "a\u2028b\u2029c", R"("a\u2028b\u2029c")"},
        JsStringCase{"RunsBetweenEscapes", "ab\"cd\nef日g\x7f/h", "\"ab\\\"cd\\nef日g\x7f\\/h\""},
        JsStringCase{"InvalidBytesReplaced",
                     "a\xff"
                     "b",
                     "\"a\uFFFDb\""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
