// The bridge lives in a script world of its own: a page that breaks the globals and
// prototypes of its world, and carries a broken stylesheet, neither sees the bridge nor
// stops it from working.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

TEST(BridgeIsolationTest, HostilePageCannotSeeOrBreakTheBridge) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/pages/hostile.html")));

    EXPECT_EQ(page.callInPage("window.seenBridge"), json("undefined"));
    EXPECT_EQ(page.callInPage("window.seenHandler"), json("undefined"));
    // In the page's world this name answers with the page's own "forged". The apply sent through
    // page.call further down gets the bridge's true and changes the colour.
    EXPECT_EQ(page.callInPage("window.__quarnet.apply('x', true)"), json("forged"));

    const auto report = page.select("#victim", true);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->value("selector", ""), "#victim");
    EXPECT_EQ(report->value("copySelector", ""), "div.target");
    EXPECT_EQ(report->value("values", json::object()).value("background-color", ""),
              "rgb(4, 4, 4)");
    std::map<std::string, json> matches;
    for (const json& match : report->value("matches", json::array())) {
        // A later match with the same selector replaces the earlier one. The count checks come
        // before the lookups because operator[] on the map would insert an empty entry for a
        // missing selector.
        matches[match.value("selector", "")] = match;
    }
    ASSERT_TRUE(matches.count("#victim"));
    ASSERT_TRUE(matches.count("#victim:hover"));
    EXPECT_EQ(matches["#victim:hover"].value("related", false), true);
    ASSERT_TRUE(matches.count(".target"));
    EXPECT_EQ(matches[".target"].value("conditionsActive", false), true);
    EXPECT_EQ(report->value("sources", json::array()).size(), 2u);

    EXPECT_EQ(page.call("window.__quarnet.validate('#victim', 'color', 'red')"), json(true));
    // The value is valid but "colour" is not a CSS property, so the pair has to be refused.
    EXPECT_EQ(page.call("window.__quarnet.validate('#victim', 'colour', 'red')"), json(false));
    EXPECT_EQ(page.call("window.__quarnet.apply('#victim { color: rgb(5, 5, 5) }', true)"),
              json(true));
    EXPECT_EQ(page.computedStyle("#victim", "color"), "rgb(5, 5, 5)");

    const auto sources = page.call("window.__quarnet.sources()");
    ASSERT_TRUE(sources && !sources->empty());
    // The source text is awaited, hence callAsync; the key travels as a named argument instead of
    // being written into the script.
    const auto text = page.callAsync("return await window.__quarnet.source(key)",
                                     {{"key", (*sources)[0].value("key", "")}});
    ASSERT_TRUE(text);
    EXPECT_NE(text->value("text", "").find("rgb(4, 4, 4)"), std::string::npos);
}

} // namespace
} // namespace quarnet::testing
