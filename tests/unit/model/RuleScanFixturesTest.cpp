// The editor's reading of the stylesheets the bridge tests scan, against the expected records
// written next to each fixture (NAME.rules.jsonl beside NAME.css): selector and context as
// the model reports them, whole and body ranges in UTF-16 units, the selector's line and the
// rule's occurrence among the rules the locator counts it with. The bridge's scan is checked
// against the same files, so a fault the two readings share shows up on both sides.

#include "css/CSSDocument.hpp"
#include "css/CSSNestedRules.hpp"
#include "css/Utf16.hpp"
#include "preview/model/RuleLocator.hpp"
#include "tests/unit/css/CSSTestSupport.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using nlohmann::json;

const std::filesystem::path fixtures = std::filesystem::path(QUARNET_FIXTURES) / "bridge";

std::string readFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// Every stylesheet of the bridge fixtures that has expected records, as "folder/name".
std::vector<std::string> scannedFixtures() {
    std::vector<std::string> names;
    for (const char* folder : {"scan", "matches"}) {
        for (const auto& entry : std::filesystem::directory_iterator(fixtures / folder)) {
            const std::string file = entry.path().filename().string();
            const std::string suffix = ".rules.jsonl";
            if (file.size() > suffix.size() && file.ends_with(suffix)) {
                names.push_back(std::string(folder) + "/" +
                                file.substr(0, file.size() - suffix.size()));
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<json> expectedRecords(const std::string& name,
                                  const std::string& suffix = ".rules.jsonl") {
    std::vector<json> records;
    std::istringstream lines(readFile(fixtures / (name + suffix)));
    for (std::string line; std::getline(lines, line);) {
        records.push_back(json::parse(line));
    }
    return records;
}

json range(TextRange range) {
    return json::array({range.location, range.length});
}

class RuleScanFixturesTest : public testing::TestWithParam<std::string> {};

TEST_P(RuleScanFixturesTest, ModelFindsTheExpectedRules) {
    const std::string text = readFile(fixtures / (GetParam() + ".css"));
    ASSERT_FALSE(text.empty());
    const std::vector<json> expected = expectedRecords(GetParam());
    const CSSDocument document(toUtf16(text));
    const std::vector<CSSRule> rules = document.allRules();
    ASSERT_EQ(rules.size(), expected.size());
    for (std::size_t index = 0; index < rules.size(); ++index) {
        const CSSRule& rule = rules[index];
        json context = json::array();
        for (const auto& entry : rule.context) {
            context.push_back(toUtf8(entry));
        }
        const RuleLocator::Locator locator = RuleLocator::locate(rules, rule);
        const json found = {
            {"selector", toUtf8(rule.selector)},   {"context", context},
            {"whole", range(rule.whole)},          {"body", range(rule.body)},
            {"line", document.selectorLine(rule)}, {"occurrence", locator.occurrence}};
        EXPECT_EQ(found, expected[index]) << "rule " << index;
        // The locator written from the record finds this very rule again.
        EXPECT_EQ(RuleLocator::target(rules, locator), rule) << "rule " << index;
    }
}

// Beside a fixture with nesting, NAME.nested.jsonl holds its nested rules the same way; the
// locator counts them among allRules and the nested rules together.
TEST(NestedScanFixturesTest, ModelFindsTheExpectedNestedRules) {
    const std::string text = readFile(fixtures / "scan/nested.css");
    ASSERT_FALSE(text.empty());
    const CSSDocument document(toUtf16(text));
    const std::vector<CSSRule> all = document.allRules();
    const std::vector<CSSRule> nested = document.nestedRules();
    const std::vector<CSSRule> locatable = locatableRules(all, nested);
    std::vector<json> found;
    for (const CSSRule& rule : nested) {
        json context = json::array();
        for (const auto& entry : rule.context) {
            context.push_back(toUtf8(entry));
        }
        const RuleLocator::Locator locator = RuleLocator::locate(locatable, rule);
        found.push_back({{"selector", toUtf8(rule.selector)},
                         {"context", context},
                         {"whole", range(rule.whole)},
                         {"body", range(rule.body)},
                         {"line", document.selectorLine(rule)},
                         {"occurrence", locator.occurrence}});
        EXPECT_EQ(RuleLocator::target(locatable, locator), rule) << toUtf8(rule.selector);
    }
    EXPECT_EQ(found, expectedRecords("scan/nested", ".nested.jsonl"));
}

INSTANTIATE_TEST_SUITE_P(BridgeFixtures, RuleScanFixturesTest, testing::ValuesIn(scannedFixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // "scan/duplicate-pairs" -> "ScanDuplicatePairs"
                             std::string name;
                             bool wordStart = true;
                             for (const char character : info.param) {
                                 const auto unit = static_cast<unsigned char>(character);
                                 if (!std::isalnum(unit)) {
                                     wordStart = true;
                                 } else {
                                     name += wordStart ? static_cast<char>(std::toupper(unit))
                                                       : character;
                                     wordStart = false;
                                 }
                             }
                             return name;
                         });

} // namespace
} // namespace quarnet
