// A rule taken from the page's CSSOM into the user's CSS: appended on lines of its own, in
// the text's line breaks, and found again as the first rule of the copy.

#include "stylesheets/model/RuleCopy.hpp"

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

struct CopyCase {
    const char* name;
    std::u16string text;
    std::u16string rule;
    std::u16string expected;
    std::int64_t start;
};

void PrintTo(const CopyCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RuleCopyTest : public testing::TestWithParam<CopyCase> {};

TEST_P(RuleCopyTest, AppendsOnLinesOfItsOwn) {
    const AppendedRule appended = appendingRuleCopy(GetParam().text, GetParam().rule);
    EXPECT_EQ(appended.text, GetParam().expected);
    EXPECT_EQ(appended.start, GetParam().start);
}

INSTANTIATE_TEST_SUITE_P(
    RuleCopy, RuleCopyTest,
    testing::Values(CopyCase{"EmptyText", u"", u"a { top: 0; }", u"a { top: 0; }\n", 0},
                    CopyCase{"EndedLine", u"b {}\n", u"a {}", u"b {}\na {}\n", 5},
                    CopyCase{"OpenLastLine", u"b {}", u"a {}", u"b {}\na {}\n", 5},
                    CopyCase{"TheTextsLineBreaks", u"b {}\r\nc {}", u"@media x {\n    a {}\n}",
                             u"b {}\r\nc {}\r\n@media x {\r\n    a {}\r\n}\r\n", 12}),
    [](const testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

TEST(RuleCopy, TheCopiedRuleIsTheFirstOneInTheCopy) {
    const AppendedRule appended =
        appendingRuleCopy(u"#target { top: 0; }", u"@media x {\n    #target { top: 1px; }\n}");
    const auto rule = copiedRule(CSSDocument(appended.text).allRules(), appended.start);
    ASSERT_TRUE(rule);
    EXPECT_EQ(rule->selector, u"#target");
    EXPECT_EQ(rule->context, std::vector<std::u16string>{u"@media x"});
    EXPECT_FALSE(copiedRule(CSSDocument(u"a {}").allRules(), 4));
}

} // namespace
} // namespace quarnet
