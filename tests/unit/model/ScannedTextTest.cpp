// The editor's text and its reading catch up with every edit the buffer made since they were
// last asked for, in one reading of the span, and tell which rules changed since a revision.

#include "app/model/ScannedText.hpp"

#include "css/CSSDocument.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"

#include <array>
#include <gtest/gtest.h>
#include <random>

namespace quarnet {
namespace {

TEST(ScannedTextTest, EditsCaughtUpWithTogetherReadAsAFreshScan) {
    ScannedText scanned;
    scanned.take("a { color: red } b { top: 0 } c { left: 0 }");
    ASSERT_EQ(scanned.scan(1).rules().size(), 3u);
    // A replacement is a deletion and an insertion (code points, as the buffer counts them).
    scanned.erase(4, 14);
    scanned.insert(4, "margin: 1px 😀");
    scanned.insert(0, "x{}");
    const std::u16string text = scanned.mirror().text();
    EXPECT_EQ(scanned.scan(2).rules().rules(text), CSSDocument(text).allRules());
    EXPECT_EQ(scanned.ruleChangeSince(2), RuleTableChange{});
    EXPECT_EQ(scanned.ruleChangeSince(1), (RuleTableChange{0, 1, 2}));
    EXPECT_EQ(scanned.ruleChangeSince(7), std::nullopt) << "a revision the reading never had";

    scanned.insert(scanned.mirror().codePointCount(), " d { }");
    static_cast<void>(scanned.scan(3));
    EXPECT_EQ(scanned.ruleChangeSince(1), (RuleTableChange{0, 3, 5}));

    // After a change it could not follow, the text is taken again and read whole.
    scanned.forget();
    EXPECT_FALSE(scanned.holdsText());
    scanned.take("e {}");
    EXPECT_EQ(scanned.scan(4).rules().size(), 1u);
    EXPECT_EQ(scanned.ruleChangeSince(3), std::nullopt);
}

// The locatable rules as records, each moved by `growth` when given.
std::vector<CSSRule> locatableRecords(const ScannedText& scanned) {
    return scanned.locatableRules().rules(scanned.mirror().text());
}

// Random edits of a text with nested rules: after each, the nested and locatable rules are a
// fresh reading's, and the change the reading names turns the rules before into those after.
TEST(ScannedTextTest, NestedRulesFollowEveryEditAsAFreshReadingFindsThem) {
    constexpr std::array<std::string_view, 14> pieces = {"{",
                                                         "}",
                                                         ";",
                                                         "&:hover { color: blue; }",
                                                         " .title { top: 0 }",
                                                         "color: red;",
                                                         "/*",
                                                         "*/",
                                                         "\"",
                                                         "@media (x) { a { b { c: d } } }",
                                                         "\r\n",
                                                         "😀",
                                                         " ",
                                                         ".card { & .x {} }"};
    std::mt19937 random(1507);
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    const std::string start = ".card { color: red; & .title { top: 0; &:hover { left: 0 } } }\n"
                              "@media screen { .list { > li { margin: 0 } } }\n.plain { a: b }\n";
    ScannedText scanned;
    scanned.take(start);
    std::uint64_t revision = 1;
    static_cast<void>(scanned.scan(revision));
    for (int step = 0; step < 3000; ++step) {
        const std::vector<CSSRule> before = locatableRecords(scanned);
        const std::int64_t length = scanned.mirror().codePointCount();
        const std::int64_t oldUnits = static_cast<std::int64_t>(scanned.mirror().text().size());
        if (pick(3) == 0 && length > 0) {
            const auto from = static_cast<std::int64_t>(pick(static_cast<std::size_t>(length)));
            const auto to = std::min(length, from + 1 + static_cast<std::int64_t>(pick(12)));
            scanned.erase(from, to);
        } else {
            scanned.insert(static_cast<std::int64_t>(pick(static_cast<std::size_t>(length) + 1)),
                           pieces[pick(pieces.size())]);
        }
        static_cast<void>(scanned.scan(++revision));
        const std::u16string text = scanned.mirror().text();
        const CSSDocument fresh(text);
        const std::vector<CSSRule> nested = fresh.nestedRules();
        ASSERT_EQ(scanned.nestedRules(), nested) << "step " << step << ":\n" << toUtf8(text);
        const std::vector<CSSRule> after = locatableRecords(scanned);
        ASSERT_EQ(after, locatableRules(fresh.allRules(), nested)) << "step " << step;

        const auto change = scanned.ruleChangeSince(revision - 1);
        ASSERT_TRUE(change) << "step " << step;
        ASSERT_LE(change->first + change->removed, before.size());
        ASSERT_EQ(before.size() - change->removed + change->added, after.size());
        const std::int64_t growth = static_cast<std::int64_t>(text.size()) - oldUnits;
        for (std::size_t index = 0; index < change->first; ++index) {
            ASSERT_EQ(before[index], after[index]) << "step " << step << ", rule " << index;
        }
        for (std::size_t index = change->first + change->removed; index < before.size(); ++index) {
            CSSRule moved = before[index];
            moved.whole.location += growth;
            moved.body.location += growth;
            ASSERT_EQ(moved, after[index - change->removed + change->added])
                << "step " << step << ", rule " << index;
        }
        // Keep the text small enough for thousands of fresh readings.
        if (text.size() > 4000) {
            scanned.take(start);
            static_cast<void>(scanned.scan(++revision));
        }
    }
}

} // namespace
} // namespace quarnet
