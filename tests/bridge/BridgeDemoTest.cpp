// The built-in sample page shows what the bridge reads: a linked stylesheet with an @import
// child in a layer, an inline stylesheet, rules in @media, @supports and @layer, state rules.

#include "localization/ResourcePaths.hpp"
#include "platform/LocalPages.hpp"
#include "tests/support/BridgePage.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Each language's sample page, read as the app reads it: its folder is the shared demo folder.
class BridgeDemoTest : public ::testing::TestWithParam<const char*> {};

// Runs once per page path. One loaded page serves three selections, and the ASSERT checks stop the
// run before an empty result is dereferenced.
TEST_P(BridgeDemoTest, SamplePageOffersEveryKindOfStylesheet) {
    const auto folder = resourceDirectory() / "demo";
    const auto url = localPageURL(folder / GetParam(), folder);
    ASSERT_TRUE(url);
    BridgePage page;
    ASSERT_TRUE(page.load(*url));
    // Counts the page's resource entries whose URL lies outside the local scheme. A call that
    // yields no value differs from 0, so it fails too.
    EXPECT_EQ(page.callInPage("performance.getEntriesByType('resource').filter(e => "
                              "!e.name.startsWith('quarnet-local:')).length"),
              json(0))
        << "the sample page needs no network";

    const auto card = page.select(".card:nth-child(2)");
    ASSERT_TRUE(card);
    // The -1 default makes a missing key fail instead of passing as 0.
    EXPECT_EQ(card->value("blocked", -1), 0);
    const json sources = card->value("sources", json::array());
    // Must stop here on another size, since entries 1 and 2 are indexed next. The order matters:
    // the import sits at 1, before the inline sheet at 2.
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[1].value("imported", false), true);
    EXPECT_EQ(sources[2].value("name", ""), "ページ内 CSS 1");
    // Pools the contexts of all matches, so the hover check passes if one match has it, at
    // whatever depth.
    std::set<std::string> contexts;
    bool related = false;
    for (const json& match : card->value("matches", json::array())) {
        for (const json& entry : match.value("context", json::array())) {
            contexts.insert(entry.get<std::string>());
        }
        related = related || match.value("related", false);
    }
    EXPECT_TRUE(contexts.count("@media (hover: hover)"));
    EXPECT_TRUE(related) << "the hover rule is related in the normal state";

    const auto grid = page.select(".card-grid");
    ASSERT_TRUE(grid);
    bool supports = false;
    for (const json& match : grid->value("matches", json::array())) {
        // Compares the whole array: a rule with a second context entry around it would not count.
        supports = supports || match.value("context", json::array()) ==
                                   json::array({"@supports (display: grid)"});
    }
    EXPECT_TRUE(supports);

    const auto button = page.select(".button--primary");
    ASSERT_TRUE(button);
    bool layered = false;
    for (const json& match : button->value("matches", json::array())) {
        layered =
            layered || match.value("context", json::array()) == json::array({"@layer components"});
    }
    EXPECT_TRUE(layered);
}

// Every test of the sample page holds in every language: the pages differ in their words only.
TEST(BridgeDemoPagesTest, EveryLanguageHasTheSameElements) {
    const auto folder = resourceDirectory() / "demo";
    // One item per element, without its text: a link with class x and href # gives A#.x[#]. The
    // href is the raw attribute, so both pages must write it alike.
    const std::string skeleton =
        "Array.from(document.querySelectorAll('body *'), e => e.tagName + '#' + e.id + '.' + "
        "e.className + '[' + (e.getAttribute('href') || '') + ']').join(' ')";
    std::vector<json> skeletons;
    for (const char* page : {"Demo.html", "en/Demo.html"}) {
        const auto url = localPageURL(folder / page, folder);
        ASSERT_TRUE(url);
        BridgePage loaded;
        ASSERT_TRUE(loaded.load(*url));
        skeletons.push_back(loaded.callInPage(skeleton).value_or(json()));
    }
    // A failed call is stored as null, and two nulls would compare equal. Requiring a string first
    // rules that out.
    ASSERT_TRUE(skeletons.front().is_string());
    EXPECT_EQ(skeletons.front(), skeletons.back());
}

INSTANTIATE_TEST_SUITE_P(SamplePages, BridgeDemoTest, ::testing::Values("Demo.html", "en/Demo.html"),
                         [](const ::testing::TestParamInfo<const char*>& page) {
                             // Test names can't hold the slash or dot of a path. A third page
                             // would also be named English, and duplicate names are rejected, so
                             // extend this along with the list.
                             return std::string(page.param) == "Demo.html" ? "Japanese" : "English";
                         });

} // namespace
} // namespace quarnet::testing
