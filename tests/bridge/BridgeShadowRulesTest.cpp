// The rules that style an element of a component: its own shadow root's (its <style> and
// its adopted sheets), the :host rules of a host's root, the ::slotted rules of a slot, the
// ::part rules of the tree around the root; in the cascade's order, encapsulation contexts
// included, each winner the rule whose value the engine computes; a shadow <style> copied
// and swapped in like a document's inline block.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// "SOURCE:LINE selector" with the host a rule belongs to and the notes that matter.
std::string describe(const json& match) {
    const std::string source = match.value("source", "");
    std::string text = source.substr(source.rfind('/') + 1);
    if (match.contains("line")) {
        text += ":" + std::to_string(match.value("line", 0));
    }
    text += " " + match.value("selector", "");
    if (match.contains("host")) {
        text += " @" + match.value("host", "");
    }
    if (match.value("adopted", false)) {
        text += " (adopted)";
    }
    if (!match.value("inForce", true)) {
        text += " (none in force)";
    }
    return text;
}

std::vector<std::string> rows(const json& report) {
    std::vector<std::string> described;
    for (const json& match : report.value("matches", json::array())) {
        described.push_back(describe(match));
    }
    return described;
}

std::map<std::string, std::string> winners(const json& report) {
    std::map<std::string, std::string> named;
    const json matches = report.value("matches", json::array());
    const json indexes = report.value("winners", json::object());
    for (const auto& [property, index] : indexes.items()) {
        named[property] = describe(matches.at(index.get<std::size_t>()));
    }
    return named;
}

const std::string shadowStyle = "x-card#first ▸ #shadow ページ内 CSS 1";
const std::string heading = "document.getElementById('first').shadowRoot.querySelector('h2')";

struct ShadowCase {
    const char* name;
    std::string path;
    std::string element; // a page-world expression for it
    std::vector<std::string> order;
    // property -> the rule named for it, whose value the engine computes.
    std::map<std::string, std::string> named;
};

void PrintTo(const ShadowCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class BridgeShadowRulesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(page.load(server.url("/components/page.html"))); }

    std::string engineValue(const std::string& element, const std::string& property) {
        return page
            .callInPage("getComputedStyle(" + element + ").getPropertyValue(" +
                        BridgePage::quoted(property) + ")")
            .value_or(json(""))
            .get<std::string>();
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

class BridgeShadowCascadeTest : public BridgeShadowRulesTest,
                                public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(BridgeShadowCascadeTest, ListsTheRulesOfEveryTreeThatReachesTheElementInCascadeOrder) {
    const ShadowCase& testCase = GetParam();
    const auto report = page.select(testCase.path);
    ASSERT_TRUE(report);
    EXPECT_EQ(rows(*report), testCase.order);
    const auto named = winners(*report);
    const json values = report->value("values", json::object());
    for (const auto& [property, rule] : testCase.named) {
        SCOPED_TRACE(property);
        EXPECT_EQ(named.count(property) ? named.at(property) : "none", rule);
        EXPECT_EQ(values.value(property, ""), engineValue(testCase.element, property));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Components, BridgeShadowCascadeTest,
    ::testing::Values(
        // The document's ::part rule is of the outer context: it wins over the root's own
        // rules whatever their specificity; the adopted sheet comes after the <style>.
        ShadowCase{
            "AnElementInsideTheRoot",
            "#first >>> h2",
            heading,
            {"ページ内 CSS 1:3 #first::part(title)",
             "x-card#first ▸ #shadow adoptedStyleSheets 1 h2 @#first (adopted)",
             shadowStyle + ":1 h2 @#first"},
            {{"letter-spacing", "ページ内 CSS 1:3 #first::part(title)"},
             {"color", shadowStyle + ":1 h2 @#first"},
             {"font-size", "x-card#first ▸ #shadow adoptedStyleSheets 1 h2 @#first (adopted)"}}},
        // The host's own rules come before its root's :host rules.
        ShadowCase{"AHost",
                   "#first",
                   "document.getElementById('first')",
                   {"ページ内 CSS 1:5 #first", shadowStyle + ":2 :host @#first"},
                   {{"margin-top", "ページ内 CSS 1:5 #first"},
                    {"display", shadowStyle + ":2 :host @#first"}}},
        ShadowCase{"ASlottedElement",
                   "#slotted",
                   "document.getElementById('slotted')",
                   {"ページ内 CSS 1:4 p", shadowStyle + ":3 ::slotted(p) @#first"},
                   {{"font-style", "ページ内 CSS 1:4 p"},
                    {"color", shadowStyle + ":3 ::slotted(p) @#first"}}}),
    [](const ::testing::TestParamInfo<ShadowCase>& info) { return std::string(info.param.name); });

TEST_F(BridgeShadowRulesTest, TheRootsStylesheetsAreSourcesAndItsStyleBlockIsCopiedInPlace) {
    const auto report = page.select("#first >>> h2");
    ASSERT_TRUE(report);
    json style;
    json adopted;
    for (const json& source : report->value("sources", json::array())) {
        if (source.value("host", "") == "#first") {
            (source.value("adopted", false) ? adopted : style) = source;
        }
    }
    ASSERT_TRUE(style.is_object());
    EXPECT_EQ(style.value("name", ""), shadowStyle);
    EXPECT_EQ(style.value("readable", false), true);
    const std::string key = style.value("key", "");
    EXPECT_TRUE(key.ends_with("|sheet:shadow:#first|style:1")) << key;
    ASSERT_TRUE(adopted.is_object());
    EXPECT_EQ(adopted.value("readable", true), false);

    // The block's text, as the component wrote it.
    const auto text = page.callAsync("return await window.__quarnet.source(key)", {{"key", key}});
    ASSERT_TRUE(text && text->contains("text")) << (text ? text->dump() : "");
    const std::string original = text->value("text", "");
    EXPECT_TRUE(original.starts_with("h2 { color: rgb(0, 0, 200);")) << original;
    // An adopted sheet has none: it is for reference, and says why.
    const auto none = page.callAsync("return await window.__quarnet.source(key)",
                                     {{"key", adopted.value("key", "")}});
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->contains("error"));

    // The copy takes the block's place inside the root; the changes off, the block is back.
    std::string edited = original;
    edited.replace(edited.find("rgb(0, 0, 200)"), 14, "rgb(0, 99, 0)");
    EXPECT_EQ(page.call("window.__quarnet.setVirtual(" + BridgePage::quoted(key) + ", " +
                        BridgePage::quoted(edited) + ")"),
              json(true));
    EXPECT_EQ(engineValue(heading, "color"), "rgb(0, 99, 0)");
    EXPECT_EQ(engineValue(heading, "font-size"), "30px") << "the adopted sheet still applies";
    page.call("window.__quarnet.apply('', false)");
    EXPECT_EQ(engineValue(heading, "color"), "rgb(0, 0, 200)");
    page.call("window.__quarnet.apply('', true)");
    EXPECT_EQ(engineValue(heading, "color"), "rgb(0, 99, 0)");

    // The copy's rules are listed as the copy's.
    const auto copied = page.select("#first >>> h2");
    ASSERT_TRUE(copied);
    bool listed = false;
    for (const json& match : copied->value("matches", json::array())) {
        listed =
            listed || (match.value("origin", "") == "virtual" && match.value("key", "") == key);
    }
    EXPECT_TRUE(listed);
}

TEST_F(BridgeShadowRulesTest, APinnedStateAppliesTheComponentsStateRules) {
    page.callInPage("document.getElementById('first').shadowRoot.querySelector('style')"
                    ".sheet.insertRule('h2:hover { color: rgb(9, 9, 9); }', 0)");
    ASSERT_TRUE(page.select("#first >>> h2"));
    const std::size_t before = page.messages().size();
    page.call("window.__quarnet.setVariant('hover')");
    ASSERT_TRUE(page.waitForSelection(before));
    EXPECT_EQ(engineValue(heading, "color"), "rgb(9, 9, 9)");
    page.call("window.__quarnet.setVariant('normal')");
    EXPECT_EQ(engineValue(heading, "color"), "rgb(0, 0, 200)");
    EXPECT_EQ(page.callInPage(heading + ".hasAttribute('data-quarnet-state-hover')"), json(false));
}

} // namespace
} // namespace quarnet::testing
