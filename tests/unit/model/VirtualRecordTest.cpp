/*
 * Checks how a record of a virtual stylesheet copy is made, named and led back to its rule. The
 * lookup cases share one CSS text and state the expected rule as a position in the parsed list, so
 * no offsets are written out. The other tests build records from match and source records and
 * check the names shown for them.
 */
#include "stylesheets/model/VirtualRecord.hpp"

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

// In allRules the top-level .pair is at position 0 and the two inside @media are at 1 and 2; the
// @media rule itself takes no position.
const std::u16string pairText =
    toUtf16(".pair {margin: 0}\n"
            "@media (min-width: 1px) { .pair {margin-top: 2px;} .pair {margin-top: 3px;} }\n");

struct RuleCase {
    const char* name;
    VirtualRecord record;
    // Position of the expected rule in allRules, or none.
    std::optional<std::size_t> expected;
};

void PrintTo(const RuleCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class VirtualRuleTest : public testing::TestWithParam<RuleCase> {};

TEST_P(VirtualRuleTest, FindsTheNamedRule) {
    const auto rules = CSSDocument(pairText).allRules();
    const auto found = virtualRule(pairText, GetParam().record);
    if (GetParam().expected) {
        ASSERT_TRUE(found);
        // The position is read with at(), so a wrong one in a case throws and fails the test
        // instead of reading past the list.
        EXPECT_EQ(*found, rules.at(*GetParam().expected));
    } else {
        EXPECT_FALSE(found);
    }
}

// The key is the same in all lookup cases and the source is absent; only selector, context and
// occurrence tell them apart.
VirtualRecord named(std::optional<std::string> selector, std::vector<std::string> context,
                    std::int64_t occurrence) {
    return VirtualRecord{"key", std::nullopt, std::move(selector), std::move(context), occurrence};
}

// The occurrence counts from 0 among rules with the same selector and context. Inside @media there
// are two .pair rules, so 1 gives position 2 and 2 finds nothing. Spacing in selector and context
// doesn't matter, but the context must have the same number of entries.
INSTANTIATE_TEST_SUITE_P(
    VirtualRecords, VirtualRuleTest,
    testing::Values(
        RuleCase{"TopLevel", named(".pair", {}, 0), 0},
        RuleCase{"SecondInsideMedia", named(".pair", {"@media (min-width: 1px)"}, 1), 2},
        RuleCase{"OccurrencePastTheEnd", named(".pair", {"@media (min-width: 1px)"}, 2),
                 std::nullopt},
        RuleCase{"ContextComparedCanonically", named(" .pair ", {"@media (min-width:1px)"}, 0), 1},
        RuleCase{"ContextLengthMatters",
                 named(".pair", {"@media (min-width: 1px)", "@supports x"}, 0), std::nullopt},
        RuleCase{"NegativeOccurrence", named(".pair", {}, -1), std::nullopt},
        RuleCase{"NoSelector", named(std::nullopt, {}, 0), std::nullopt},
        RuleCase{"UnknownSelector", named(".other", {}, 0), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A record without a key gives nothing. From a source record only the key and source are taken:
// the name "n" is dropped and no selector is set.
TEST(VirtualRecordTest, MadeFromMatchAndSourceRecordsWithAKey) {
    EXPECT_FALSE(VirtualRecord::from(MatchRecord{.selector = "a"}));
    EXPECT_FALSE(VirtualRecord::from(SourceRecord{.name = "a.css"}));

    const auto fromMatch = VirtualRecord::from(MatchRecord{.selector = ".a",
                                                           .source = "https://a.test/a.css",
                                                           .context = {"@media print"},
                                                           .key = "k"});
    EXPECT_EQ(fromMatch, (VirtualRecord{"k", "https://a.test/a.css", ".a", {"@media print"}, 0}));

    const auto fromSource =
        VirtualRecord::from(SourceRecord{.key = "k", .name = "n", .source = "s"});
    EXPECT_EQ(fromSource, (VirtualRecord{.key = "k", .source = "s"}));
}

// Without a source the name falls back to "CSS". The window title takes the last part of a URL,
// and a line break in a name becomes a space.
TEST(VirtualRecordTest, NamesAndWindowTitle) {
    EXPECT_EQ(virtualCopyName(VirtualRecord{.key = "k"}), "CSS");
    EXPECT_EQ(virtualCopyName(VirtualRecord{.key = "k", .source = "ページ内 CSS 2"}),
              "ページ内 CSS 2");
    EXPECT_EQ(virtualWindowTitle("https://a.test/theme/style.css"),
              "Quarnet — 仮想 CSS: style.css");
    EXPECT_EQ(virtualWindowTitle("ページ内\nCSS 2"), "Quarnet — 仮想 CSS: ページ内 CSS 2");
}

} // namespace
} // namespace quarnet
