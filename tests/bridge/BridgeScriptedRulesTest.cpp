// Rules a page's script made through the CSSOM: listed among the matches like any other, and
// marked as living in no text of the page, with the CSSOM text the user's CSS can take over.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

TEST(BridgeScriptedRulesTest, RulesNoTextHoldsCarryTheirCSSOMText) {
    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/pages/scripted.html")));
    const auto report = page.select("#target");
    ASSERT_TRUE(report);

    std::vector<std::string> scripted;
    std::size_t written = 0;
    for (const json& match : report->value("matches", json::array())) {
        if (match.value("scripted", false)) {
            scripted.push_back(match.value("cssText", ""));
        } else {
            ++written;
            EXPECT_FALSE(match.contains("cssText")) << match;
        }
    }
    EXPECT_EQ(written, 2u) << "the rules of the written blocks";
    std::sort(scripted.begin(), scripted.end());
    EXPECT_EQ(scripted, (std::vector<std::string>{
                            "#target { border-top-width: 4px; }",
                            "#target { color: rgb(0, 0, 200); }",
                            "#target { letter-spacing: 1px; }",
                            "@media (min-width: 1px) {\n    #target { padding-top: 3px; }\n}",
                        }));
}

} // namespace
} // namespace quarnet::testing
