/*
 * Holds a selector's one-line form and the comparison that reads it back to the same table. Each
 * case's pair goes through selectorFieldText and then fieldShowsSelector, so the two must agree on
 * what counts as the same selector.
 */
#include "preview/model/SelectorText.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace quarnet {
namespace {

struct SelectorTextCase {
    const char* name;
    std::string selector;
    std::string shown;
};

void PrintTo(const SelectorTextCase& example, std::ostream* stream) {
    *stream << example.name;
}

class SelectorFieldTextTest : public ::testing::TestWithParam<SelectorTextCase> {};

TEST_P(SelectorFieldTextTest, ShowsTheSelectorOnOneLineAndReadsItBack) {
    const SelectorTextCase& example = GetParam();
    EXPECT_EQ(selectorFieldText(example.selector), example.shown);
    EXPECT_TRUE(fieldShowsSelector(example.shown, example.selector));
    // The added " p" makes another selector, so a comparison that accepts everything fails here.
    EXPECT_FALSE(fieldShowsSelector(example.shown + " p", example.selector));
}

// Whitespace collapses only outside quotes. In EscapedQuote the \' does not end the string: the
// two spaces before x stay, and the two after ] become one.
INSTANTIATE_TEST_SUITE_P(
    Selectors, SelectorFieldTextTest,
    ::testing::Values(
        SelectorTextCase{"OneLine", ".card > h2", ".card > h2"},
        SelectorTextCase{"ListOverLines", "*,\n*:before,\n*:after", "*, *:before, *:after"},
        SelectorTextCase{"CRLFAndTabs", "a,\r\n\tb", "a, b"},
        SelectorTextCase{"EndsTrimmed", "\n  .x  \n", ".x"},
        SelectorTextCase{"QuotedSpacesKept", "a[title=\"two  words\"]", "a[title=\"two  words\"]"},
        SelectorTextCase{"EscapedQuote", "a[title='it\\'s  x']  b", "a[title='it\\'s  x'] b"},
        SelectorTextCase{"IdeographicSpace", "a\u3000b", "a b"}),
    [](const ::testing::TestParamInfo<SelectorTextCase>& info) { return info.param.name; });

} // namespace
} // namespace quarnet
