// Stylesheets written with CSS nesting: each nested rule is a match of its own, with the
// selector it stands for and its nesting chain, found in the text by the editor's model; the
// nested hover rule is the one a pinned hover applies.

#include "css/CSSDocument.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"
#include "preview/model/RuleLocator.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Checks which rules a selection report lists for elements styled by nested CSS. A test selects an
// element, gets the report back as JSON, and nestedMatches cuts it down to sorted records of
// nested.css. These are compared with expected triples, with the engine's computed style, or with
// the rule that the editor's model finds in the stylesheet's text. The server is declared before
// the page, so it is running when SetUp asks for its address and outlives the page on teardown.
class BridgeNestingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.load(server.url("/components/page.html"))); }

    // The matches of the nested stylesheet, as (selector, context, related) triples.
    std::vector<json> nestedMatches(const json& report) {
        // Matches from other sources are skipped. The three values of a record are read with
        // defaults, so a missing context turns up as null and fails the comparison instead of
        // being lost.
        std::vector<json> found;
        for (const json& match : report.value("matches", json::array())) {
            if (match.value("source", "") == server.url("/components/nested.css")) {
                EXPECT_FALSE(match.value("scripted", false)) << match;
                found.push_back({match.value("selector", ""), match.value("context", json()),
                                 match.value("related", false)});
            }
        }
        // JSON arrays compare element by element, a shorter prefix first, so expected lists must
        // be written in that order: context [".card"] comes before [".card", "@media (min-width:
        // 1px)"].
        std::sort(found.begin(), found.end());
        return found;
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

TEST_F(BridgeNestingTest, NestedRulesMatchWithTheirResolvedSelectorAndChain) {
    const auto title = page.select("#nested-title");
    ASSERT_TRUE(title);
    // The selector is the resolved one, while the context keeps the enclosing rules as written,
    // outermost first: "& .title" inside ".card" gives ".card .title", and its hover rule adds
    // ":hover". That rule is related rather than matching because the state is not pinned here.
    EXPECT_EQ(nestedMatches(*title),
              (std::vector<json>{
                  {".card .title", {".card"}, false},
                  {".card .title", {".card", "@media (min-width: 1px)"}, false},
                  {".card .title:hover", {".card", "& .title"}, true},
              }));
    EXPECT_EQ(title->value("values", json::object()).value("color", ""),
              page.computedStyle("#nested-title", "color"));
    // The value of each property comes from the nested rule that declares it, as the engine
    // computes it.
    const json matches = title->value("matches", json::array());
    const json winners = title->value("winners", json::object());
    // A winner is an index into the report's own matches array. It cannot be used on the result of
    // nestedMatches, which is filtered and sorted and so has other positions.
    const auto winner = [&](const std::string& property) {
        const json& match = matches.at(winners.at(property).get<std::size_t>());
        return json({match.value("selector", ""), match.value("context", json())});
    };
    EXPECT_EQ(winner("color"), json({".card .title", {".card"}}));
    EXPECT_EQ(page.computedStyle("#nested-title", "color"), "rgb(0, 128, 128)");
    EXPECT_EQ(winner("letter-spacing"),
              json({".card .title", {".card", "@media (min-width: 1px)"}}));
    EXPECT_EQ(page.computedStyle("#nested-title", "letter-spacing"), "1px");

    const auto card = page.select("#nested");
    ASSERT_TRUE(card);
    // A top-level rule has to carry an empty array as its context.
    EXPECT_EQ(nestedMatches(*card), (std::vector<json>{
                                        {".card", json::array(), false},
                                        {".card", {".card", "@media (min-width: 1px)"}, false},
                                    }))
        << "the declarations of the nested @media are a rule of .card";

    const auto list = page.select("#nested > ul");
    ASSERT_TRUE(list);
    EXPECT_EQ(nestedMatches(*list), (std::vector<json>{{".card > .list", {".card"}, false}}));
}

TEST_F(BridgeNestingTest, EveryNestedMatchLocatesItsRuleInTheText) {
    // The text comes from the fixture folder the server is built with, so the model parses the
    // same stylesheet the page loads.
    const CSSDocument document(toUtf16(fileText(fixturePath("bridge/components/nested.css"))));
    const std::vector<CSSRule> all = document.allRules();
    const std::vector<CSSRule> rules = locatableRules(all, nestedRules(document.text, all));
    int located = 0;
    for (const std::string selector : {"#nested-title", "#nested", "#nested > ul"}) {
        const auto report = page.select(selector);
        ASSERT_TRUE(report);
        for (const json& match : report->value("matches", json::array())) {
            if (match.value("source", "") != server.url("/components/nested.css")) {
                continue;
            }
            // The context starts as an empty list rather than unset, so the loop below has
            // something to append to and a top-level rule is looked up with an empty chain.
            RuleLocator::Locator locator{toUtf16(match.value("selector", "")),
                                         std::vector<std::u16string>{},
                                         match.value("occurrence", -1)};
            for (const json& entry : match.value("context", json::array())) {
                locator.context->push_back(toUtf16(entry.get<std::string>()));
            }
            const auto rule = RuleLocator::target(rules, locator);
            ASSERT_TRUE(rule) << match;
            EXPECT_EQ(rule->selector, locator.selector);
            ++located;
        }
    }
    // Three matches for the title, two for the card and one for the list. Without the count the
    // loop would also pass if no match came from nested.css.
    EXPECT_EQ(located, 6);
}

TEST_F(BridgeNestingTest, APinnedHoverAppliesTheNestedHoverRule) {
    ASSERT_TRUE(page.select("#nested-title"));
    // Counted after the selection has been reported and before the variant changes, so the wait
    // below cannot be satisfied by the earlier report.
    const std::size_t before = page.messages().size();
    page.call("window.__quarnet.setVariant('hover')");
    const auto hovered = page.waitForSelection(before);
    ASSERT_TRUE(hovered);
    EXPECT_EQ(page.computedStyle("#nested-title", "color"), "rgb(255, 165, 0)");
    const auto matches = nestedMatches(*hovered);
    // The same record was related in the unpinned report; with hover pinned it counts as a plain
    // match, so its last value turns from true to false.
    EXPECT_NE(std::find(matches.begin(), matches.end(),
                        json({".card .title:hover", {".card", "& .title"}, false})),
              matches.end())
        << "the rule of the state itself";
}

} // namespace
} // namespace quarnet::testing
