// Components: a click inside an open shadow root selects the element under the pointer, which
// is described across the boundaries and found again by its path; a closed root keeps its
// insides and its host is selected.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// A click at the middle of the element that the page-world expression names, dispatched by
// the page as a real one would be: composed, so it leaves the shadow root.
std::string clickOn(const std::string& elementExpression) {
    return "(() => { const element = " + elementExpression +
           "; const box = element.getBoundingClientRect();"
           " return element.dispatchEvent(new MouseEvent('click', { bubbles: true,"
           " cancelable: true, composed: true, view: window,"
           " clientX: Math.round(box.left + box.width / 2),"
           " clientY: Math.round(box.top + box.height / 2) })); })()";
}

class BridgeShadowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(page.load(server.url("/components/page.html")));
        page.call("window.__quarnet.pick(true, false)");
    }

    std::optional<json> click(const std::string& elementExpression) {
        const std::size_t before = page.messages().size();
        page.callInPage(clickOn(elementExpression));
        return page.waitForSelection(before);
    }

    // What the engine computes for the element the page-world expression names.
    std::string engineValue(const std::string& elementExpression, const std::string& property) {
        return page
            .callInPage("getComputedStyle(" + elementExpression + ").getPropertyValue(" +
                        BridgePage::quoted(property) + ")")
            .value_or(json(""))
            .get<std::string>();
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

const std::string cardHeading = "document.getElementById('first').shadowRoot.querySelector('h2')";

TEST_F(BridgeShadowTest, AClickInsideAnOpenRootSelectsTheElementUnderThePointer) {
    const auto report = click(cardHeading);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#first >>> h2");
    EXPECT_EQ(report->value("breadcrumbs", ""), "html › body › x-card#first ▸ #shadow ▸ h2.title");
    EXPECT_EQ(report->value("shadow", json()),
              json({{"host", "#first"}, {"partSelector", "#first::part(title)"}}));
    EXPECT_EQ(report->value("copySelector", ""), "#first::part(title)");
    EXPECT_FALSE(report->contains("closedShadow"));

    // The element's own values, as the engine computes them, not its host's.
    const json values = report->value("values", json::object());
    EXPECT_EQ(values.value("color", ""), "rgb(0, 0, 200)");
    EXPECT_EQ(values.value("color", ""), engineValue(cardHeading, "color"));
    EXPECT_EQ(values.value("font-size", ""), "30px") << "from the adopted stylesheet";
    EXPECT_EQ(values.value("letter-spacing", ""), "3px") << "from the document's ::part rule";

    // The hierarchy marks the boundary with an entry that selects nothing.
    const json ancestors = report->value("ancestors", json::array());
    ASSERT_EQ(ancestors.size(), 5u);
    EXPECT_EQ(ancestors[2], json({{"label", "x-card#first"}, {"selector", "#first"}}));
    EXPECT_EQ(ancestors[3], json({{"label", "#shadow"}}));
    EXPECT_EQ(ancestors[4], json({{"label", "h2.title"}, {"selector", "#first >>> h2"}}));

    // Document rules do not reach into the root.
    for (const json& match : report->value("matches", json::array())) {
        EXPECT_FALSE(match.value("selector", "") == "h2" && !match.contains("host"))
            << "the document's h2 rule";
    }
}

TEST_F(BridgeShadowTest, PathsFindTheSameElementAgainAndTypedSelectorsStayInTheDocument) {
    const struct {
        std::string element;
        std::string path;
    } cases[] = {
        {cardHeading, "#first >>> h2"},
        {"document.getElementById('first').shadowRoot.querySelector('span')", "#first >>> span"},
        {"document.getElementById('panel').shadowRoot.querySelector('x-card').shadowRoot"
         ".querySelector('h2')",
         "#panel >>> div > x-card >>> h2"},
        {"document.querySelector('x-card.plain').shadowRoot.querySelector('h2')",
         "html > body > x-card:nth-of-type(2) >>> h2"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.path);
        const auto picked = click(each.element);
        ASSERT_TRUE(picked);
        EXPECT_EQ(picked->value("selector", ""), each.path);
        ASSERT_TRUE(page.select("#outside"));
        const auto again = page.select(each.path);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->value("selector", ""), each.path);
        EXPECT_EQ(again->value("values", json::object()).value("color", ""),
                  engineValue(each.element, "color"));
    }
    // Nested components: the inner part is no part of the document's tree.
    const auto inner = page.select("#panel >>> div > x-card >>> h2");
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->value("shadow", json()), json({{"host", "#panel >>> div > x-card"}}));

    const auto typed = page.select("h2", true);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->value("selector", ""), "#outside")
        << "a typed selector selects in the document";
    EXPECT_FALSE(typed->contains("shadow"));
}

TEST_F(BridgeShadowTest, ASlottedChildIsSelectedInItsOwnTree) {
    const auto report = click("document.getElementById('slotted')");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#slotted");
    EXPECT_EQ(report->value("breadcrumbs", ""), "html › body › x-card#first › p#slotted.note");
    EXPECT_FALSE(report->contains("shadow"));
    EXPECT_EQ(report->value("values", json::object()).value("color", ""), "rgb(0, 120, 0)");
}

TEST_F(BridgeShadowTest, AClosedRootKeepsItsInsidesAndItsHostIsSelected) {
    const auto report = click("window.sealedRoot.getElementById('inside')");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#sealed");
    EXPECT_EQ(report->value("closedShadow", false), true);
    EXPECT_FALSE(report->contains("shadow"));

    // Neither an element without a root nor one with an open root is taken for one.
    for (const std::string element :
         {"document.getElementById('outside')", "document.getElementById('first')"}) {
        const auto other = click(element);
        ASSERT_TRUE(other);
        EXPECT_FALSE(other->contains("closedShadow")) << element;
    }
}

TEST_F(BridgeShadowTest, ValidationAcceptsAPathIntoARoot) {
    EXPECT_EQ(page.call("window.__quarnet.validate('#first >>> h2', 'color', 'red')"), json(true));
    EXPECT_EQ(page.call("window.__quarnet.validate('#first >>> h2[', 'color', 'red')"),
              json(false));
}

} // namespace
} // namespace quarnet::testing
