// What a page is sent: a text whole the first time, then only its change against the text the
// page holds, named by the token of that text.

#include "preview/model/SentTexts.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

TEST(SentTextsTest, AWholeTextFirstThenOnlyTheChange) {
    const TextDelivery first = deliverOverride(nullptr, OutgoingText{"a { color: red }"}, true, 1);
    EXPECT_FALSE(first.change);
    EXPECT_EQ(first.script, R"js(window.__quarnet?.apply("a { color: red }", true, 1))js");
    ASSERT_TRUE(first.sent.text16 && first.sent.rules);
    EXPECT_EQ(first.sent.rules->size(), 1U);

    const TextDelivery edit =
        deliverOverride(&first.sent, OutgoingText{"a { color: blue }"}, true, 2);
    EXPECT_TRUE(edit.change);
    EXPECT_EQ(
        edit.script,
        R"js(window.__quarnet?.change(null,{from:1,to:2,splices:[[3,12," color: blue "]],rules:[0],count:1,enabled:true}))js");

    const TextDelivery structural =
        deliverOverride(&edit.sent, OutgoingText{"b { color: blue }"}, false, 3);
    EXPECT_EQ(
        structural.script,
        R"js(window.__quarnet?.change(null,{from:2,to:3,splices:[[0,1,"b"]],rules:null,count:1,enabled:false}))js");

    // A change that is most of the text is sent as the text.
    const TextDelivery rewritten = deliverOverride(&structural.sent, OutgoingText{"p{}"}, true, 4);
    EXPECT_FALSE(rewritten.change);
    EXPECT_EQ(rewritten.script, R"js(window.__quarnet?.apply("p{}", true, 4))js");
}

TEST(SentTextsTest, AnUnchangedTextSharesItsReadingAndSendsNoSplice) {
    const TextDelivery first = deliverVirtual(nullptr, "k", OutgoingText{"a{}"}, 4);
    EXPECT_EQ(first.script, R"js(window.__quarnet?.setVirtual("k","a{}",4))js");
    const TextDelivery again = deliverVirtual(&first.sent, "k", OutgoingText{"a{}"}, 5);
    EXPECT_EQ(
        again.script,
        R"js(window.__quarnet?.change("k",{from:4,to:5,splices:[],rules:[],count:1,enabled:true}))js");
    EXPECT_EQ(again.sent.text16, first.sent.text16);
    EXPECT_EQ(again.sent.rules, first.sent.rules);
}

TEST(SentTextsTest, TheCallersReadingIsTakenOverAsItIs) {
    const std::u16string text16 = u"p { top: 0 }";
    // A reading no scan of the text would give: it is taken over, not made again.
    const CSSRuleTable rules;
    const TextDelivery delivery =
        deliverOverride(nullptr, OutgoingText{"p { top: 0 }", &text16, &rules}, true, 1);
    EXPECT_EQ(*delivery.sent.text16, text16);
    EXPECT_TRUE(delivery.sent.rules->empty());
}

} // namespace
} // namespace quarnet
