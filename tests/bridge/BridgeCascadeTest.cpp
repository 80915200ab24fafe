// The order in which a report lists the rules that match an element is the cascade's, the
// rule that wins first, the user's own rules and the style attribute included; and for each
// inspected property the report names the rule whose value the engine computes.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// A match as the tests compare it: "file.css:line selector", "追加:line selector" for the
// override CSS, "style selector" for the style attribute, and the notes that matter.
std::string describe(const json& match) {
    std::string where;
    const std::string origin = match.value("origin", "");
    if (origin == "override") {
        where = "追加";
    } else if (origin == "inline") {
        where = "style";
    } else {
        // A source without a slash, such as "ページ内 CSS 1", is kept whole: rfind gives npos, and
        // npos + 1 wraps round to 0. "/cascade/first.css" is cut to "first.css".
        const std::string source = match.value("source", "");
        where = source.substr(source.rfind('/') + 1);
    }
    // The style attribute's match is expected without a line, so the number is left out where the
    // report gives none, rather than printed as ":0".
    if (match.contains("line")) {
        where += ":" + std::to_string(match.value("line", 0));
    }
    std::string text = where + " " + match.value("selector", "");
    // A virtual copy has no branch of its own above, so it is called by its source's file name.
    // This note is what tells its rows from those of the original sheet.
    if (origin == "virtual") {
        text += " (copy)";
    }
    // Each default is the ordinary state, so a flag the report omits adds no note. The notes are
    // appended in a fixed order, and expected strings must keep it: "(copy)", "(inactive)",
    // "(related)", "(none in force)".
    if (!match.value("conditionsActive", true)) {
        text += " (inactive)";
    }
    if (match.value("related", false)) {
        text += " (related)";
    }
    if (!match.value("inForce", true)) {
        text += " (none in force)";
    }
    return text;
}

// Keeps the report's order, which is what the tests compare. The report must be an object: value()
// throws on the null that reportAfter returns when no selection arrives, and the test then fails
// on the exception.
std::vector<std::string> rows(const json& report) {
    std::vector<std::string> described;
    for (const json& match : report.value("matches", json::array())) {
        described.push_back(describe(match));
    }
    return described;
}

// Property → the described match the report names as its source.
std::map<std::string, std::string> winners(const json& report) {
    std::map<std::string, std::string> named;
    const json matches = report.value("matches", json::array());
    // items() refers to the object it is called on, so the object needs a name that outlives the
    // loop; the temporary that value() returns could be gone before the first pass.
    const json indexes = report.value("winners", json::object());
    for (const auto& [property, index] : indexes.items()) {
        // The index is checked before it is used, so a bad report shows up as a mismatch and not
        // as a read past the end: with three matches, index 3 gives "bad index 3", and a negative
        // or null index is shown the same way.
        named[property] = index.is_number_unsigned() && index.get<std::size_t>() < matches.size()
                              ? describe(matches[index.get<std::size_t>()])
                              : "bad index " + index.dump();
    }
    return named;
}

// The match is written exactly as describe() gives it, notes included, because expectWinners
// compares the two as strings.
struct Winner {
    std::string property;
    std::string match;
    // What the engine computes, which only the named rule declares in the fixture.
    std::string computed;
};

// The name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. A case that leaves out the last list gets an empty one, and nothing is then checked
// for absence.
struct CascadeCase {
    const char* name;
    std::string element;
    std::vector<std::string> order;
    std::vector<Winner> named;
    // Properties the report must not name a rule for.
    std::vector<std::string> unnamed;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CascadeCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const CascadeCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// An element matches this rule through the bare *, of specificity 0,0,0, so an unlayered class or
// id rule of the same importance outranks it wherever it stands. Normal rules in layers still come
// after it, as the #layered case shows.
const std::string universal = "last.css:1 *, *:before, *:after";

// Every test gets its own server and page, so CSS applied in one does not reach the next. The
// server is declared before the page and is therefore destroyed after it.
class BridgeCascadeTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so the tests may rely on a
    // loaded page.
    void SetUp() override { ASSERT_TRUE(page.load(server.url("/cascade/page.html"))); }

    json reportAfter(const std::string& call) {
        // Counted before the call, so that the wait starts from the messages already there and a
        // report from an earlier selection is not taken for the answer.
        const std::size_t before = page.messages().size();
        page.call(call);
        return page.waitForSelection(before).value_or(json());
    }

    // Checks only the properties it is given; others the report names pass unnoticed. The first
    // property missing from the report ends this helper, but not the test that called it.
    void expectWinners(const json& report, const std::string& element,
                       const std::vector<Winner>& expected) {
        const auto named = winners(report);
        for (const Winner& winner : expected) {
            SCOPED_TRACE(winner.property);
            const auto found = named.find(winner.property);
            ASSERT_NE(found, named.end());
            EXPECT_EQ(found->second, winner.match);
            EXPECT_EQ(page.computedStyle(element, winner.property), winner.computed);
        }
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

// Adds the parameter through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base. The TEST_F tests go on using the plain fixture.
class BridgeCascadeOrderTest : public BridgeCascadeTest,
                               public ::testing::WithParamInterface<CascadeCase> {};

TEST_P(BridgeCascadeOrderTest, ListsTheRulesAsTheCascadeAppliesThemAndNamesTheWinners) {
    const CascadeCase& testCase = GetParam();
    const auto report = page.select(testCase.element);
    ASSERT_TRUE(report);
    EXPECT_EQ(rows(*report), testCase.order);
    expectWinners(*report, testCase.element, testCase.named);
    const auto named = winners(*report);
    // In the #shorthand case, border-top and border-color take their parts from more than one
    // rule, so no single rule can be named for them.
    for (const std::string& property : testCase.unnamed) {
        EXPECT_FALSE(named.contains(property)) << property;
    }
    // What the bridge asked the engine left nothing in the page.
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui=probe]').length"),
              json(0));
}

// Each case isolates one step of the cascade. In #specific, p#specific (1,0,1) beats the later
// .specific (0,1,0); in #media, an id rule that would outrank .media falls to the end because its
// condition does not hold. In #inline the style attribute gives the color, yet its margin-top of
// 7px loses to the 5px of the rule listed above it. The lambda turns the case's name into the
// test's name.
INSTANTIATE_TEST_SUITE_P(
    CascadeFixture, BridgeCascadeOrderTest,
    ::testing::Values(
        CascadeCase{"EqualSpecificityLaterWins",
                    "#equal",
                    {"first.css:3 .equal", "first.css:2 .equal (none in force)", universal},
                    {{"color", "first.css:3 .equal", "rgb(0, 1, 2)"},
                     {"box-sizing", universal, "content-box"}}},
        CascadeCase{"MoreSpecificEarlierWins",
                    "#specific",
                    {"first.css:6 p#specific", "first.css:7 .specific (none in force)", universal},
                    {{"color", "first.css:6 p#specific", "rgb(0, 2, 1)"}}},
        CascadeCase{
            "ImportantBeatsLaterNormal",
            "#important",
            {"first.css:10 .important", "first.css:11 p.important (none in force)", universal},
            {{"color", "first.css:10 .important", "rgb(0, 3, 1)"}}},
        CascadeCase{
            "UnlayeredOverLayersAndTheReverseForImportant",
            "#layered",
            {"first.css:19 #layered.layered", "first.css:20 #layered.layered (none in force)",
             "first.css:21 .layered (none in force)", "first.css:18 .layered", universal,
             "first.css:16 #layered (none in force)", "first.css:17 #layered (none in force)"},
            {{"color", "first.css:18 .layered", "rgb(0, 4, 3)"},
             {"background-color", "first.css:19 #layered.layered", "rgb(4, 0, 1)"}}},
        CascadeCase{"StyleAttributeOverEveryRuleOfItsImportance",
                    "#inline",
                    {"ページ内 CSS 1:3 #inline", "style color: rgb(0, 5, 2); margin-top: 7px",
                     "ページ内 CSS 1:2 #inline", universal},
                    {{"color", "style color: rgb(0, 5, 2); margin-top: 7px", "rgb(0, 5, 2)"},
                     {"margin-top", "ページ内 CSS 1:3 #inline", "5px"},
                     {"letter-spacing", "ページ内 CSS 1:2 #inline", "1px"}}},
        CascadeCase{
            "AConditionThatDoesNotHoldIsListedLastAndNeverWins",
            "#media",
            {"first.css:27 .media", universal, "first.css:25 #media (inactive) (none in force)"},
            {{"color", "first.css:27 .media", "rgb(0, 6, 1)"}}},
        CascadeCase{"APartOfAShorthandFromAnotherRuleNamesNoRule",
                    "#shorthand",
                    {"first.css:37 p.shorthand", "first.css:36 .shorthand", universal},
                    {{"padding-top", "first.css:36 .shorthand", "16px"}},
                    {"border-top", "border-color"}},
        CascadeCase{"TheUniversalRuleComesAfterTheElementsOwn",
                    "#universal",
                    {"first.css:33 .universal", universal + " (none in force)"},
                    {{"box-sizing", "first.css:33 .universal", "border-box"},
                     {"color", "first.css:33 .universal", "rgb(0, 9, 1)"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The triples count ids, then classes, attributes and pseudo-classes, then types and
// pseudo-elements. A selector list counts as its most specific member, so ":nth-child(2n+1 of .a,
// #b)" is 0,1,0 for the pseudo-class plus 1,0,0 for #b, giving 1,1,0. :where() adds nothing,
// "a:before" counts as a pseudo-element despite its single colon, and text inside a quoted
// attribute value is not read as a selector.
TEST_F(BridgeCascadeTest, SpecificityCountsAsTheEngineDoes) {
    const struct {
        const char* selector;
        json expected;
    } cases[] = {
        {"*", {0, 0, 0}},
        {"ul ol+li", {0, 0, 3}},
        {"h1 + *[rel=up]", {0, 1, 1}},
        {"li.red.level", {0, 2, 1}},
        {"#x34y", {1, 0, 0}},
        {"#s12:not(FOO)", {1, 0, 1}},
        {".foo :is(.bar, #baz)", {1, 1, 0}},
        {":where(#a, .b) p", {0, 0, 1}},
        {"a:hover::before", {0, 1, 2}},
        {"a:before", {0, 0, 2}},
        {"li:nth-child(2n+1)", {0, 1, 1}},
        {":nth-child(2n+1 of .a, #b)", {1, 1, 0}},
        {"svg|rect", {0, 0, 1}},
        {"*|*", {0, 0, 0}},
        {"[title=\"a:hover, #b\"]", {0, 1, 0}},
        {"a, #b .c", {1, 1, 0}},
        {"input[type=text]:focus-visible", {0, 2, 1}},
        {"section:has(> img)", {0, 0, 2}},
        {".\\31 23", {0, 1, 0}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(
            page.call("window.__quarnet.specificity(" + BridgePage::quoted(each.selector) + ")"),
            each.expected)
            << each.selector;
    }
}

TEST_F(BridgeCascadeTest, TheUsersOwnRulesAreListedWhereTheyStandInTheCascade) {
    page.call("window.__quarnet.apply('.user { color: rgb(0, 7, 9); }\\n"
              "#user { margin-top: 1px; }\\np.user { margin-top: 2px !important; }', true)");
    const auto report = page.select("#user");
    ASSERT_TRUE(report);
    EXPECT_EQ(rows(*report), (std::vector<std::string>{
                                 "追加:3 p.user", "追加:2 #user (none in force)", "追加:1 .user",
                                 "first.css:29 .user (none in force)", universal}));
    expectWinners(
        *report, "#user",
        {{"color", "追加:1 .user", "rgb(0, 7, 9)"}, {"margin-top", "追加:3 p.user", "2px"}});
    // The override CSS is no stylesheet of the page's: no key opens it as a copy.
    const json matches = report->value("matches", json::array());
    // The size is asserted first because fixed positions are read below; matches[3] is the page's
    // own .user rule, whose key opens the copy.
    ASSERT_EQ(matches.size(), 5u);
    EXPECT_FALSE(matches[0].contains("key"));
    EXPECT_EQ(report->value("sources", json::array()).size(), 3u);

    // The rules of a virtual copy are the copy's, at the original's place.
    const std::string key = matches[3].value("key", "");
    ASSERT_FALSE(key.empty());
    ASSERT_EQ(page.call("window.__quarnet.setVirtual(" + BridgePage::quoted(key) + ", " +
                        BridgePage::quoted(".user { color: rgb(0, 7, 5); }\n\n.user { margin-top: "
                                           "4px; }") +
                        ")"),
              json(true));
    const json copied = reportAfter("window.__quarnet.refresh()");
    EXPECT_EQ(rows(copied),
              (std::vector<std::string>{"追加:3 p.user", "追加:2 #user (none in force)",
                                        "追加:1 .user", "first.css:3 .user (copy) (none in force)",
                                        "first.css:1 .user (copy) (none in force)", universal}));

    // With the changes off the user's rules are not in the page, nor in the list.
    page.call("window.__quarnet.apply('.user { color: rgb(0, 7, 9); }', false)");
    const json without = reportAfter("window.__quarnet.refresh()");
    EXPECT_EQ(rows(without), (std::vector<std::string>{"first.css:29 .user", universal}));
}

TEST_F(BridgeCascadeTest, APinnedStatesRuleWinsAndTheElementsOwnRulesStillApply) {
    const auto normal = page.select("#hover");
    ASSERT_TRUE(normal);
    EXPECT_EQ(rows(*normal),
              (std::vector<std::string>{"first.css:31 .hover", universal,
                                        "last.css:3 a.hover:hover (related) (none in force)"}));
    expectWinners(*normal, "#hover", {{"color", "first.css:31 .hover", "rgb(0, 8, 2)"}});

    // Pinning the state swaps the notes: the :hover rule loses "(related)" and the element's other
    // rules gain it. a.hover:hover (0,2,1) takes the color from .hover (0,1,0), which still
    // supplies the font-size.
    const json hovered = reportAfter("window.__quarnet.setVariant('hover')");
    EXPECT_EQ(hovered.value("variant", ""), "hover");
    EXPECT_EQ(rows(hovered),
              (std::vector<std::string>{"last.css:3 a.hover:hover", "first.css:31 .hover (related)",
                                        universal + " (related)"}));
    expectWinners(hovered, "#hover",
                  {{"color", "last.css:3 a.hover:hover", "rgb(0, 8, 1)"},
                   {"font-size", "first.css:31 .hover (related)", "17px"}});
}

TEST_F(BridgeCascadeTest, AValueOnItsWayThroughATransitionNamesNoRule) {
    // Replaces the page that SetUp loaded; the server stays the same.
    ASSERT_TRUE(page.load(server.url("/pages/transition.html")));
    page.call("window.__quarnet.pick(true, false)");
    ASSERT_TRUE(page.select("#fading"));
    const json focused = reportAfter("window.__quarnet.setVariant('focus')");
    ASSERT_FALSE(rows(focused).empty());
    // The :focus rule still heads the list; only its entries among the winners are missing, since
    // a value partway through a transition is not the one the rule declares.
    EXPECT_EQ(rows(focused).front(), "ページ内 CSS 1:3 #fading:focus");
    const auto named = winners(focused);
    EXPECT_FALSE(named.contains("color"));
    EXPECT_FALSE(named.contains("padding-top"));
}

} // namespace
} // namespace quarnet::testing
