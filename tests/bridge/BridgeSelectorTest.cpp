// The selectors a report gives for an element (exact path, short copy selector, ancestors),
// and the page's validation of a selector and a declaration.

#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Checks the selectors the bridge reports for elements of one page, and its verdicts on selector,
// property and value triples. The suite starts one server and one page, and its tests run against
// that same loaded document, so what one test leaves behind is there for the next. Expected exact
// selectors are compared as text and then run in the page itself, which catches a wrong table
// entry as well as a wrong report.
class BridgeSelectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<TestHTTPServer>(fixturePath("bridge"));
        page = std::make_unique<BridgePage>();
        ASSERT_TRUE(page->load(server->url("/pages/copy.html")));
    }
    static void TearDownTestSuite() {
        // The page goes before the server it was loaded from, the reverse of the set-up. Both are
        // static, so without these resets they would live until the program exits.
        page.reset();
        server.reset();
    }

    // The report for the element the page finds with this (page-world) selector.
    static json reportFor(const std::string& pageSelector) {
        const auto report = page->select(pageSelector);
        // A fatal assertion cannot be used in a function that returns a value, so a missing report
        // is recorded here and becomes an empty object. Lookups on it then give their defaults
        // instead of throwing.
        EXPECT_TRUE(report) << pageSelector;
        return report.value_or(json::object());
    }

    // True when the selector finds one element and it is the very node that pageSelector finds
    // first. A selector that also matches a second element fails.
    static bool matchesExactly(const std::string& selector, const std::string& pageSelector) {
        const auto answer = page->callInPage(
            "(() => { const all = document.querySelectorAll(" + BridgePage::quoted(selector) +
            "); return all.length === 1 && all[0] === document.querySelector(" +
            BridgePage::quoted(pageSelector) + "); })()");
        return answer == json(true);
    }

    static inline std::unique_ptr<TestHTTPServer> server;
    static inline std::unique_ptr<BridgePage> page;
};

TEST_F(BridgeSelectorTest, ShortAndExactSelectors) {
    struct Case {
        std::string element;
        std::string exact;
        std::string copy;
    };
    // The exact path counts positions among siblings of the same tag. The copy selector is shorter
    // where a class is enough, as for span.marker, and otherwise equals the exact path, as for the
    // fourth span. The em row has the id "1 odd": its leading digit is written as \31 with a space
    // that ends the escape, and its own space as a backslash and a space.
    const std::vector<Case> cases{
        {"#copy-fixture > span:nth-child(2)", "#copy-fixture > span:nth-of-type(2)", "span.marker"},
        {"#copy-fixture > span:nth-child(3)", "#copy-fixture > span:nth-of-type(3)",
         "span.tag\\:active.日本語"},
        {"#copy-fixture > span:nth-child(4)", "#copy-fixture > span:nth-of-type(4)",
         "#copy-fixture > span:nth-of-type(4)"},
        {"#copy-fixture", "#copy-fixture", "#copy-fixture"},
        // A repeated id is not unique: the path goes up to the next unique one, or html.
        {"div.wrapper > div:nth-child(3)", "html > body > div > div:nth-of-type(3)",
         "html > body > div > div:nth-of-type(3)"},
        {"em", "#\\31 \\ odd", "#\\31 \\ odd"},
        {"section > p:nth-child(1)", "html > body > div > section > p:nth-of-type(1)",
         "html > body > div > section > p:nth-of-type(1)"},
    };
    for (const Case& entry : cases) {
        const json report = reportFor(entry.element);
        EXPECT_EQ(report.value("selector", ""), entry.exact) << entry.element;
        EXPECT_EQ(report.value("copySelector", ""), entry.copy) << entry.element;
        EXPECT_TRUE(matchesExactly(entry.exact, entry.element)) << entry.exact;
    }
    // The escaped short selector matches exactly the element it was made for.
    EXPECT_TRUE(matchesExactly("span.tag\\:active.日本語", "#copy-fixture > span:nth-child(3)"));
}

TEST_F(BridgeSelectorTest, AncestorsAndBreadcrumbs) {
    const json report = reportFor("#copy-fixture > span:nth-child(3)");
    EXPECT_EQ(report.value("breadcrumbs", ""),
              "html › body › div.wrapper › div#copy-fixture › span.tag:active.日本語");
    const json ancestors = report.value("ancestors", json::array());
    // There are as many entries as breadcrumb labels, outermost first, so index 2 is div.wrapper.
    // The size is asserted because the next lines index into the array.
    ASSERT_EQ(ancestors.size(), 5u);
    EXPECT_EQ(ancestors[2], (json{{"label", "div.wrapper"}, {"selector", "html > body > div"}}));
    EXPECT_EQ(ancestors[3], (json{{"label", "div#copy-fixture"}, {"selector", "#copy-fixture"}}));
    for (const json& ancestor : ancestors) {
        // Selecting an ancestor by its selector finds it.
        const auto selected = page->select(ancestor.value("selector", ""), true);
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->value("selector", ""), ancestor.value("selector", ""));
        // The default is false, so the field has to be present and true.
        EXPECT_EQ(selected->value("revealSelection", false), true);
    }
}

TEST_F(BridgeSelectorTest, Validation) {
    struct Case {
        std::string selector;
        std::string property;
        std::string value;
        bool valid;
    };
    // CSS allows spaces between the exclamation mark and "important", and a comment after it. A
    // priority with no value before it is refused, while an empty or blank value is accepted.
    const std::vector<Case> cases{
        {"#copy-fixture", "color", "red", true},
        {"#copy-fixture", "color", "red !important", true},
        {"#copy-fixture", "color", "red  !IMPORTANT ", true},
        {"#copy-fixture", "color", "red ! important", true},
        {"#copy-fixture", "color", "red !important /* brand */", true},
        {"#copy-fixture", "color", "!important", false},
        {"#copy-fixture", "color", "", true},
        {"#copy-fixture", "color", "  ", true},
        {"#copy-fixture", "colr", "red", false},
        {"#copy-fixture", "color", "12px", false},
        {"#copy-fixture", "unknown-future", "foo(1;2)", false},
        {"#copy-fixture::before", "content", "\"→\"", true},
        {"#copy-fixture:focus-visible", "outline", "2px solid", true},
        {"", "color", "red", false},
        {"a[", "color", "red", false},
        {"#copy-fixture", "--accent", "rebeccapurple", true},
    };
    for (const Case& entry : cases) {
        const auto answer = page->call(
            "window.__quarnet.validate(" + BridgePage::quoted(entry.selector) + "," +
            BridgePage::quoted(entry.property) + "," + BridgePage::quoted(entry.value) + ")");
        EXPECT_EQ(answer, json(entry.valid))
            << entry.selector << " " << entry.property << ": " << entry.value;
    }
    // Arguments that are not strings have to give a plain false, not an exception.
    EXPECT_EQ(page->call("window.__quarnet.validate(1, 2, 3)"), json(false));
}

} // namespace
} // namespace quarnet::testing
