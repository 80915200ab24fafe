// The engine's vocabulary for completion, asked of the sample page: its properties, the
// offered keywords each property takes (checked by the engine), and the page's custom
// properties.

#include "localization/ResourcePaths.hpp"
#include "platform/LocalPages.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/EngineVocabulary.hpp"
#include "tests/support/BridgePage.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Each test runs a script in the freshly loaded sample page, requires an answer, lets the matching
// parser turn it into C++ values and compares those. The two vocabulary tests pass candidate
// keywords along with the script, first a small hand-made set and then the application's own; the
// last test changes the page in two ways before it asks for names. The list lookup here serves the
// checks in which order and further entries do not matter.
bool contains(const std::vector<std::string>& list, const std::string& entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

class BridgeVocabularyTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test questions a page
    // that did not load.
    void SetUp() override {
        const auto folder = resourceDirectory() / "demo";
        const auto url = localPageURL(folder / "Demo.html", folder);
        ASSERT_TRUE(url);
        ASSERT_TRUE(page.load(*url));
    }

    BridgePage page;
};

TEST_F(BridgeVocabularyTest, EngineChecksEveryOfferedKeyword) {
    const auto answer =
        page.callAsync(vocabularyBody(), {{"common", R"(["flex", "grid", "flexy-grid", "bold"])"},
                                          {"own", R"({"font-family": ["serif", "flex"]})"}});
    ASSERT_TRUE(answer) << page.lastError().value_or("");
    const auto vocabulary = parseEngineVocabulary(*answer);
    ASSERT_TRUE(vocabulary);

    for (const char* property :
         {"color", "column-count", "margin", "display", "-webkit-box-flex"}) {
        EXPECT_TRUE(contains(vocabulary->properties, property)) << property;
    }
    // Comparing whole lists checks order and absence too: of the four common candidates display
    // keeps flex and grid, while flexy-grid and bold fall away. A property without an entry makes
    // at() throw, which fails the test.
    EXPECT_EQ(vocabulary->keywords.at("display"), (std::vector<std::string>{"flex", "grid"}));
    EXPECT_EQ(vocabulary->keywords.at("font-weight"), (std::vector<std::string>{"bold"}));
    // A property that takes any name is offered its own keywords, never the common ones.
    EXPECT_EQ(vocabulary->keywords.at("font-family"), (std::vector<std::string>{"serif", "flex"}));
    EXPECT_TRUE(vocabulary->colorProperties.count("color"));
    // border counts although a color is only one part of its value.
    EXPECT_TRUE(vocabulary->colorProperties.count("border"));
    EXPECT_FALSE(vocabulary->colorProperties.count("font-family"));
    EXPECT_FALSE(vocabulary->colorProperties.count("width"));
}

TEST_F(BridgeVocabularyTest, ApplicationsScriptOffersTheKeywordsOfCommonProperties) {
    const auto answer = page.callAsync(vocabularyBody(), vocabularyArguments());
    ASSERT_TRUE(answer) << page.lastError().value_or("");
    const auto vocabulary = parseEngineVocabulary(*answer);
    ASSERT_TRUE(vocabulary);
    const auto& display = vocabulary->keywords.at("display");
    for (const char* keyword : {"block", "flex", "grid", "inline-flex", "none", "contents"}) {
        EXPECT_TRUE(contains(display, keyword)) << keyword;
    }
    EXPECT_FALSE(contains(display, "bold"));
    EXPECT_TRUE(contains(vocabulary->keywords.at("justify-content"), "space-between"));
    // CSS accepts any identifier as a font family name, so a mere validity check would let block
    // through here.
    EXPECT_FALSE(contains(vocabulary->keywords.at("font-family"), "block"));
}

TEST_F(BridgeVocabularyTest, CustomPropertiesAreThePagesOwn) {
    // One property arrives as override text through the bridge, the other as an inline style set
    // directly on the body; only the second may be listed.
    ASSERT_TRUE(page.call("window.__quarnet.apply(':root { --override-only: 1px }', true)"));
    page.callInPage("document.body.style.setProperty('--inline-tint', 'red')");
    const auto answer = page.call(customPropertiesScript());
    ASSERT_TRUE(answer) << page.lastError().value_or("");
    const auto names = parseCustomPropertyNames(*answer);
    for (const char* name : {"--ink", "--accent", "--accent-soft", "--inline-tint"}) {
        EXPECT_TRUE(contains(names, name)) << name;
    }
    EXPECT_FALSE(contains(names, "--override-only")) << "the editor reads its own text";
}

} // namespace
} // namespace quarnet::testing
