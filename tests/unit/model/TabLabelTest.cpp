/*
 * Checks the texts a tab shows and whether its state counts as edited. The label cases all run
 * through one parameterized test, each pairing a title with the exact label it must give. The
 * remaining tests build a tab state, through tabAt or by hand, and compare what the title, tooltip
 * and edit functions answer for it.
 */
#include "tabs/model/TabLabel.hpp"

#include "tests/unit/model/RepeatedText.hpp"

#include <gtest/gtest.h>
#include <string>

namespace quarnet {
namespace {

struct LabelCase {
    const char* name;
    std::string title;
    std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LabelCase; a failing case is then shown by its name and not as raw bytes.
void PrintTo(const LabelCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class TabLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(TabLabelTest, ShortensToTwentyFiveGraphemes) {
    EXPECT_EQ(tabLabel(GetParam().title), GetParam().expected);
}

// A family emoji is seven scalars (eleven UTF-16 units) but one character on screen; an e
// with a combining accent is two scalars.
const std::string family = "👨‍👩‍👧‍👦";
const std::string accented = "e\u0301";

// 25 and 26 letters are the two sides of the limit: 25 come back whole, 26 keep the first 25 and
// gain the ellipsis. In FlagsArePairs the 25 flags are 50 scalars, and the "x" is the 26th
// grapheme that forces the cut.
INSTANTIATE_TEST_SUITE_P(
    PageTitles, TabLabelTest,
    testing::Values(LabelCase{"TwentyFiveStaysWhole", repeated("a", 25), repeated("a", 25)},
                    LabelCase{"TwentySixIsCut", repeated("a", 26), repeated("a", 25) + "…"},
                    LabelCase{"ThirtyIsCut", repeated("あ", 30), repeated("あ", 25) + "…"},
                    LabelCase{"EmojiCountAsOne", repeated(family, 25), repeated(family, 25)},
                    LabelCase{"EmojiCutWhole", repeated(family, 30), repeated(family, 25) + "…"},
                    LabelCase{"CombiningMarksStayWithTheirLetter", repeated(accented, 26),
                              repeated(accented, 25) + "…"},
                    LabelCase{"FlagsArePairs", repeated("🇯🇵", 25) + "x", repeated("🇯🇵", 25) + "…"},
                    LabelCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

PreviewTabState tabAt(std::optional<std::string> url) {
    PreviewTabState state;
    if (url) {
        state.location = PreviewLocation{*url, std::nullopt};
    }
    return state;
}

// An empty title counts as none. The address then gives its host, or the last part of a file path;
// about:blank has neither and is shown whole.
TEST(TabTitleTest, PageTitleThenAddressNameThenSamplePage) {
    EXPECT_EQ(tabTitle(tabAt("https://www.example.com/a/b"), std::string("Example")), "Example");
    EXPECT_EQ(tabTitle(tabAt("https://www.example.com/a/b"), std::string()), "www.example.com");
    EXPECT_EQ(tabTitle(tabAt("https://www.example.com/a/b"), std::nullopt), "www.example.com");
    EXPECT_EQ(tabTitle(tabAt("file:///home/u/My%20Site/index.html"), std::nullopt), "index.html");
    EXPECT_EQ(tabTitle(tabAt("about:blank"), std::nullopt), "about:blank");
    EXPECT_EQ(tabTitle(tabAt(std::nullopt), std::nullopt), "サンプルページ");
}

TEST(TabTitleTest, TooltipsNameTheAddressAndTheTab) {
    EXPECT_EQ(tabTooltip(tabAt("https://a.test/page"), "Title"), "https://a.test/page");
    EXPECT_EQ(tabTooltip(tabAt(std::nullopt), "サンプルページ"), "サンプルページ");
    EXPECT_EQ(closeTabTooltip("Example"), "「Example」タブを閉じる");
}

// The first override text holds only a comment and white space, so it is no edit until a rule is
// appended.
TEST(HoldsEditsTest, OnlyRulesDirtyTextOrVirtualCopiesCount) {
    PreviewTabState state;
    EXPECT_FALSE(holdsEdits(state));
    state.overrideCSS = "/* Quarnet — この CSS はプレビュー内だけに適用されます。 */\n  \n";
    EXPECT_FALSE(holdsEdits(state));
    state.overrideCSS += "@media print { .a { color: red } }";
    EXPECT_TRUE(holdsEdits(state));

    PreviewTabState dirty;
    dirty.dirty = true;
    EXPECT_TRUE(holdsEdits(dirty));

    PreviewTabState virtualCopy;
    // Neither the dirty flag nor the override CSS is set here, so the entry alone must count.
    virtualCopy.virtualCache["https://a.test/|sheet:0"] = "";
    EXPECT_TRUE(holdsEdits(virtualCopy));
}

} // namespace
} // namespace quarnet
