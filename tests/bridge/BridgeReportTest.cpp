// Selection reports: the element description, the matching rules with the names the editor
// gives them, stylesheet sources and blocked sheets.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Finds the match records with this selector (text form) in a report.
std::vector<json> matchesWithSelector(const json& report, const std::string& selector) {
    // The selector is compared character by character, spacing included, and the report's order is
    // kept; the test of attribute selectors relies on that order. No match gives an empty list.
    std::vector<json> found;
    for (const json& match : report.value("matches", json::array())) {
        if (match.value("selector", "") == selector) {
            found.push_back(match);
        }
    }
    return found;
}

// Each test loads the page with the origin of a second server in its address, which gives the page
// a stylesheet it may not read. Many checks read a field with a default opposite to the expected
// value, so that a missing field fails like a wrong one.
class BridgeReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The query is part of the page's address, so it shows up again in the reported page and
        // in the keys of the sources.
        ASSERT_TRUE(page.load(server.url("/matches/page.html?other=" + other.origin())));
    }

    // Both servers are built with the same folder but have origins of their own. They are declared
    // before the page, so they exist when SetUp builds the address and are destroyed after it.
    TestHTTPServer server{fixturePath("bridge")};
    TestHTTPServer other{fixturePath("bridge")};
    BridgePage page;
};

TEST_F(BridgeReportTest, ReadinessReportComesFirstWithTheDocumentIdentity) {
    // The readiness report takes serial 1, which is why the report of a selection is expected to
    // have a higher one.
    const json& ready = page.messages().front();
    EXPECT_EQ(ready.value("ready", false), true);
    EXPECT_EQ(ready.value("serial", 0), 1);
    EXPECT_EQ(ready.value("page", ""), server.url("/matches/page.html?other=" + other.origin()));
    const auto documentID = page.call("window.__quarnet.documentID");
    ASSERT_TRUE(documentID && documentID->is_string());
    EXPECT_EQ(ready.value("documentID", ""), documentID->get<std::string>());
    EXPECT_FALSE(documentID->get<std::string>().empty());
}

TEST_F(BridgeReportTest, ReportDescribesTheElement) {
    // The second argument marks a selection the user asked for; it comes back as revealSelection.
    const auto report = page.select("#target > span:nth-of-type(2)", true);
    ASSERT_TRUE(report);
    // Two selectors serve different ends: the first finds exactly this element again, the second
    // is a short form that other elements may share.
    EXPECT_EQ(report->value("selector", ""), "#target > span:nth-of-type(2)");
    EXPECT_EQ(report->value("copySelector", ""), "span.marker");
    EXPECT_EQ(report->value("breadcrumbs", ""),
              "html › body › main#app › div#target.box.card › span.marker");
    EXPECT_EQ(report->value("variant", ""), "normal");
    EXPECT_EQ(report->value("revealSelection", false), true);
    EXPECT_GT(report->value("serial", 0), 1);
    // The two defaults differ, so the comparison fails if both reports lack the ID.
    EXPECT_EQ(report->value("documentID", ""), page.messages().front().value("documentID", "x"));
    const json ancestors = report->value("ancestors", json::array());
    // Listed from the root down to the element itself: html, body, main, div and span make five.
    // An element with an ID is addressed by it alone, as #app shows.
    ASSERT_EQ(ancestors.size(), 5u);
    EXPECT_EQ(ancestors.front(), (json{{"label", "html"}, {"selector", "html"}}));
    EXPECT_EQ(ancestors[2], (json{{"label", "main#app"}, {"selector", "#app"}}));
    EXPECT_EQ(ancestors.back().value("selector", ""), "#target > span:nth-of-type(2)");
    const json values = report->value("values", json::object());
    EXPECT_EQ(values.value("color", ""), "rgb(0, 0, 7)");
    EXPECT_EQ(values.value("letter-spacing", ""), "1px");
    // Just the presence of these values is checked, since they may depend on the engine and its
    // fonts.
    for (const std::string property : {"font-size", "background-image", "margin-left",
                                       "padding-bottom", "box-sizing", "border-top", "content"}) {
        EXPECT_TRUE(values.contains(property)) << property;
    }
}

TEST_F(BridgeReportTest, SelectWithoutUserRequestDoesNotReveal) {
    const auto report = page.select("#field");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("revealSelection", true), false);
    // The default "x" tells an element reported with an empty style from a report without the
    // field.
    EXPECT_EQ(report->value("inlineStyle", "x"), "");
}

TEST_F(BridgeReportTest, HalfASurrogatePairInThePageLosesNoReport) {
    // C++ turns the doubled backslash into one, so the script itself reads the escape and creates
    // half a surrogate pair. The closing 0 gives the script a plain value as its result.
    page.callInPage(
        "document.getElementById('field').setAttribute('style', 'content: \"\\uD800\"'); 0");
    const auto report = page.select("#field");
    ASSERT_TRUE(report);
    // UTF-8 cannot encode a lone surrogate, so U+FFFD takes its place and the rest of the style
    // survives.
    EXPECT_EQ(report->value("inlineStyle", ""), "content: \"\uFFFD\"");
}

TEST_F(BridgeReportTest, SelectorMatchingNothingPostsNothing) {
    const std::size_t before = page.messages().size();
    // Marked as the user's request, so it starts no wait for the element. The second selector is
    // invalid, which makes the engine's query functions throw; that must not surface as a script
    // error.
    page.call("window.__quarnet.select('#does-not-exist', true)");
    EXPECT_FALSE(page.lastError());
    page.call("window.__quarnet.select('::: not a selector', true)");
    EXPECT_FALSE(page.lastError());
    // Reports keep their order, so the next one is that of the next selection.
    const auto next = page.select("#field");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->value("selector", ""), "#field");
    // Exactly one more message: neither failed selection has posted anything.
    EXPECT_EQ(page.messages().size(), before + 1);
}

// A restored selection of an element the page's scripts build later is taken once it is there;
// one the user asks for is answered at once, and a later selection ends the wait.
TEST_F(BridgeReportTest, ARestoredSelectionWaitsForTheElementToAppear) {
    std::size_t before = page.messages().size();
    // Without the second argument the selection counts as a restored one and stays pending, so no
    // report is due until the element is added.
    page.call("window.__quarnet.select('#late')");
    page.callInPage("const late = document.createElement('p'); late.id = 'late'; "
                    "document.body.append(late); 0");
    const auto report = page.waitForSelection(before);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#late");

    // Starts a second wait, which the selection of #field then ends.
    page.call("window.__quarnet.select('#later')");
    ASSERT_TRUE(page.select("#field"));
    // Counted again after the report on #field, so what follows is measured from the moment the
    // wait was dropped.
    before = page.messages().size();
    page.callInPage("const later = document.createElement('p'); later.id = 'later'; "
                    "document.body.append(later); 0");
    // The next report is that of the next selection, not of the abandoned wait.
    const auto next = page.select("#target");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->value("selector", ""), "#target");
    EXPECT_EQ(page.messages().size(), before + 1);
}

TEST_F(BridgeReportTest, MatchesCarryTheTextsSelectorContextAndOccurrence) {
    const auto report = page.select("#target");
    ASSERT_TRUE(report);
    const auto mainCSS = server.url("/matches/main.css");

    const auto duplicates = matchesWithSelector(*report, "#target");
    // Selector and context do not identify a rule when it is repeated; the occurrence tells the
    // copies apart. It counts from 0 within each context, so the top level and the @media block
    // both have a 0 and a 1.
    std::vector<std::pair<json, int>> places;
    for (const json& match : duplicates) {
        places.emplace_back(match.value("context", json::array()), match.value("occurrence", -1));
    }
    // A superset, because the page's inline sheet adds rules with the same selector.
    EXPECT_THAT(places, ::testing::IsSupersetOf(std::vector<std::pair<json, int>>{
                            {json::array(), 0},
                            {json::array(), 1},
                            {json::array({"@media (min-width: 1px)"}), 0},
                            {json::array({"@media (min-width: 1px)"}), 1},
                            {json::array({"@media (max-width: 1px)"}), 0}}));

    // A rule whose condition fails is still listed, marked by conditionsActive. It is not related:
    // that mark is for states and pseudo-elements, not for conditions.
    const auto inactive = std::find_if(duplicates.begin(), duplicates.end(), [](const json& m) {
        return m.value("context", json::array()) == json::array({"@media (max-width: 1px)"});
    });
    ASSERT_NE(inactive, duplicates.end());
    EXPECT_EQ(inactive->value("conditionsActive", true), false);
    EXPECT_EQ(inactive->value("source", ""), mainCSS);
    EXPECT_EQ(inactive->value("imported", true), false);
    EXPECT_EQ(inactive->value("related", true), false);

    // The inline sheet keeps its spacing as written.
    const auto inline1 = matchesWithSelector(*report, "#target");
    // An inline sheet has no address, so a numbered name stands as its source.
    EXPECT_TRUE(std::any_of(inline1.begin(), inline1.end(), [](const json& m) {
        return m.value("source", "") == "ページ内 CSS 1";
    }));

    const auto layered = matchesWithSelector(*report, ".card");
    std::vector<json> contexts;
    for (const json& match : layered) {
        contexts.push_back(match.value("context", json::array()));
    }
    // The empty array is a rule outside any block. The other entries show that layers, scopes and
    // starting styles are kept in the context as written.
    EXPECT_THAT(contexts, ::testing::IsSupersetOf(std::vector<json>{
                              json::array({"@layer theme"}), json::array({"@scope (#app)"}),
                              json::array({"@starting-style"}), json::array()}));
    // A starting style is the element's only as it first appears: never in force as shown.
    for (const json& match : layered) {
        if (match.value("context", json::array()) == json::array({"@starting-style"})) {
            EXPECT_FALSE(match.value("conditionsActive", true));
            EXPECT_FALSE(match.value("inForce", true));
        }
    }
    // @document is not supported by the engine: no rule from it.
    EXPECT_THAT(contexts,
                ::testing::Not(::testing::Contains(json::array({"@document url-prefix(\"\")"}))));

    // A container condition is part of the context in the same way as a media query.
    const auto container = matchesWithSelector(*report, ".box");
    EXPECT_TRUE(std::any_of(container.begin(), container.end(), [](const json& m) {
        return m.value("context", json::array()) == json::array({"@container (min-width: 10px)"});
    }));
}

TEST_F(BridgeReportTest, AttributeSelectorsAreReportedAsWritten) {
    const auto report = page.select("#field");
    ASSERT_TRUE(report);
    // The CSSOM would serialize this selector with quotes around text, so finding it without them
    // shows that the spelling is taken from the stylesheet.
    const auto written = matchesWithSelector(*report, "input[type=text]");
    ASSERT_EQ(written.size(), 2u);
    // In cascade order: the later of the two equal rules first.
    EXPECT_EQ(written[0].value("occurrence", -1), 1);
    EXPECT_EQ(written[1].value("occurrence", -1), 0);
}

TEST_F(BridgeReportTest, NestedContextAndRelatedRules) {
    const auto report = page.select("#target > span:nth-of-type(1)");
    ASSERT_TRUE(report);
    const auto nested = matchesWithSelector(*report, "#target > .marker");
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].value("context", json::array()),
              json::array({"@media (min-width: 1px)", "@supports (display: grid)"}));
    EXPECT_EQ(nested[0].value("conditionsActive", false), true);
    // The extra spaces are needed: the helper compares exact text, and this spelling belongs to
    // the inline sheet.
    const auto inlineRule = matchesWithSelector(*report, "#target   >   .marker");
    ASSERT_EQ(inlineRule.size(), 1u);
    EXPECT_EQ(inlineRule[0].value("source", ""), "ページ内 CSS 1");

    const auto target = page.select("#target");
    ASSERT_TRUE(target);
    // One branch of the list matches without any state, which is enough to make the rule a plain
    // match despite the :hover in the other.
    const auto branch = matchesWithSelector(*target, ".irrelevant:hover, #target");
    ASSERT_EQ(branch.size(), 1u);
    EXPECT_EQ(branch[0].value("related", true), false);
    // The first :hover is text within an attribute value and must not be taken for a state. The
    // second is a real one, so the rule is related.
    const auto hover = matchesWithSelector(*target, "[title=\":hover\"], #target:hover");
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(hover[0].value("related", false), true);
    // The state may sit on an ancestor, the rule may address a pseudo-element, or focus may lie in
    // a descendant; each makes the rule related.
    for (const std::string selector :
         {"#app:hover > #target", "#target::before", ".box.card:focus-within"}) {
        const auto related = matchesWithSelector(*target, selector);
        ASSERT_EQ(related.size(), 1u) << selector;
        EXPECT_EQ(related[0].value("related", false), true) << selector;
    }
    // The engine drops a rule whose selector it cannot parse, so there is nothing to list.
    EXPECT_TRUE(matchesWithSelector(*target, "#target:unknown-future-pseudo").empty());
}

TEST_F(BridgeReportTest, AStateTheElementIsInRightNowStaysTheStatesOwn) {
    // Focus inside the element, as a click or the pointer puts it into a state by chance.
    ASSERT_TRUE(page.focusInPage("document.getElementById('field')"));
    // Confirms that the state really holds. Otherwise the expectations below would be met by an
    // element out of focus and prove nothing.
    ASSERT_EQ(page.callInPage("document.getElementById('target').matches(':focus-within')"),
              json(true));
    const auto target = page.select("#target");
    ASSERT_TRUE(target);
    const auto focused = matchesWithSelector(*target, ".box.card:focus-within");
    ASSERT_EQ(focused.size(), 1u);
    // The selector matches at this moment, yet the rule stays related: the mark follows from the
    // state in the selector, not from whether it happens to hold.
    EXPECT_EQ(focused[0].value("related", false), true);
    const auto plain = matchesWithSelector(*target, ".irrelevant:hover, #target");
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].value("related", true), false);
}

TEST_F(BridgeReportTest, ImportedChildAndBlockedSecondOriginSheet) {
    const auto report = page.select("#target");
    ASSERT_TRUE(report);
    const auto imported = matchesWithSelector(*report, ".card");
    // Several rules share this selector, so the search asks for the imported one outside any
    // block.
    const auto fromImport = std::find_if(imported.begin(), imported.end(), [](const json& m) {
        return m.value("imported", false) && m.value("context", json::array()).empty();
    });
    ASSERT_NE(fromImport, imported.end());
    EXPECT_EQ(fromImport->value("source", ""), server.url("/matches/imported.css"));
    EXPECT_EQ(fromImport->value("context", json("x")), json::array());

    EXPECT_EQ(report->value("blocked", 0), 1);
    const json sources = report->value("sources", json::array());
    // The blocked sheet is counted among the sources too, listed as unreadable rather than left
    // out.
    ASSERT_EQ(sources.size(), 4u);
    const std::string prefix = server.url("/matches/page.html?other=" + other.origin()) + "|sheet:";
    for (const json& source : sources) {
        // Searching backwards from position 0 can match at the start alone, so this tests whether
        // the key begins with the prefix.
        EXPECT_EQ(source.value("key", "").rfind(prefix, 0), 0u) << source.dump();
    }
    EXPECT_EQ(sources[0].value("name", ""), server.url("/matches/main.css"));
    EXPECT_EQ(sources[0].value("readable", false), true);
    // The imported sheet comes right after main.css and before the inline sheet, so these indexes
    // depend on the order of the sheets in the page.
    EXPECT_EQ(sources[1].value("name", ""), server.url("/matches/imported.css"));
    EXPECT_EQ(sources[1].value("imported", false), true);
    EXPECT_EQ(sources[1].value("readable", false), true);
    EXPECT_EQ(sources[2].value("name", ""), "ページ内 CSS 1");
    EXPECT_EQ(sources[2].value("source", ""), "ページ内 CSS 1");
    EXPECT_EQ(sources[3].value("name", ""), other.url("/matches/blocked.css"));
    EXPECT_EQ(sources[3].value("readable", true), false);

    // The list can also be asked for directly and must equal the one in the report.
    const auto listed = page.call("window.__quarnet.sources()");
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, sources);
}

TEST_F(BridgeReportTest, RefreshRepostsOnlyWithASelection) {
    const std::size_t before = page.messages().size();
    // There is nothing to repost, either before the first selection or after clear has removed it.
    page.call("window.__quarnet.refresh()");
    page.call("window.__quarnet.clear()");
    page.call("window.__quarnet.refresh()");
    const auto first = page.select("#target");
    ASSERT_TRUE(first);
    // Only the select produced a report.
    EXPECT_EQ(page.messages().size(), before + 1);
    // Taken after the selection's own report, so the wait below can only be met by the refresh.
    const std::size_t afterSelect = page.messages().size();
    page.call("window.__quarnet.refresh()");
    const auto again = page.waitForSelection(afterSelect);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("selector", ""), "#target");
    // A repost is a new report with a higher serial, even though the element is the same. It must
    // not ask for the selection to be revealed.
    EXPECT_GT(again->value("serial", 0), first->value("serial", 0));
    EXPECT_EQ(again->value("revealSelection", true), false);
}

} // namespace
} // namespace quarnet::testing
