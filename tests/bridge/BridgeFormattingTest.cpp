// Formatting a stylesheet leaves the page as it was. For every stylesheet of the test
// fixtures, put into a page of its own folder (so that its imports and relative URLs load as
// they do for the page it belongs to): the engine reads the same rules from the formatted
// text, every element has the same computed style (its ::before and ::after too), and the
// bridge reads the same rules from it as from the original.

#include "css/CSSFormatting.hpp"
#include "css/Utf16.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace quarnet::testing {
namespace {

using nlohmann::json;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// Every stylesheet of the fixtures the page can read as text, relative to the fixtures.
std::vector<std::string> fixtureStylesheets() {
    const std::filesystem::path root = fixturePath("");
    std::vector<std::string> sheets;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".css" &&
            decodeUtf8(readFile(entry.path()))) {
            sheets.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        }
    }
    std::sort(sheets.begin(), sheets.end());
    return sheets;
}

// Puts the stylesheet text into the page's <style> and waits for it, for the answers to its
// imports (a missing one included) and for two frames, by when the page is styled with it.
constexpr const char* setSheet = R"js(
    const style = document.getElementById('sheet');
    await new Promise((resolve) => {
        style.addEventListener('load', resolve, {once: true});
        style.addEventListener('error', resolve, {once: true});
        setTimeout(resolve, 5000);
        style.textContent = text;
    });
    const imports = [];
    const walk = (rules) => {
        for (const rule of rules) {
            if (rule instanceof CSSImportRule) {
                imports.push(new URL(rule.href, document.baseURI).href);
                if (rule.styleSheet) { try { walk(rule.styleSheet.cssRules); } catch (e) {} }
            }
        }
    };
    walk(style.sheet ? style.sheet.cssRules : []);
    const answered = () => imports.every((href) =>
        performance.getEntriesByName(href).some((entry) => entry.responseEnd > 0));
    for (let waited = 0; !answered() && waited < 5000; waited += 20) {
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
    for (let frame = 0; frame < 2; ++frame) {
        await new Promise((resolve) => requestAnimationFrame(resolve));
    }
    return true;
)js";

// Elements for the sheet's rules: one of each class and id its selectors name, with children
// of the usual kinds, and the usual kinds on their own.
constexpr const char* buildElements = R"js((() => {
    const classes = new Set();
    const ids = new Set();
    const name = '((?:[\\w-]|[^\\x00-\\x7f])+)';
    const walk = (rules) => {
        for (const rule of rules) {
            if (rule.selectorText) {
                for (const m of rule.selectorText.matchAll(new RegExp('\\.' + name, 'g'))) classes.add(m[1]);
                for (const m of rule.selectorText.matchAll(new RegExp('#' + name, 'g'))) ids.add(m[1]);
            }
            if (rule.cssRules) walk(rule.cssRules);
            if (rule.styleSheet) { try { walk(rule.styleSheet.cssRules); } catch (e) {} }
        }
    };
    walk(document.getElementById('sheet').sheet.cssRules);
    const root = document.getElementById('probe');
    const kinds = ['div', 'p', 'a', 'span', 'h1', 'h3', 'li', 'button', 'input', 'section'];
    const add = (parent, kind, setUp) => {
        const element = document.createElement(kind);
        setUp(element);
        if (kind === 'a') element.href = '#';
        if (kind !== 'input') element.append('Aa');
        parent.append(element);
        return element;
    };
    for (const className of [...classes].slice(0, 150)) {
        const outer = add(root, 'div', (element) => { element.className = className; });
        for (const kind of kinds) add(outer, kind, (element) => { element.className = className; });
    }
    for (const id of [...ids].slice(0, 100)) add(root, 'div', (element) => { element.id = id; });
    add(root, 'div', (element) => { element.className = [...classes].join(' '); });
    for (const kind of kinds) add(root, kind, () => {});
    return document.querySelectorAll('body *').length;
})())js";

// The computed styles of every element and the engine's reading of the sheet, in one string
// per element; animations are held at their start so that time changes nothing.
constexpr const char* snapshot = R"js((() => {
    for (const animation of document.getAnimations()) {
        animation.pause();
        animation.currentTime = 0;
    }
    const styles = [];
    for (const element of document.querySelectorAll('html, body, body *')) {
        for (const pseudo of [null, '::before', '::after']) {
            const style = getComputedStyle(element, pseudo);
            let text = '';
            for (let index = 0; index < style.length; ++index) {
                text += style[index] + ':' + style.getPropertyValue(style[index]) + ';';
            }
            styles.push(text);
        }
    }
    const rules = [];
    const walk = (list) => {
        for (const rule of list) {
            rules.push(rule.cssText);
            if (rule.styleSheet) { try { walk(rule.styleSheet.cssRules); } catch (e) {} }
        }
    };
    walk(document.getElementById('sheet').sheet.cssRules);
    return {styles, rules};
})())js";

class BridgeFormattingTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() { server = std::make_unique<TestHTTPServer>(fixturePath("")); }
    static void TearDownTestSuite() { server.reset(); }

    static inline std::unique_ptr<TestHTTPServer> server;
};

TEST_P(BridgeFormattingTest, ThePageIsTheSameAfterFormatting) {
    const std::filesystem::path sheet = GetParam();
    const std::string original = readFile(fixturePath(GetParam()));
    const std::string formatted = toUtf8(CSSFormatting::format(toUtf16(original)).text);
    if (formatted == original) {
        // Already formatted: the page gets the same text and nothing is left to compare (a
        // <style> given its own text again is not even read afresh).
        return;
    }

    // A page beside the stylesheet, so that relative URLs resolve as they do for it.
    const std::string pagePath = "/" + sheet.parent_path().generic_string() + "/format-probe.html";
    server->setBody(pagePath, "text/html; charset=utf-8",
                    "<!doctype html><html><head><meta charset=\"utf-8\"><style id=\"sheet\">"
                    "</style></head><body><div id=\"probe\"></div></body></html>");
    BridgePage page;
    ASSERT_TRUE(page.load(server->url(pagePath)));
    ASSERT_TRUE(page.callAsync(setSheet, {{"text", original}}));
    const auto elements = page.call(buildElements);
    ASSERT_TRUE(elements && elements->is_number()) << page.lastError().value_or("");
    const auto before = page.call(snapshot);
    ASSERT_TRUE(before) << page.lastError().value_or("");

    ASSERT_TRUE(page.callAsync(setSheet, {{"text", formatted}}));
    // An import the engine takes from its cache may still be on its way for a moment.
    std::optional<json> after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        after = page.call(snapshot);
        ASSERT_TRUE(after) << page.lastError().value_or("");
    } while (*after != *before && std::chrono::steady_clock::now() < deadline);
    // Rules are compared one by one: a sheet's text can be long (an embedded font).
    const json& rulesBefore = before->at("rules");
    const json& rulesAfter = after->at("rules");
    ASSERT_EQ(rulesAfter.size(), rulesBefore.size()) << "the engine reads other rules";
    for (std::size_t index = 0; index < rulesBefore.size(); ++index) {
        ASSERT_TRUE(rulesAfter[index] == rulesBefore[index])
            << "rule " << index << " reads " << rulesAfter[index].dump().substr(0, 200)
            << " instead of " << rulesBefore[index].dump().substr(0, 200);
    }
    const json& stylesBefore = before->at("styles");
    const json& stylesAfter = after->at("styles");
    ASSERT_EQ(stylesAfter.size(), stylesBefore.size());
    for (std::size_t index = 0; index < stylesBefore.size(); ++index) {
        ASSERT_EQ(stylesAfter[index], stylesBefore[index])
            << "element " << index / 3 << " of " << *elements << ", pseudo " << index % 3;
    }

    const auto rulesOf = [&](const std::string& text) {
        return page.call("window.__quarnet.textRules(" + BridgePage::quoted(text) + ")");
    };
    EXPECT_EQ(rulesOf(formatted), rulesOf(original)) << "the bridge locates other rules";
}

INSTANTIATE_TEST_SUITE_P(FixtureStylesheets, BridgeFormattingTest,
                         ::testing::ValuesIn(fixtureStylesheets()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char character : info.param) {
                                 if (std::isalnum(static_cast<unsigned char>(character))) {
                                     name += character;
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace quarnet::testing
