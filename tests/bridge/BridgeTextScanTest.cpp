// The bridge reads stylesheet texts the way the editor's CSS model does: for the same text,
// its rules (selector, context, occurrence) are those of CSSDocument::allRules and those
// written in the fixture's expected records (NAME.rules.jsonl, which the model's unit test
// checks too), and the match records of a page find their rule in the stylesheet's text
// through the model.

#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Builds the key by which equal rules are counted. The separators keep the parts apart: selector a
// in contexts b and c gives a\0b\1c\1, while the single context bc gives a\0bc\1.
std::u16string occurrenceKey(const std::u16string& selector,
                             const std::vector<std::u16string>& context) {
    std::u16string key = CSSDocument::canonical(selector) + u'\0';
    for (const auto& entry : context) {
        key += CSSDocument::canonical(entry) + u'\1';
    }
    return key;
}

// The model's rules with the occurrence the editor resolves them by.
json modelRules(const std::string& text) {
    const CSSDocument document(toUtf16(text));
    std::map<std::u16string, int> counts;
    json rules = json::array();
    for (const CSSRule& rule : document.allRules()) {
        json context = json::array();
        for (const auto& entry : rule.context) {
            context.push_back(toUtf8(entry));
        }
        // The selector and context go out as written, and only the counting uses the canonical
        // key. A new key starts at 0, so two rules with the same key get occurrences 0 and 1.
        rules.push_back({{"selector", toUtf8(rule.selector)},
                         {"context", context},
                         {"occurrence", counts[occurrenceKey(rule.selector, rule.context)]++}});
    }
    return rules;
}

// Compares both readers on one fixture file per parameter. The server and the page are static and
// built once for the suite, since each case only hands a text to textRules and needs nothing else
// from the page.
class BridgeTextScanTest : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<TestHTTPServer>(fixturePath("bridge"));
        page = std::make_unique<BridgePage>();
        ASSERT_TRUE(page->load(server->url("/pages/blank.html")));
    }
    static void TearDownTestSuite() {
        // The page goes before the server it was loaded from.
        page.reset();
        server.reset();
    }

    static inline std::unique_ptr<TestHTTPServer> server;
    static inline std::unique_ptr<BridgePage> page;
};

TEST_P(BridgeTextScanTest, SameRulesAsTheModel) {
    const std::string text = fileText(fixturePath("bridge/scan/" + GetParam()));
    ASSERT_FALSE(text.empty());
    const auto bridge = page->call("window.__quarnet.textRules(" + BridgePage::quoted(text) + ")");
    ASSERT_TRUE(bridge) << page->lastError().value_or("");
    EXPECT_EQ(*bridge, modelRules(text));
    EXPECT_FALSE(bridge->empty());
}

// The expected records, without what the bridge does not report (ranges, lines).
json expectedRules(const std::string& path) {
    json rules = json::array();
    std::istringstream lines(fileText(path));
    for (std::string line; std::getline(lines, line);) {
        const json record = json::parse(line);
        rules.push_back({{"selector", record.at("selector")},
                         {"context", record.at("context")},
                         {"occurrence", record.at("occurrence")}});
    }
    return rules;
}

TEST_P(BridgeTextScanTest, SameRulesAsTheExpectedRecords) {
    const std::string path = fixturePath("bridge/scan/" + GetParam());
    const std::string text = fileText(path);
    // Every fixture holds rules: no records means no file beside it.
    const json expected = expectedRules(path.substr(0, path.size() - 4) + ".rules.jsonl");
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(expected.empty()) << "no expected records beside " << path;
    const auto bridge = page->call("window.__quarnet.textRules(" + BridgePage::quoted(text) + ")");
    ASSERT_TRUE(bridge) << page->lastError().value_or("");
    EXPECT_EQ(*bridge, expected);
}

INSTANTIATE_TEST_SUITE_P(BridgeScanFixtures, BridgeTextScanTest,
                         ::testing::Values("duplicate-pairs.css", "hidden-braces.css",
                                           "grouping.css", "crlf.css", "unicode.css", "broken.css",
                                           "unfinished.css", "comments.css", "nested.css",
                                           "../matches/main.css"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (const char character : info.param) {
                                 if (std::isalnum(static_cast<unsigned char>(character))) {
                                     name += character;
                                 }
                             }
                             return name;
                         });

// The bridge's reading of nested rules is the model's: resolved selector, nesting chain,
// ranges and occurrence, on the fixture and on texts that test the reading's corners.
TEST(BridgeNestedScanTest, SameNestedRulesAsTheModel) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/pages/blank.html")));
    const std::vector<std::string> texts = {
        fileText(fixturePath("bridge/scan/nested.css")),
        ".a, .b { & + & { } .c { } :is(&) > .d { } }",
        "div.x { .y& { } .z & { } } .p .q { &.r { } .s & { } }",
        ".é😀 { /* { */ & .ü { content: '}'; } --x: { y: z }; @font-face { src: x } }",
        ".m { @media (x) { @supports (y: z) { top: 0 } & .n { } } @layer l { .o { } } }",
        ".t { [title=\"&\"] { } .u\\& { } &.v, ~ .w { } }",
        ".open { & .x { color: red; }",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const CSSDocument document(toUtf16(text));
        const std::vector<CSSRule> nested = document.nestedRules();
        std::map<std::u16string, int> counts;
        json expected = json::array();
        for (const CSSRule& rule : nested) {
            json context = json::array();
            for (const auto& entry : rule.context) {
                context.push_back(toUtf8(entry));
            }
            expected.push_back(
                {{"selector", toUtf8(rule.selector)},
                 {"context", context},
                 {"occurrence", counts[occurrenceKey(rule.selector, rule.context)]++},
                 {"whole", json::array({rule.whole.location, rule.whole.length})},
                 {"body", json::array({rule.body.location, rule.body.length})}});
        }
        const auto bridge =
            page.call("window.__quarnet.nestedTextRules(" + BridgePage::quoted(text) + ")");
        ASSERT_TRUE(bridge) << page.lastError().value_or("");
        EXPECT_EQ(*bridge, expected);
    }
}

// Every rule the page reports for its linked stylesheet is found in that stylesheet's text by
// canonical selector, canonical context and occurrence, and is the rule with that selector.
TEST(BridgeTextScanAgreementTest, ReportedMatchesLocateTheirRuleInTheText) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/matches/page.html")));
    const std::string text = fileText(fixturePath("bridge/matches/main.css"));
    const CSSDocument document(toUtf16(text));
    const auto rules = document.allRules();
    int checked = 0;
    for (const std::string selector :
         {"#target", "#field", "#target > span:nth-of-type(1)", "#app", ".plain"}) {
        const auto report = page.select(selector);
        ASSERT_TRUE(report) << selector;
        for (const json& match : report->value("matches", json::array())) {
            if (match.value("source", "") != server.url("/matches/main.css")) {
                continue;
            }
            std::vector<std::u16string> context;
            for (const json& entry : match.value("context", json::array())) {
                context.push_back(toUtf16(entry.get<std::string>()));
            }
            const std::u16string wanted = toUtf16(match.value("selector", ""));
            const std::u16string key = occurrenceKey(wanted, context);
            std::vector<const CSSRule*> candidates;
            for (const CSSRule& rule : rules) {
                if (occurrenceKey(rule.selector, rule.context) == key) {
                    candidates.push_back(&rule);
                }
            }
            const int occurrence = match.value("occurrence", -1);
            ASSERT_GE(occurrence, 0);
            ASSERT_LT(occurrence, static_cast<int>(candidates.size())) << match.dump();
            EXPECT_EQ(candidates[occurrence]->selector, wanted);
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
}

} // namespace
} // namespace quarnet::testing
