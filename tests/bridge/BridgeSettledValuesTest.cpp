// The values a report carries while the page's own CSS transitions run: what the rules give
// the element once the transition is over, not the frame it happens to be in.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

class BridgeSettledValuesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(page.load(server.url("/pages/transition.html")));
        page.call("window.__quarnet.pick(true, false)");
        ASSERT_TRUE(page.select("#fading"));
    }

    json values(const std::string& call) {
        const std::size_t before = page.messages().size();
        page.call(call);
        return page.waitForSelection(before).value_or(json()).value("values", json::object());
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

TEST_F(BridgeSettledValuesTest, ATransitioningPropertyReadsAsItsEndValue) {
    const json focused = values("window.__quarnet.setVariant('focus')");
    EXPECT_EQ(focused.value("color", ""), "rgb(255, 0, 0)");
    EXPECT_EQ(focused.value("padding-top", ""), "40px");
    // The page itself is left to run its transition.
    EXPECT_NE(page.computedStyle("#fading", "color"), "rgb(255, 0, 0)");

    page.call("window.__quarnet.apply('#fading:focus { color: rgb(0, 128, 0) }', true)");
    EXPECT_EQ(values("window.__quarnet.refresh()").value("color", ""), "rgb(0, 128, 0)");
    EXPECT_EQ(values("window.__quarnet.setVariant('normal')").value("color", ""), "rgb(0, 0, 255)");
}

TEST_F(BridgeSettledValuesTest, APseudoElementsTransitionIsItsOwn) {
    const json before = values("window.__quarnet.setVariant('before')");
    EXPECT_EQ(before.value("color", ""), "rgb(0, 0, 0)");
    page.call("window.__quarnet.apply('#fading::before { color: rgb(0, 0, 200) }', true)");
    const json changed = values("window.__quarnet.refresh()");
    EXPECT_EQ(changed.value("color", ""), "rgb(0, 0, 200)");
    EXPECT_EQ(changed.value("padding-top", ""), "0px");
}

} // namespace
} // namespace quarnet::testing
