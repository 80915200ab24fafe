/*
 * Checks two readings: a stylesheet key split into its document, kind, address and block number,
 * and an address turned into a file path within its site. Each has its own table, where nullopt
 * marks input that has to be refused.
 */
#include "changes/model/SheetKey.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

struct KeyCase {
    const char* name;
    std::string key;
    std::optional<SheetKey> expected;
};

// GoogleTest finds PrintTo through the argument's namespace, so it has to stay beside the struct;
// a failing case is then shown by name.
void PrintTo(const KeyCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class SheetKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(SheetKeyTest, ReadsTheDocumentAndTheStylesheet) {
    EXPECT_EQ(parseSheetKey(GetParam().key), GetParam().expected);
}

// Only the last # starts the counter, so a.css#x#1 keeps a.css#x as its address. A nested import
// keeps just the address after the last >, here c.css. A kind that is not known still parses, as
// other, while a link without a counter or a key without a document does not.
INSTANTIATE_TEST_SUITE_P(
    Keys, SheetKeyTest,
    ::testing::Values(
        KeyCase{
            "Linked", "https://a.test/p.html|sheet:link:https://a.test/css/a.css#0",
            SheetKey{"https://a.test/p.html", SheetKind::linked, "https://a.test/css/a.css", ""}},
        KeyCase{"LinkedWithFragment", "https://a.test/|sheet:link:https://a.test/a.css#x#1",
                SheetKey{"https://a.test/", SheetKind::linked, "https://a.test/a.css#x", ""}},
        KeyCase{"Inline", "quarnet-local://f00/index.html|sheet:style:2",
                SheetKey{"quarnet-local://f00/index.html", SheetKind::inlineBlock, "", "2"}},
        KeyCase{"NestedImport",
                "https://a.test/|sheet:import:import:link:https://a.test/a.css#0>https://"
                "a.test/b.css#0>https://a.test/c.css#0",
                SheetKey{"https://a.test/", SheetKind::imported, "https://a.test/c.css", ""}},
        KeyCase{"Other", "https://a.test/|sheet:sheet:1",
                SheetKey{"https://a.test/", SheetKind::other, "", ""}},
        KeyCase{"LinkWithoutCounter", "https://a.test/|sheet:link:https://a.test/a.css",
                std::nullopt},
        KeyCase{"NoMarker", "https://a.test/a.css", std::nullopt},
        KeyCase{"NoDocument", "|sheet:style:1", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct PathCase {
    const char* name;
    std::string address;
    std::optional<std::string> expected;
};

void PrintTo(const PathCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class SitePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SitePathTest, StaysInsideTheSite) {
    EXPECT_EQ(sitePath(GetParam().address), GetParam().expected);
}

// Query and fragment go, and escapes are decoded with two exceptions. %2F stays, since
// x%2F..%2F..%2Fetc would otherwise gain separators and climb out of the site; %00 stays so that
// no NUL enters a file name. %2e%2e counts as a dot segment and is dropped like a plain one. An
// address ending in a slash names no file.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SitePathTest,
    ::testing::Values(
        PathCase{"Web", "https://a.test/static/css/site.css?v=3#x", "static/css/site.css"},
        PathCase{"LocalFolder", "quarnet-local://0a1b/css/site.css", "css/site.css"},
        PathCase{"DecodedJapaneseAndSpace", "https://a.test/%E3%83%86%E3%83%BC%E3%83%9E/a%20b.css",
                 "テーマ/a b.css"},
        PathCase{"EncodedSlashStaysEncoded", "https://a.test/x%2F..%2F..%2Fetc/p.css",
                 "x%2F..%2F..%2Fetc/p.css"},
        PathCase{"EncodedDotSegmentsDropped", "https://a.test/%2e%2e/p.css", "p.css"},
        PathCase{"DotSegmentsDropped", "quarnet-local://0a1b/../../p.css", "p.css"},
        PathCase{"NulStaysEncoded", "https://a.test/a%00.css", "a%00.css"},
        PathCase{"Folder", "https://a.test/css/", std::nullopt},
        PathCase{"NoPath", "https://a.test", std::nullopt},
        PathCase{"NotAURL", "site.css", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarnet
