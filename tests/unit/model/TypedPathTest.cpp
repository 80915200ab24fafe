/*
 * Checks how a typed address becomes a local path, or nothing when it doesn't name a local file,
 * and which file names count as HTML. The path cases share one parameterized test, where an absent
 * path means the text must be refused.
 */
#include "preview/model/TypedPath.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>

namespace quarnet {
namespace {

struct TypedPathCase {
    const char* name;
    std::string typed;
    std::optional<std::string> path;
};

void PrintTo(const TypedPathCase& example, std::ostream* stream) {
    *stream << example.name;
}

class TypedLocalPathTest : public ::testing::TestWithParam<TypedPathCase> {};

// The home folder is passed in, so the result for "~/" doesn't depend on who runs the test. The
// path found is turned into an optional string to let one comparison cover both outcomes.
TEST_P(TypedLocalPathTest, NamesTheLocalFileOrNothing) {
    const auto found = typedLocalPath(GetParam().typed, "/home/hanako");
    EXPECT_EQ(found ? std::optional<std::string>(found->string()) : std::nullopt, GetParam().path);
}

// Without a leading slash, "~/" or file: scheme a text is no path, so "site/index.html" is refused
// just like "example.com/index.html". The escapes %E8%A6%8B are the UTF-8 bytes of 見.
INSTANTIATE_TEST_SUITE_P(
    AddressTexts, TypedLocalPathTest,
    ::testing::Values(
        TypedPathCase{"AbsolutePath", "/srv/site/index.html", "/srv/site/index.html"},
        TypedPathCase{"SpacesAround", "  /srv/a b.html \n", "/srv/a b.html"},
        TypedPathCase{"DotsResolved", "/srv/site/../other/x.htm", "/srv/other/x.htm"},
        TypedPathCase{"HomeFolder", "~/site/index.html", "/home/hanako/site/index.html"},
        TypedPathCase{"FileURL", "file:///srv/site/%E8%A6%8B.html", "/srv/site/見.html"},
        TypedPathCase{"FileURLInCapitals", "FILE:///srv/x.html", "/srv/x.html"},
        TypedPathCase{"FileURLOfAnotherHost", "file://elsewhere/srv/x.html", std::nullopt},
        TypedPathCase{"OtherUsersHome", "~taro/x.html", std::nullopt},
        TypedPathCase{"WebAddress", "example.com/index.html", std::nullopt},
        TypedPathCase{"RelativePath", "site/index.html", std::nullopt},
        TypedPathCase{"Empty", "", std::nullopt}),
    [](const ::testing::TestParamInfo<TypedPathCase>& info) { return info.param.name; });

// Only the last extension decides: "a.html.txt" fails, and so does "html", which has no dot.
TEST(HTMLNameTest, KnowsTheHTMLExtensionsInAnyCase) {
    for (const char* name : {"a.html", "a.HTM", "a.xhtml", "a.Html"}) {
        EXPECT_TRUE(hasHTMLName(name)) << name;
    }
    for (const char* name : {"a.css", "a", "html", "a.html.txt", "a.shtml"}) {
        EXPECT_FALSE(hasHTMLName(name)) << name;
    }
}

} // namespace
} // namespace quarnet
