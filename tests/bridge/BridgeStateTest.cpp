// Pinned states: the selected element is shown in a state without pointer or keyboard, under
// the page's own conditions, and the report names the rules of that state.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Fixture around states.html: SetUp loads it, switches to edit mode and selects #child, and each
// test then drives the bridge through pin(). A pin is checked from three sides: the report that
// comes back, the computed styles on the page, and the elements carrying marker attributes.
// hoverDevice and pageRules are read before anything is pinned, so they are the baseline: the
// first decides which colours to expect, the second is the text the stylesheet must return to.
class BridgeStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(page.load(server.url("/pages/states.html")));
        page.call("window.__quarnet.pick(true, false)");
        ASSERT_TRUE(page.select("#child"));
        // The result depends on the machine running the test. An empty answer also compares
        // unequal to true, so it counts as a device without hover.
        hoverDevice = page.callInPage("matchMedia('(hover: hover)').matches") == json(true);
        // Must be read before the first pin, because BrowseModeAndQuietResetRemoveEveryMarker
        // compares the sheet with it after its last reset.
        pageRules = sheetText();
    }

    json sheetText() {
        return page.callInPage("[...document.styleSheets[0].cssRules].map(r => r.cssText)")
            .value_or(json());
    }

    // Chooses a state and returns the report it causes. The message count is taken before the
    // call, so a report that arrives while the call is still running counts as new. Without a
    // report the result is a null json, and value() on that throws, which fails the test instead
    // of handing back a default.
    json pin(const std::string& variant) {
        const std::size_t before = page.messages().size();
        page.call("window.__quarnet.setVariant(" + BridgePage::quoted(variant) + ")");
        return page.waitForSelection(before).value_or(json());
    }

    // Returns the first match whose selector text is exactly the given one, or a null json.
    // Calling value() on that null throws, so a rule missing from the report cannot pass through
    // the default given to value().
    static json matchNamed(const json& report, const std::string& selector) {
        for (const json& match : report.value("matches", json::array())) {
            if (match.value("selector", "") == selector) {
                return match;
            }
        }
        return json();
    }

    // Lists the marked elements in document order, so an ancestor chain reads from html down to
    // the element. A failed call gives null, which differs from the empty array the tests compare
    // with when no marker may be left.
    json markers() {
        return page
            .callInPage(
                "[...document.querySelectorAll('*')].filter(e => [...e.attributes]"
                ".some(a => a.name.startsWith('data-quarnet-state-'))).map(e => e.localName)")
            .value_or(json());
    }

    // Declared before page, so the server exists first and is destroyed after the page that loads
    // from it.
    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
    bool hoverDevice = false;
    json pageRules;
};

TEST_F(BridgeStateTest, HoverIsPinnedUnderThePagesOwnConditions) {
    const json report = pin("hover");
    EXPECT_EQ(report.value("variant", ""), "hover");
    EXPECT_EQ(report.value("revealVariant", false), true);
    // Hovering an element also hovers its ancestors, so the markers run from html to the link
    // itself. A rule such as "#menu:hover > #child" depends on the marker of the nav.
    EXPECT_EQ(markers(), json::array({"html", "body", "nav", "a"}));
    // The two lines cover both outcomes of the media query: with hover the colour turns blue and
    // letter-spacing stays normal, without it the colour stays rgb(1, 1, 1) and the spacing
    // becomes 3px. Pinning must not force rules whose condition is false.
    EXPECT_EQ(page.computedStyle("#child", "color"),
              hoverDevice ? "rgb(0, 0, 255)" : "rgb(1, 1, 1)");
    EXPECT_EQ(page.computedStyle("#child", "letter-spacing"), hoverDevice ? "normal" : "3px");

    const json menuRule = matchNamed(report, "#menu:hover > #child");
    // Defaults passed to value() are the opposite of what is expected, here true against false, so
    // a field missing from the report fails the check.
    EXPECT_EQ(menuRule.value("related", true), false);
    EXPECT_EQ(menuRule.value("conditionsActive", !hoverDevice), hoverDevice);
    EXPECT_EQ(menuRule.value("context", json()), json::array({"@media (hover: hover)"}));
    // This rule holds under the opposite condition. It is reported on every device as a rule of
    // the state, and conditionsActive alone tells whether it takes effect.
    const json noneRule = matchNamed(report, "#child:hover");
    EXPECT_EQ(noneRule.value("related", true), false);
    EXPECT_EQ(noneRule.value("conditionsActive", hoverDevice), !hoverDevice);
    // Matched through another branch or a quoted ":hover": not the hover rule.
    EXPECT_EQ(matchNamed(report, ".irrelevant:hover, #child").value("related", false), true);
    EXPECT_EQ(matchNamed(report, "[title=\":hover\"]").value("related", false), true);
    // Rules for other states stay in the report and are told apart by the related flag.
    EXPECT_EQ(matchNamed(report, "#child:focus").value("related", false), true);
    EXPECT_EQ(report.value("values", json::object()).value("color", ""),
              page.computedStyle("#child", "color"));

    // Only the first report after choosing the state asks to reveal it.
    const std::size_t before = page.messages().size();
    page.call("window.__quarnet.refresh()");
    const auto again = page.waitForSelection(before);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->value("variant", ""), "hover");
    EXPECT_EQ(again->value("revealVariant", true), false);

    // Back to normal is a choice too: its rule is revealed like any state's.
    const json normal = pin("normal");
    EXPECT_EQ(normal.value("variant", ""), "normal");
    EXPECT_EQ(normal.value("revealVariant", false), true);
    EXPECT_EQ(markers(), json::array());
    EXPECT_EQ(page.computedStyle("#child", "color"), "rgb(1, 1, 1)");
    // After the reset the hover rule is still listed, but its flag has flipped from false to true.
    EXPECT_EQ(matchNamed(normal, "#menu:hover > #child").value("related", false), true);
}

// Each pin replaces the one before it, so the sequence checks both what a state switches on and
// what the previous state must give up.
TEST_F(BridgeStateTest, FocusActiveAndTheirPropagation) {
    // Keyboard focus is focus too, and a focused element is within its ancestors' focus.
    pin("focus-visible");
    EXPECT_EQ(page.computedStyle("#child", "outline-color"), "rgb(0, 128, 0)");
    EXPECT_EQ(page.computedStyle("#child", "text-decoration-color"), "rgb(0, 0, 128)");
    EXPECT_EQ(page.computedStyle("#menu", "background-color"), "rgb(0, 0, 100)");
    EXPECT_EQ(markers(), json::array({"html", "body", "nav", "a"}));
    pin("focus");
    EXPECT_EQ(page.computedStyle("#child", "text-decoration-color"), "rgb(0, 0, 128)");
    EXPECT_EQ(page.computedStyle("#menu", "background-color"), "rgb(0, 0, 100)");
    // Only the green of focus-visible is ruled out, since plain focus does not imply
    // :focus-visible. What the outline colour falls back to is left open.
    EXPECT_NE(page.computedStyle("#child", "outline-color"), "rgb(0, 128, 0)");
    const json within = pin("focus-within");
    EXPECT_EQ(page.computedStyle("#menu", "background-color"), "rgb(0, 0, 100)");
    // The rule styles #menu while #child is selected, so the report leaves it out and a null json
    // is the expected answer, even though the menu's background shows the rule at work.
    EXPECT_EQ(matchNamed(within, "#menu:focus-within"), json()) << "the ancestor's rule";
    pin("active");
    EXPECT_EQ(page.computedStyle("#child", "color"), "rgb(128, 0, 0)");
    // rgba(0, 0, 0, 0) is the initial, transparent background: the focus-within look of the
    // previous pin is gone from the ancestor.
    EXPECT_EQ(page.computedStyle("#menu", "background-color"), "rgba(0, 0, 0, 0)");
}

TEST_F(BridgeStateTest, AStateChosenWhileThePageReplacesTheElementHoldsOnceItIsBack) {
    // The page re-renders the element: for a moment it is gone, then a new one stands there.
    page.callInPage("window.kept = document.getElementById('child'); kept.remove(); 0");
    // Sent without pin(), because the test does not wait for a report while the element is out of
    // the document.
    page.call("window.__quarnet.setVariant('hover')");
    // The clone is a new node with the same id, so holding on to the old node is not enough: the
    // element has to be found again.
    page.callInPage("document.getElementById('menu').append(kept.cloneNode(true)); 0");

    const std::size_t before = page.messages().size();
    page.call("window.__quarnet.refresh()");
    const json report = page.waitForSelection(before).value_or(json());
    EXPECT_EQ(report.value("variant", ""), "hover");
    // The reveal flag must not be used up while the element was missing; the first report that can
    // show the state still carries it.
    EXPECT_EQ(report.value("revealVariant", false), true);
    EXPECT_EQ(page.computedStyle("#child", "color"),
              hoverDevice ? "rgb(0, 0, 255)" : "rgb(1, 1, 1)");
    EXPECT_EQ(page.computedStyle("#child", "letter-spacing"), hoverDevice ? "normal" : "3px");
}

TEST_F(BridgeStateTest, PseudoElementsReportTheirOwnStyleAndRules) {
    const json before = pin("before");
    EXPECT_EQ(before.value("variant", ""), "before");
    EXPECT_EQ(before.value("values", json::object()).value("content", ""), "\"前\"");
    EXPECT_EQ(before.value("values", json::object()).value("color", ""), "rgb(9, 9, 9)");
    // With a pseudo-element pinned, its own rule is the direct one, while the rules of the element
    // and of the other pseudo-element count as related.
    EXPECT_EQ(matchNamed(before, "#child::before").value("related", true), false);
    EXPECT_EQ(matchNamed(before, "#child").value("related", false), true);
    EXPECT_EQ(matchNamed(before, "#child::after").value("related", false), true);
    // A pseudo-element is part of the page without any interaction, so no element has to be marked
    // for it.
    EXPECT_EQ(markers(), json::array());

    // Live CSS reaches the pseudo-element.
    page.call("window.__quarnet.apply('#child::before { content: \"新\" }', true)");
    ASSERT_TRUE(page.select("#child"));
    // The pseudo-element is passed separately because the element's own computed style does not
    // show the content set on ::before.
    EXPECT_EQ(page.computedStyle("#child", "content", "::before"), "\"新\"");

    const json after = pin("after");
    // The override names only ::before, so ::after still shows the page's own text.
    EXPECT_EQ(after.value("values", json::object()).value("content", ""), "\"後\"");
    EXPECT_EQ(matchNamed(after, "#child::after").value("related", true), false);
}

TEST_F(BridgeStateTest, OverrideRulesArePinnedTooAndSurviveEdits) {
    pin("hover");
    // One rule depends on the hover media query and one does not, so the uppercase check holds on
    // every machine and the weight check only where hovering exists.
    const std::string css = "@media (hover: hover) { #child:hover { font-weight: 900 } }\n"
                            "#child:hover { text-transform: uppercase }";
    // The state is already pinned when this text arrives, so the new rules have to be fitted to it
    // on the way in.
    page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", true)");
    EXPECT_EQ(page.computedStyle("#child", "text-transform"), "uppercase");
    if (hoverDevice) {
        EXPECT_EQ(page.computedStyle("#child", "font-weight"), "900");
    }
    // The same text switched off takes only the override away. The pin stays, which the page's own
    // hover colour below shows.
    page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", false)");
    EXPECT_EQ(page.computedStyle("#child", "text-transform"), "none");
    EXPECT_EQ(page.computedStyle("#child", "color"),
              hoverDevice ? "rgb(0, 0, 255)" : "rgb(1, 1, 1)");
}

TEST_F(BridgeStateTest, BrowseModeAndQuietResetRemoveEveryMarker) {
    pin("hover");
    page.call("window.__quarnet.pick(false, false)");
    EXPECT_EQ(markers(), json::array());
    EXPECT_EQ(page.computedStyle("#child", "color"), "rgb(1, 1, 1)");
    const std::size_t before = page.messages().size();
    page.call("window.__quarnet.refresh()");
    const auto report = page.waitForSelection(before);
    ASSERT_TRUE(report);
    // Leaving edit mode drops the chosen state itself, not just its markers; otherwise this
    // refresh would report hover again.
    EXPECT_EQ(report->value("variant", ""), "normal");

    page.call("window.__quarnet.pick(true, false)");
    pin("active");
    // Counted after the pin has been answered, so the report for "active" is not part of the
    // difference checked below.
    const std::size_t quiet = page.messages().size();
    page.call("window.__quarnet.setVariant('normal', false)");
    EXPECT_EQ(markers(), json::array());
    EXPECT_EQ(page.computedStyle("#child", "color"), "rgb(1, 1, 1)");
    // No report for the quiet reset: the next one is the next selection's.
    ASSERT_TRUE(page.select("#menu"));
    // Exactly one message may follow the count, the selection of #menu. A report from the reset
    // would make it quiet + 2.
    EXPECT_EQ(page.messages().size(), quiet + 1);
    // The page's stylesheet is as it was: every pinned rule has its own selector again.
    EXPECT_EQ(sheetText(), pageRules);
}

// Pages of their own: a style block and a body, served and loaded in edit mode.
class BridgeStatePageTest : public ::testing::Test {
protected:
    // Registers the generated page with the server first, then loads it through the other
    // overload.
    void open(const std::string& path, const std::string& styles, const std::string& body) {
        server.setBody(path, "text/html; charset=utf-8",
                       "<!DOCTYPE html><html><head><meta charset=utf-8><style>" + styles +
                           "</style></head><body>" + body + "</body></html>");
        open(path);
    }
    // A failed ASSERT returns only from this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test when the page does not load.
    void open(const std::string& path) {
        ASSERT_TRUE(page.load(server.url(path)));
        page.call("window.__quarnet.pick(true, false)");
    }

    // Works like pin() of BridgeStateTest, but also records a failure naming the state when no
    // report arrives.
    json pin(const std::string& variant) {
        const std::size_t before = page.messages().size();
        page.call("window.__quarnet.setVariant(" + BridgePage::quoted(variant) + ")");
        const auto report = page.waitForSelection(before);
        EXPECT_TRUE(report) << variant;
        return report.value_or(json());
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

TEST_F(BridgeStatePageTest, APinnedStateStylesWhatItStylesOnThePage) {
    ASSERT_NO_FATAL_FAILURE(
        open("/reach/page.html",
             ".sub { display: none } #menu:hover .sub { display: block }"
             " .tip { color: rgb(1, 1, 1) } #menu:hover + .tip { color: rgb(0, 0, 255) }"
             " .other:hover .sub { color: rgb(200, 0, 0) }",
             "<nav id=menu>menu<ul class=sub><li>item</li></ul></nav>"
             "<p class=tip>tip</p><div class=other><ul class=sub id=far></ul></div>"));
    ASSERT_TRUE(page.select("#menu"));
    pin("hover");
    EXPECT_EQ(page.computedStyle("#menu .sub", "display"), "block") << "a submenu opens";
    EXPECT_EQ(page.computedStyle(".tip", "color"), "rgb(0, 0, 255)") << "a sibling follows";
    // The .other:hover rule is a hover rule too, but its element is neither selected nor an
    // ancestor of the selection. Pinning must follow the marked elements and not switch on every
    // hover rule of the sheet.
    EXPECT_NE(page.computedStyle("#far", "color"), "rgb(200, 0, 0)") << "nothing else hovers";
}

TEST_F(BridgeStatePageTest, RulesForNotBeingInTheStateStopWhileItIsPinned) {
    ASSERT_NO_FATAL_FAILURE(
        open("/not/page.html",
             "a:hover { color: rgb(0, 0, 255) } a:not(:hover) { color: rgb(9, 9, 9) }"
             " a:not(:focus) { outline-color: rgb(7, 7, 7) }",
             "<a id=x href=#>x</a> <a id=y href=#>y</a>"));
    const std::string rules = "[...document.styleSheets[0].cssRules].map(r => r.cssText)";
    // Baseline for the comparison at the end, so it has to be read before the first pin.
    const json pageRules = page.callInPage(rules).value_or(json());
    ASSERT_TRUE(page.select("#x"));

    const json hovered = pin("hover");
    // Both colour rules have the same specificity and the :not(:hover) one comes later, so if it
    // still matched the pinned link it would win with rgb(9, 9, 9).
    EXPECT_EQ(page.computedStyle("#x", "color"), "rgb(0, 0, 255)");
    EXPECT_EQ(page.computedStyle("#y", "color"), "rgb(9, 9, 9)") << "others are not hovered";
    // The report names the page's own selectors, as its text does.
    bool named = false;
    // Selectors in the sheet are rewritten while a state is pinned, so the report has to map them
    // back to the page's spelling.
    for (const json& match : hovered.value("matches", json::array())) {
        named = named || match.value("selector", "") == "a:not(:hover)";
    }
    EXPECT_TRUE(named) << hovered.dump();
    pin("focus");
    // Pinning focus releases hover, so #x falls under a:not(:hover) again, while a:not(:focus)
    // stops for #x and keeps applying to #y.
    EXPECT_EQ(page.computedStyle("#x", "color"), "rgb(9, 9, 9)");
    EXPECT_NE(page.computedStyle("#x", "outline-color"), "rgb(7, 7, 7)");
    EXPECT_EQ(page.computedStyle("#y", "outline-color"), "rgb(7, 7, 7)");

    pin("normal");
    EXPECT_EQ(page.callInPage(rules), pageRules) << "the page's selectors are its own again";
}

TEST_F(BridgeStatePageTest, StateRulesWrittenWithNestingArePinnedToo) {
    ASSERT_NO_FATAL_FAILURE(open("/pages/nested-states.html"));
    // The cssText of a rule includes the rules nested in it, so this one string shows a rewrite at
    // any depth.
    const std::string rulesText = "document.styleSheets[0].cssRules[0].cssText";
    const json before = page.callInPage(rulesText).value_or(json());

    ASSERT_TRUE(page.select("#card"));
    pin("hover");
    EXPECT_EQ(page.computedStyle("#card", "color"), "rgb(0, 0, 200)") << "& inside the rule";
    pin("active");
    EXPECT_EQ(page.computedStyle("#card", "background-color"), "rgb(0, 90, 0)")
        << "& inside @media inside the rule";
    // The hover colour has gone, so moving to another state also undoes the rewrite of nested
    // rules.
    EXPECT_EQ(page.computedStyle("#card", "color"), "rgb(1, 1, 1)");

    ASSERT_TRUE(page.select("#label"));
    pin("focus");
    EXPECT_EQ(page.computedStyle("#label", "letter-spacing"), "2px") << "relative nested rule";

    pin("normal");
    EXPECT_EQ(page.computedStyle("#label", "letter-spacing"), "normal");
    EXPECT_EQ(page.callInPage(rulesText), before) << "every rewrite is undone";
}

} // namespace
} // namespace quarnet::testing
