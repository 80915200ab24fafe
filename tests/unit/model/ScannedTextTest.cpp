// The editor's text and its reading catch up with every edit the buffer made since they were
// last asked for, in one reading of the span, and tell which rules changed since a revision.

#include "app/model/ScannedText.hpp"

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"

#include <gtest/gtest.h>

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

} // namespace
} // namespace quarnet
