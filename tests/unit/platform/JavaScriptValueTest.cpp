/*
 * Checks how JavaScript values become JSON, and how surrogate escapes without a partner are
 * replaced in JSON text. The table-driven part evaluates a script in a fresh JavaScriptCore
 * context, passes the result to toJson and compares both value and type with the expected JSON.
 * The separate tests cover a null pointer and call withoutLoneSurrogates directly on escaped text.
 */
#include "platform/JavaScriptValue.hpp"

#include "platform/GObjectPtr.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace quarnet {
namespace {

using nlohmann::json;

struct ConversionCase {
    const char* name;
    const char* script;
    // An empty optional means the value has no JSON form at all, as for undefined or a function.
    // That differs from json(nullptr), which is a real JSON null, as for NaN.
    std::optional<json> expected;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ConversionCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class JavaScriptValueConversion : public ::testing::TestWithParam<ConversionCase> {
protected:
    // GoogleTest builds a new fixture object for each case, so globals and exceptions of one
    // script cannot reach the next.
    GObjectPtr<JSCContext> context = GObjectPtr<JSCContext>::adopt(jsc_context_new());
};

TEST_P(JavaScriptValueConversion, MatchesJson) {
    const auto& testCase = GetParam();
    auto value =
        GObjectPtr<JSCValue>::adopt(jsc_context_evaluate(context.get(), testCase.script, -1));
    // A script that throws would also yield no usable value, and the cases expecting none would
    // then pass for the wrong reason.
    ASSERT_FALSE(jsc_context_get_exception(context.get())) << testCase.script;
    const auto converted = toJson(value.get());
    // This has to be an ASSERT: the lines below dereference expected whenever converted holds a
    // value.
    ASSERT_EQ(converted.has_value(), testCase.expected.has_value()) << testCase.script;
    if (converted) {
        EXPECT_EQ(*converted, *testCase.expected) << converted->dump();
        // nlohmann::json treats 42 and 42.0 as equal, so only the type check tells an integer from
        // a double.
        EXPECT_EQ(converted->type(), testCase.expected->type()) << converted->dump();
    }
    EXPECT_FALSE(jsc_context_get_exception(context.get())) << "conversion leaves no exception";
}

const ConversionCase conversionCases[] = {
    {"Undefined", "undefined", std::nullopt},
    {"Null", "null", json(nullptr)},
    {"True", "true", json(true)},
    {"False", "1 > 2", json(false)},
    {"String", "'a \"quoted\" é 😀 /'", json("a \"quoted\" é 😀 /")},
    {"EmptyString", "''", json("")},
    {"WholeNumberIsInteger", "42", json(std::int64_t{42})},
    {"NegativeWholeNumber", "-7", json(std::int64_t{-7})},
    {"LargestSafeInteger", "2 ** 53", json(std::int64_t{9007199254740992})},
    {"FractionIsDouble", "1.5", json(1.5)},
    {"BeyondInt64IsDouble", "1e300", json(1e300)},
    {"NaNIsNull", "NaN", json(nullptr)},
    {"InfinityIsNull", "-Infinity", json(nullptr)},
    {"Array", "[1, 'a', null, true, 2.5, NaN]", json::parse(R"([1, "a", null, true, 2.5, null])")},
    {"NestedObjectDropsFunctions", "({a: {b: [1, 'x']}, f() {}, u: undefined})",
     json::parse(R"({"a": {"b": [1, "x"]}})")},
    {"EmptyArray", "[]", json::array()},
    {"Function", "(function () {})", std::nullopt},
    {"Cycle", "(() => { const o = {}; o.self = o; return o; })()", std::nullopt},
    {"BigInt", "10n", std::nullopt},
    // A page's text may hold half of a surrogate pair; the rest of the value still arrives.
    {"LoneSurrogateInObject", "({style: 'content: \"\\uD800\"', id: 'note'})",
     json::parse(R"({"style": "content: \"\uFFFD\"", "id": "note"})")},
    {"PairNextToLoneSurrogate", "['\\uDE00\\uD83D\\uDE00\\uD83D']",
     json::parse(R"(["\uFFFD\uD83D\uDE00\uFFFD"])")},
};

// The generator turns the case name into part of the test name, so names must be unique and use
// only ASCII letters and digits.
INSTANTIATE_TEST_SUITE_P(JavaScriptValues, JavaScriptValueConversion,
                         ::testing::ValuesIn(conversionCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JavaScriptValue, NoValueIsNone) {
    EXPECT_FALSE(toJson(nullptr));
}

TEST(JavaScriptValue, OnlyUnpairedSurrogateEscapesAreReplaced) {
    const std::pair<const char*, const char*> cases[] = {
        {R"("a\ud800b")", R"("a\uFFFDb")"},
        {R"("\uDFFF")", R"("\uFFFD")"},
        {R"("\ud800")", R"("\uFFFD")"},
        {R"("\uD83D\uDE00")", R"("\uD83D\uDE00")"},
        {R"("\ud83d\ude00\ud83d")", R"("\ud83d\ude00\uFFFD")"},
        {R"("\uDE00\uD83D")", R"("\uFFFD\uFFFD")"},
        {R"("\uD800\u0041")", R"("\uFFFD\u0041")"},
        {R"("\uD800\n")", R"("\uFFFD\n")"},
        // An escaped backslash before "u" starts no escape.
        {R"("\\uD800")", R"("\\uD800")"},
        {R"("\\\uD800")", R"("\\\uFFFD")"},
        {R"("\uD80")", R"("\uD80")"},
        {R"({"k\udc00": [1, "\u00e9"]})", R"({"k\uFFFD": [1, "\u00e9"]})"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(withoutLoneSurrogates(text), expected) << text;
    }
}

} // namespace
} // namespace quarnet
