// Picking: in edit mode a click selects instead of reaching the page, a right click asks for
// the element menu; in browse mode the page gets its clicks back and nothing of the bridge
// stays behind.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// A click (or another mouse event) at the middle of the element, dispatched by the page.
std::string mouseEvent(const std::string& type, const std::string& selector) {
    // The script's value is that of dispatchEvent, which is false once a listener has cancelled
    // the event; this needs cancelable to be true. The event bubbles, so listeners further up see
    // it too, and a context menu event carries button 2, the right one. The position is rounded to
    // whole pixels.
    return "(() => { const element = document.querySelector(" + BridgePage::quoted(selector) +
           "); const box = element.getBoundingClientRect();"
           " return element.dispatchEvent(new MouseEvent(" +
           BridgePage::quoted(type) +
           ", { bubbles: true, cancelable: true, composed: true, view: window, button: " +
           (type == "contextmenu" ? "2" : "0") +
           ", clientX: Math.round(box.left + box.width / 2),"
           " clientY: Math.round(box.top + box.height / 2) })); })()";
}

// Loads the page without turning picking on, so each test chooses its mode with its own call to
// pick. The server is declared first and therefore outlives the page.
class BridgePickTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.load(server.url("/pages/pick.html"))); }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

TEST_F(BridgePickTest, EditModeClickSelectsInsteadOfFollowingTheLink) {
    page.call("window.__quarnet.pick(true, false)");
    // Counted before the click, because the report may already arrive while the click's script is
    // running.
    const std::size_t before = page.messages().size();
    EXPECT_EQ(page.callInPage(mouseEvent("click", "#link")), json(false))
        << "the click's default action is cancelled";
    const auto report = page.waitForSelection(before);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#link");
    EXPECT_EQ(report->value("revealSelection", false), true);
    EXPECT_EQ(report->value("contextMenu", false), false);
    // An empty hash shows that the link was not followed, and the counter shows that the page's
    // own click listener did not run.
    EXPECT_EQ(page.callInPage("location.hash"), json(""));
    EXPECT_EQ(page.callInPage("window.pageClicks"), json(0));

    // The press is sent as well as the click, as a real mouse would do. The comparison with
    // undefined is made inside the page, so a plain boolean comes back.
    page.callInPage(mouseEvent("mousedown", "#button"));
    page.callInPage(mouseEvent("click", "#button"));
    EXPECT_EQ(page.callInPage("window.buttonClicks === undefined"), json(true));

    // The outline: one host element of the bridge, out of the pointer's way.
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(1));
    EXPECT_EQ(page.callInPage("getComputedStyle(document.querySelector('[data-quarnet-ui]'))"
                              ".pointerEvents"),
              json("none"));
    // A closed shadow root reads as null from outside, which is what an empty json stands for.
    EXPECT_EQ(page.callInPage("document.querySelector('[data-quarnet-ui]').shadowRoot"), json())
        << "closed shadow root";
    const auto overlay = page.call("window.__quarnet.inspectOverlay()");
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->value("visible", false), true);
}

TEST_F(BridgePickTest, RightClickAsksForTheElementMenu) {
    page.call("window.__quarnet.pick(true, false)");
    const std::size_t before = page.messages().size();
    page.callInPage(mouseEvent("contextmenu", "#button"));
    const auto report = page.waitForSelection(before);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#button");
    EXPECT_EQ(report->value("contextMenu", false), true);
    const auto box = page.callInPage(
        "(() => { const b = document.querySelector('#button').getBoundingClientRect();"
        " return [Math.round(b.left + b.width / 2), Math.round(b.top + b.height / 2)]; })()");
    ASSERT_TRUE(box);
    // The reported position has to be the one the event carried, so the script above rounds
    // exactly as mouseEvent does: a box at 10 with a width of 81 has its middle at 50.5, which
    // becomes 51.
    EXPECT_DOUBLE_EQ(report->value("x", -1.0), (*box)[0].get<double>());
    EXPECT_DOUBLE_EQ(report->value("y", -1.0), (*box)[1].get<double>());
    EXPECT_EQ(page.callInPage("window.pageMenus"), json(0));
}

// Turns picking on, selects, then turns it off. The bridge's element has to go at once and the
// clicks have to reach the page, yet the selection itself is kept.
TEST_F(BridgePickTest, BrowseModeGivesClicksBackAndLeavesNothingBehind) {
    page.call("window.__quarnet.pick(true, true)");
    ASSERT_TRUE(page.select("#button"));
    page.call("window.__quarnet.pick(false, true)");
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(0));
    // Taken after the selection and the change of mode, so that the final count covers just the
    // two clicks and the refresh.
    const std::size_t before = page.messages().size();
    page.callInPage(mouseEvent("click", "#button"));
    // A single click raises both counters, the button's own and the page's, so the event also
    // bubbles on undisturbed.
    EXPECT_EQ(page.callInPage("window.buttonClicks"), json(1));
    EXPECT_EQ(page.callInPage("window.pageClicks"), json(1));
    page.callInPage(mouseEvent("click", "#link"));
    EXPECT_EQ(page.callInPage("location.hash"), json("#followed"));
    // The selection stays: a refresh still reports it, and no click posted anything.
    page.call("window.__quarnet.refresh()");
    const auto report = page.waitForSelection(before);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#button");
    EXPECT_EQ(page.messages().size(), before + 1);
}

TEST_F(BridgePickTest, ClearRemovesSelectionAndOutline) {
    page.call("window.__quarnet.pick(true, false)");
    ASSERT_TRUE(page.select("#link"));
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(1));
    page.call("window.__quarnet.clear()");
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(0));
    const std::size_t before = page.messages().size();
    // With nothing selected the refresh posts nothing. If it did, the count at the end would have
    // grown by two and not by the one report of the click.
    page.call("window.__quarnet.refresh()");
    // Still picking after a clear.
    page.callInPage(mouseEvent("click", "#button"));
    const auto report = page.waitForSelection(before);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#button");
    EXPECT_EQ(page.messages().size(), before + 1);
}

} // namespace
} // namespace quarnet::testing
