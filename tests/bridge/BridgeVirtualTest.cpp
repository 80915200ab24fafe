// Virtual copies swapped in for a page stylesheet: an unchanged copy leaves every computed
// style as it was, the compare switch brings the page's own stylesheets back, and copies the
// bridge cannot place honestly are refused.

#include "tests/support/BridgePage.hpp"
#include "tests/support/MainLoop.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// What the page sees of the elements whose look depends on cascade layers, imports, source
// order, media and relative URLs.
const std::vector<std::pair<std::string, std::string>> watchedStyles{
    {".normal-layer", "color"},
    {".important-layer", "color"},
    {".imported", "color"},
    {".imported", "background-image"},
    {".imported-vs-theme", "color"},
    {".later", "color"},
    {".later", "font-weight"},
    {".image", "background-image"},
    {".printonly", "color"},
    {".inline-rule", "color"},
    {".font", "font-family"},
    {".forms", "background-image"},
    {".forms", "content"},
    {".imageset", "background-image"},
    {".second", "color"}};

// Fixture that swaps a copy in for a page stylesheet and compares what the page then shows with a
// baseline. SetUp records the baseline in original, the tests get a key from keyOf() and a text
// from sourceText(), pass them to setVirtual(), and wait with stylesBecome(). Positions in
// original follow watchedStyles: tests edit entry 5 (.later color) and entry 9 (.inline-rule
// color), so inserting an entry before those shifts their meaning.
class BridgeVirtualTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The font belongs to the system and may be absent; hasFont then skips the font checks.
        // Its body has to be registered before the page loads and asks for it.
        const std::filesystem::path font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
        if (std::filesystem::exists(font)) {
            std::ifstream stream(font, std::ios::binary);
            std::ostringstream contents;
            contents << stream.rdbuf();
            server.setBody("/virtual/fonts/fixture.ttf", "font/ttf", contents.str());
            hasFont = true;
        }
        ASSERT_TRUE(page.load(server.url("/virtual/page.html")));
        // Fonts must have settled before the baseline is read.
        ASSERT_TRUE(page.waitForPage("document.fonts.status === 'loaded'"));
        original = styles();
        // These checks make sure the baseline is the fully styled page. Otherwise a copy could
        // match a page whose imports or layers never took effect.
        ASSERT_EQ(original[0], "rgb(0, 0, 255)") << "normal declaration of the later layer";
        ASSERT_EQ(original[1], "rgb(255, 0, 0)") << "important declaration of the earlier layer";
        ASSERT_EQ(original[2], "rgb(0, 128, 0)");
        ASSERT_EQ(original[3], "url(\"" + server.url("/virtual/img/dot.svg") + "\")");
        ASSERT_EQ(original[4], "rgb(0, 0, 255)");
        ASSERT_EQ(original[5], "rgb(0, 128, 0)");
        ASSERT_EQ(original[6], "300");
        ASSERT_EQ(original[7], "url(\"" + server.url("/virtual/img/dot.svg") + "\")");
        ASSERT_EQ(original.at(14), "rgb(0, 100, 0)");
    }

    // Values come back in the order of watchedStyles, so an index means the same element and
    // property in every result.
    std::vector<std::string> styles() {
        std::vector<std::string> values;
        for (const auto& [selector, property] : watchedStyles) {
            values.push_back(page.computedStyle(selector, property));
        }
        return values;
    }

    // Imports and fonts of a fresh copy load asynchronously.
    ::testing::AssertionResult stylesBecome(const std::vector<std::string>& expected) {
        // Polls for up to ten seconds, and on a timeout reads the styles once more to name each
        // one that differs.
        if (runUntil([&] { return styles() == expected; }, std::chrono::seconds(10))) {
            return ::testing::AssertionSuccess();
        }
        auto failure = ::testing::AssertionFailure();
        const auto actual = styles();
        for (std::size_t index = 0; index < expected.size(); ++index) {
            if (actual[index] != expected[index]) {
                failure << watchedStyles[index].first << " " << watchedStyles[index].second << ": "
                        << actual[index] << " instead of " << expected[index] << "\n";
            }
        }
        return failure;
    }

    // Looks the key up by the name the bridge lists. An unknown name records a failure and returns
    // an empty key, but does not stop the calling test.
    std::string keyOf(const std::string& name) {
        const auto sources = page.call("window.__quarnet.sources()");
        for (const json& source : sources.value_or(json::array())) {
            if (source.value("name", "") == name) {
                return source.value("key", "");
            }
        }
        ADD_FAILURE() << "no source named " << name;
        return {};
    }

    std::string sourceText(const std::string& key) {
        // The source is awaited in the page, and the key travels as an argument, so it needs no
        // quoting into the script.
        const auto answer =
            page.callAsync("return await window.__quarnet.source(key)", {{"key", key}});
        EXPECT_TRUE(answer && answer->contains("text")) << (answer ? answer->dump() : "none");
        return answer ? answer->value("text", "") : "";
    }

    // True only when the bridge answers with the boolean true. A failed call and any other kind of
    // answer both count as false, so tests of refused copies cannot tell the two apart.
    bool setVirtual(const std::string& key, const std::string& text) {
        const auto answer = page.call("window.__quarnet.setVirtual(" + BridgePage::quoted(key) +
                                      "," + BridgePage::quoted(text) + ")");
        return answer && answer->is_boolean() && answer->get<bool>();
    }

    // The flag is the compare switch. With an empty css text, as the tests here use it, only the
    // virtual copies are switched off or on.
    bool apply(const std::string& css, bool enabled) {
        const auto answer = page.call("window.__quarnet.apply(" + BridgePage::quoted(css) + ", " +
                                      (enabled ? "true" : "false") + ")");
        return answer && answer->is_boolean() && answer->get<bool>();
    }

    bool fontLoadedOnce() {
        // Faces of other families are ignored; those whose family contains Fixture must all have
        // loaded.
        return page.waitForPage("[...document.fonts].every(f => !f.family.includes('Fixture') || "
                                "f.status === 'loaded') && document.fonts.check('16px \"Fixture "
                                "Font\"')");
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
    std::vector<std::string> original;
    bool hasFont = false;
};

TEST_F(BridgeVirtualTest, UnchangedCopyLeavesEveryComputedStyleAsItWas) {
    const std::string key = keyOf(server.url("/virtual/css/layers.css"));
    const std::string text = sourceText(key);
    ASSERT_FALSE(text.empty());
    ASSERT_TRUE(setVirtual(key, text));
    // Once the copy's imports have arrived the original is disabled, the copy right after it.
    EXPECT_TRUE(page.waitForPage("document.styleSheets[0].disabled"));
    EXPECT_TRUE(stylesBecome(original)) << "copy in place";
    EXPECT_EQ(page.callInPage("document.styleSheets[1].ownerNode.localName"), json("style"));
    // The same attribute is what the other tests use to find and count copies.
    EXPECT_EQ(page.callInPage("document.styleSheets[1].ownerNode.hasAttribute('data-quarnet-ui')"),
              json(true));
    if (hasFont) {
        // Browsers fetch a font face only when it is needed, so the load is requested explicitly
        // before waiting for it.
        page.callInPage("document.fonts.load('16px \"Fixture Font\"')");
        EXPECT_TRUE(fontLoadedOnce());
    }
    // The copy lives in the page, whose address is /virtual/page.html. A relative ../img/dot.svg
    // resolved against that would ask for /img/dot.svg, so a request there would mean the
    // stylesheet's own address was lost.
    EXPECT_EQ(server.requestCount("/img/dot.svg"), 0) << "URLs resolve against the stylesheet";
    EXPECT_EQ(server.requestCount("/fonts/fixture.ttf"), 0);

    // The compare switch shows the page's own stylesheets, and brings the copy back.
    ASSERT_TRUE(apply("", false));
    EXPECT_EQ(page.callInPage("document.styleSheets[0].disabled"), json(false));
    EXPECT_TRUE(stylesBecome(original)) << "compare off";
    ASSERT_TRUE(apply("", true));
    EXPECT_EQ(page.callInPage("document.styleSheets[0].disabled"), json(true));
    EXPECT_TRUE(stylesBecome(original)) << "compare on again";

    // The page reads the original text, not the copy.
    EXPECT_EQ(sourceText(key), text);
}

TEST_F(BridgeVirtualTest, ACopyThatImportsLeavesThePageStyledWhileItsImportsArrive) {
    const std::string key = keyOf(server.url("/virtual/css/layers.css"));
    const std::string text = sourceText(key);
    // Without an import in the text there would be nothing to wait for and the test would prove
    // nothing.
    ASSERT_NE(text.find("@import"), std::string::npos);

    // Read in the same turn as the swap: the copy's imports cannot have arrived yet.
    json watched = json::array();
    for (const auto& [selector, property] : watchedStyles) {
        watched.push_back({selector, property});
    }
    // Swapping and reading happen in one script, so the page gets no turn in which an import could
    // arrive between them. The answer is one array: the result of setVirtual first, then one value
    // for each watched style.
    const auto during = page.call(
        "(() => { const swapped = window.__quarnet.setVirtual(" + BridgePage::quoted(key) + "," +
        BridgePage::quoted(text) + "); return [swapped].concat(" + watched.dump() +
        ".map(([s, p]) => getComputedStyle(document.querySelector(s)).getPropertyValue(p))); })()");
    ASSERT_TRUE(during && during->is_array() && !during->empty());
    EXPECT_EQ(during->at(0), json(true));
    std::vector<std::string> duringStyles;
    // Starts at 1 because entry 0 is the result of the swap.
    for (std::size_t index = 1; index < during->size(); ++index) {
        duringStyles.push_back(during->at(index).get<std::string>());
    }
    // The original has to stay in effect until the copy is complete; disabling it at once would
    // show here as missing imported styles.
    EXPECT_EQ(duringStyles, original);

    // Once they have, the copy stands alone.
    EXPECT_TRUE(page.waitForPage("document.styleSheets[0].disabled"));
    EXPECT_TRUE(stylesBecome(original));
}

TEST_F(BridgeVirtualTest, EditedCopyRestylesAndCompareOffShowsTheOriginal) {
    const std::string key = keyOf(server.url("/virtual/css/layers.css"));
    std::string text = sourceText(key);
    const std::string from = ".later { color: rgb(255, 0, 0); font-weight: 700; }";
    const auto at = text.find(from);
    // std::string::replace throws for a position past the end, so the rule must have been found
    // first.
    ASSERT_NE(at, std::string::npos);
    // The !important lets the red win over the green that .later had. Dropping font-weight: 700
    // changes nothing visible, because the computed weight was already 300, so entry 5 is the only
    // difference expected.
    text.replace(at, from.size(), ".later { color: rgb(255, 0, 0) !important; }");
    ASSERT_TRUE(setVirtual(key, text));
    auto edited = original;
    edited[5] = "rgb(255, 0, 0)";
    EXPECT_TRUE(stylesBecome(edited));
    // Updated in place: still one copy.
    EXPECT_EQ(page.callInPage("document.querySelectorAll('style[data-quarnet-ui]').length"),
              json(1));
    ASSERT_TRUE(apply("", false));
    EXPECT_TRUE(stylesBecome(original));
    ASSERT_TRUE(apply("", true));
    EXPECT_TRUE(stylesBecome(edited));
}

TEST_F(BridgeVirtualTest, InlineStylesheetCopyKeepsItsPlace) {
    // Must be spelled exactly as the bridge names the page's first inline stylesheet.
    const std::string key = keyOf("ページ内 CSS 1");
    const std::string text = sourceText(key);
    EXPECT_NE(text.find(".inline-rule { color: rgb(1, 1, 1); }"), std::string::npos);
    ASSERT_TRUE(setVirtual(key, text));
    EXPECT_TRUE(stylesBecome(original));
    // The second call replaces the text of the copy already in place. The appended rule has the
    // same selector as the existing one and comes later, so it wins and entry 9 turns to rgb(2, 2,
    // 2).
    ASSERT_TRUE(setVirtual(key, text + "\n.inline-rule { color: rgb(2, 2, 2); }"));
    auto edited = original;
    edited[9] = "rgb(2, 2, 2)";
    EXPECT_TRUE(stylesBecome(edited));
}

TEST_F(BridgeVirtualTest, ReportsDuringACopyCarryTheOriginalsKeyAndTheCopysText) {
    const std::string key = keyOf(server.url("/virtual/css/layers.css"));
    std::string text = sourceText(key);
    ASSERT_TRUE(setVirtual(key, "/* added line */\n.later { outline: 1px solid; }\n" + text));
    const auto report = page.select(".later");
    ASSERT_TRUE(report);
    std::vector<int> occurrences;
    for (const json& match : report->value("matches", json::array())) {
        if (match.value("selector", "") == ".later" && match.value("key", "") == key) {
            occurrences.push_back(match.value("occurrence", -1));
        }
    }
    std::sort(occurrences.begin(), occurrences.end());
    EXPECT_EQ(occurrences, (std::vector<int>{0, 1}));
    const auto sources = report->value("sources", json::array());
    EXPECT_EQ(std::count_if(sources.begin(), sources.end(),
                            [&](const json& s) { return s.value("key", "") == key; }),
              1);
}

TEST_F(BridgeVirtualTest, CopiesThatCannotKeepTheCascadeAreRefused) {
    // A stylesheet reached through @import has no element of its own in the page, so there is no
    // place to put a copy beside it.
    const std::string importKey = keyOf(server.url("/virtual/css/parts/imported.css"));
    EXPECT_FALSE(setVirtual(importKey, ".imported { color: red }"));
    // The next three calls use a key that fits no stylesheet, a text that is no key, and null.
    // Each must be answered with false.
    EXPECT_FALSE(setVirtual(server.url("/virtual/page.html") + "|sheet:link:nowhere#0", "a{}"));
    EXPECT_FALSE(setVirtual("not a key", "a{}"));
    EXPECT_EQ(page.call("window.__quarnet.setVirtual(null, null)"), json(false));
    // Read at once instead of polled, since a refused copy leaves nothing to wait for.
    EXPECT_EQ(styles(), original);
    // A refusal must not leave a half-made element behind.
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(0));
}

TEST_F(BridgeVirtualTest, PrintStylesheetCopyKeepsItsMedia) {
    const std::string key = keyOf(server.url("/virtual/css/print.css"));
    ASSERT_TRUE(setVirtual(key, sourceText(key)));
    // The media condition sits on the element and not in the text, so the copy has to take it
    // over. Without it the print rules would also apply on screen.
    EXPECT_EQ(page.callInPage("document.querySelector('style[data-quarnet-ui]').media"),
              json("print"));
    EXPECT_TRUE(stylesBecome(original));
}

} // namespace
} // namespace quarnet::testing
