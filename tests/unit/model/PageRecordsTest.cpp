#include "preview/model/PageRecords.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace quarnet {
namespace {

using nlohmann::json;

TEST(SelectionReportTest, RequiresPageAndDocumentStrings) {
    EXPECT_FALSE(parseSelectionReport(json::array()));
    EXPECT_FALSE(parseSelectionReport(json{{"page", "https://a.test/"}}));
    EXPECT_FALSE(parseSelectionReport(json{{"documentID", "d1"}}));
    EXPECT_FALSE(parseSelectionReport(json{{"page", 1}, {"documentID", "d1"}}));
    EXPECT_FALSE(parseSelectionReport(json{{"page", "https://a.test/"}, {"documentID", nullptr}}));
}

TEST(SelectionReportTest, MinimalReportTakesEveryDefault) {
    const auto report =
        parseSelectionReport(json{{"page", "https://a.test/"}, {"documentID", "d1"}});
    ASSERT_TRUE(report);
    SelectionReport expected;
    expected.page = "https://a.test/";
    expected.documentID = "d1";
    EXPECT_EQ(*report, expected);
    EXPECT_EQ(report->variant, "normal");
    EXPECT_EQ(report->blocked, 0);
    EXPECT_FALSE(report->serial);
    EXPECT_FALSE(report->breadcrumbs);
}

TEST(SelectionReportTest, WrongTypesFallBackToDefaults) {
    const json body = {{"page", "https://a.test/"},
                       {"documentID", "d1"},
                       {"serial", true},
                       {"ready", 1},
                       {"selector", 5},
                       {"variant", json::array()},
                       {"copySelector", false},
                       {"values", {{"color", "red"}, {"width", 3}}},
                       {"matches", {{{"selector", "a"}}, 7}},
                       {"breadcrumbs", json::object()},
                       {"blocked", "3"},
                       {"sources", json::object()},
                       {"ancestors", "body"},
                       {"inlineStyle", 0},
                       {"revealVariant", "yes"},
                       {"revealSelection", nullptr},
                       {"contextMenu", 1},
                       {"x", "10"},
                       {"y", true}};
    const auto report = parseSelectionReport(body);
    ASSERT_TRUE(report);
    SelectionReport expected;
    expected.page = "https://a.test/";
    expected.documentID = "d1";
    EXPECT_EQ(*report, expected);
}

TEST(SelectionReportTest, ReadsEveryField) {
    const json body = {
        {"page", "https://a.test/"},
        {"documentID", "d1"},
        {"serial", 4.0},
        {"ready", false},
        {"selector", "#hero"},
        {"variant", "hover"},
        {"copySelector", "h1.title"},
        {"values", {{"color", "rgb(0, 0, 0)"}}},
        {"matches",
         {{{"selector", ".a"},
           {"source", "https://a.test/style.css"},
           {"context", {"@media (min-width: 1px)"}},
           {"occurrence", 2},
           {"key", "https://a.test/|sheet:0"},
           {"imported", true},
           {"related", true},
           {"conditionsActive", false}}}},
        {"breadcrumbs", "html > body > h1"},
        {"blocked", 3},
        {"sources",
         {{{"key", "k"}, {"name", "n"}, {"source", "s"}, {"readable", true}, {"imported", true}}}},
        {"ancestors", {{{"label", "body"}, {"selector", "body"}}, {{"label", "h1"}}}},
        {"inlineStyle", "color: red"},
        {"revealVariant", true},
        {"revealSelection", true},
        {"contextMenu", true},
        {"x", 12.5},
        {"y", -3}};
    const auto report = parseSelectionReport(body);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->serial, 4);
    EXPECT_EQ(report->selector, "#hero");
    EXPECT_EQ(report->variant, "hover");
    EXPECT_EQ(report->copySelector, "h1.title");
    EXPECT_EQ(report->values.at("color"), "rgb(0, 0, 0)");
    ASSERT_EQ(report->matches.size(), 1u);
    EXPECT_EQ(report->matches[0], (MatchRecord{".a",
                                               "https://a.test/style.css",
                                               {"@media (min-width: 1px)"},
                                               2,
                                               "https://a.test/|sheet:0",
                                               true,
                                               true,
                                               false}));
    EXPECT_EQ(report->breadcrumbs, "html > body > h1");
    EXPECT_EQ(report->blocked, 3);
    EXPECT_EQ(report->sources, (std::vector<SourceRecord>{{"k", "n", "s", true, true}}));
    EXPECT_EQ(report->ancestors,
              (std::vector<AncestorRecord>{{"body", "body"}, {"h1", std::nullopt}}));
    EXPECT_EQ(report->inlineStyle, "color: red");
    EXPECT_TRUE(report->revealVariant && report->revealSelection && report->contextMenu);
    EXPECT_DOUBLE_EQ(report->x, 12.5);
    EXPECT_DOUBLE_EQ(report->y, -3);
}

struct IntegerCase {
    const char* name;
    json value;
    std::optional<std::int64_t> expected;
};

void PrintTo(const IntegerCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class SerialTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(SerialTest, AcceptsIntegralNumbersOnly) {
    const json body = {{"page", "p"}, {"documentID", "d"}, {"serial", GetParam().value}};
    EXPECT_EQ(parseSelectionReport(body)->serial, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    SerialNumbers, SerialTest,
    testing::Values(IntegerCase{"Integer", 7, 7}, IntegerCase{"IntegralDouble", 7.0, 7},
                    IntegerCase{"Negative", -2, -2}, IntegerCase{"Fraction", 7.5, std::nullopt},
                    IntegerCase{"Boolean", true, std::nullopt},
                    IntegerCase{"String", "7", std::nullopt},
                    IntegerCase{"TooLarge", 1e19, std::nullopt},
                    IntegerCase{"UnsignedTooLarge", 18446744073709551615ull, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MatchRecordTest, MissingAndMistypedKeysTakeDefaults) {
    const auto record = parseMatchRecord(json{{"selector", 1},
                                              {"context", {"@media print", 3}},
                                              {"occurrence", "1"},
                                              {"imported", "true"},
                                              {"conditionsActive", 0},
                                              {"origin", 2},
                                              {"line", 1.5},
                                              {"inForce", "no"},
                                              {"inspectable", nullptr}});
    EXPECT_EQ(record, MatchRecord{});
}

TEST(MatchRecordTest, OriginLineAndWhatIsInForce) {
    const struct {
        const char* origin;
        MatchOrigin expected;
    } origins[] = {{"page", MatchOrigin::page},
                   {"override", MatchOrigin::override},
                   {"virtual", MatchOrigin::virtualCopy},
                   {"inline", MatchOrigin::styleAttribute},
                   {"future", MatchOrigin::page}};
    for (const auto& each : origins) {
        EXPECT_EQ(parseMatchRecord(json{{"origin", each.origin}}).origin, each.expected)
            << each.origin;
    }
    const auto record =
        parseMatchRecord(json{{"line", 12}, {"inForce", false}, {"inspectable", false}});
    EXPECT_EQ(record.line, 12);
    EXPECT_FALSE(record.inForce);
    EXPECT_FALSE(record.inspectable);
}

TEST(SelectionReportTest, WinnersNameMatchesByIndex) {
    json body = {{"page", "p"},
                 {"documentID", "d"},
                 {"matches", {{{"selector", ".a"}}, {{"selector", ".b"}}}},
                 {"winners", {{"color", 1}, {"font-size", 0.0}}}};
    EXPECT_EQ(parseSelectionReport(body)->winners,
              (std::map<std::string, std::size_t>{{"color", 1}, {"font-size", 0}}));
    // One index that names no match, or is no index, makes the whole map unusable.
    for (const json& winners : {json{{"color", 1}, {"width", 2}}, json{{"color", -1}},
                                json{{"color", "1"}}, json::array({1})}) {
        body["winners"] = winners;
        EXPECT_TRUE(parseSelectionReport(body)->winners.empty()) << winners.dump();
    }
}

TEST(SourceRecordsTest, AnswerMustBeAListOfObjects) {
    EXPECT_FALSE(parseSourceRecords(json()));
    EXPECT_FALSE(parseSourceRecords(json::object()));
    EXPECT_FALSE(parseSourceRecords(json{{{"key", "a"}}, "b"}));
    EXPECT_EQ(parseSourceRecords(json::array()), std::vector<SourceRecord>{});

    const auto records =
        parseSourceRecords(json{{{"key", "a"}, {"readable", "yes"}}, json::object()});
    ASSERT_TRUE(records);
    EXPECT_EQ(*records,
              (std::vector<SourceRecord>{{"a", std::nullopt, std::nullopt, false, false}, {}}));
}

TEST(SourceRecordsTest, KeysBelongToTheirDocumentWhateverItsFragment) {
    struct Case {
        const char* key;
        const char* page;
        bool belongs;
    };
    const Case cases[] = {
        {"https://a.test/p.html|sheet:link:x.css#0", "https://a.test/p.html", true},
        {"https://a.test/p.html|sheet:style:0", "https://a.test/p.html#part", true},
        {"https://a.test/p.html#old|sheet:style:0", "https://a.test/p.html#new", true},
        {"https://a.test/p.html?q=1|sheet:style:0", "https://a.test/p.html?q=1#x", true},
        {"https://a.test/p.html?q=1|sheet:style:0", "https://a.test/p.html?q=2", false},
        {"https://a.test/p.html|sheet:style:0", "https://a.test/other.html", false},
        {"https://a.test/p.html|sheet:style:0", "https://a.test/p.htm", false},
        {"https://a.test/p.html", "https://a.test/p.html", false},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(sheetKeyBelongsTo(each.key, each.page), each.belongs)
            << each.key << " on " << each.page;
    }
}

} // namespace
} // namespace quarnet
