/*
 * Tests serving local files under quarnet-local URLs, where the host part is a token derived from
 * a folder and a secret. grantFolder registers a folder and returns its origin, localPageURL turns
 * a file into a URL below that origin, and resolveLocalRequest and fileURLForLocalPage lead back
 * to the file. The fixture's links and its ungranted neighbour folder check that access is decided
 * by where a path finally leads. The secret and the grants outlive a single call, so the order of
 * calls matters in several tests.
 */
#include "platform/LocalPages.hpp"

#include "platform/GUniquePtr.hpp"
#include "platform/LocalPageSecret.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <regex>

namespace quarnet {
namespace {

namespace fs = std::filesystem;

// A granted folder "site" next to a folder "outside" that must stay out of reach, with the
// symbolic links that make the difference between a path and its target.
class LocalPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        GUniquePtr<GError> error;
        GUniquePtr<char> made(g_dir_make_tmp("quarnet-local-XXXXXX", outPointer(error)));
        ASSERT_TRUE(made) << error->message;
        // The temporary folder may itself be reached through a link. Resolving it first lets the
        // tests compare resolved results with paths built from base.
        base = fs::canonical(made.get());
        site = base / "site";
        outside = base / "outside";
        fs::create_directories(site / "css");
        fs::create_directories(site / "space dir");
        fs::create_directories(outside);
        write(site / "index.html", "<p>hi</p>");
        write(site / "css" / "main.css", "p {}");
        write(site / "space dir" / "a b#c%.css", "a {}");
        write(site / "日本.css", "b {}");
        write(outside / "secret.css", "secret {}");
        // A relative link target is read from the link's own folder, so this one leads from site
        // up to base and into outside.
        fs::create_symlink("../outside/secret.css", site / "leak.css");
        fs::create_symlink("css/main.css", site / "alias.css");
        // The way back in: outside/into-site resolves to site, which lets a request leave the
        // folder and still end inside it.
        fs::create_symlink("../site", outside / "into-site");
        fs::create_symlink("site", base / "site-link");
        // Granted last, when the whole tree exists. Requests below this origin are then expected
        // to resolve.
        origin = grantFolder(site);
    }

    void TearDown() override { fs::remove_all(base); }

    static void write(const fs::path& path, const char* text) { std::ofstream(path) << text; }

    fs::path base, site, outside;
    std::string origin;
};

TEST_F(LocalPagesTest, OriginIsAKeyedDigestOfTheResolvedFolder) {
    EXPECT_TRUE(std::regex_match(origin, std::regex("quarnet-local://[0-9a-f]{32}"))) << origin;
    // Joining an empty name adds a trailing slash, which must not change the origin.
    EXPECT_EQ(grantFolder(site / ""), origin);
    EXPECT_EQ(grantFolder(site / "css" / ".."), origin);
    EXPECT_EQ(grantFolder(base / "site-link"), origin) << "a link to the folder is the folder";
    EXPECT_NE(grantFolder(outside), origin);
    EXPECT_EQ(localOrigin(site), origin);
    // Not the unkeyed digest anyone could compute from the path.
    EXPECT_NE(origin, legacyLocalOrigin(site));
}

// Equal inputs must give equal tokens, and changing either the secret or the folder must change
// the token.
TEST(LocalPageTokenTest, DependsOnTheSecretAndStaysForTheSameOne) {
    const std::string mine(localPageSecretLength, 'a');
    const std::string theirs(localPageSecretLength, 'b');
    const std::filesystem::path folder = "/home/user/site";
    EXPECT_EQ(localPageToken(mine, folder), localPageToken(mine, folder));
    EXPECT_NE(localPageToken(mine, folder), localPageToken(theirs, folder));
    EXPECT_NE(localPageToken(mine, folder), localPageToken(mine, "/home/user/other"));
    // HMAC-SHA256, cut to the token's 32 hexadecimal digits.
    EXPECT_EQ(localPageToken(std::string(32, '\0'), "/"), "cdd0468f8971be28a58b677c1779d257");

    // The secret is shared by the whole process and stays set when this test ends. The
    // LocalPagesTest cases ask grantFolder for their origin in SetUp, so they do not depend on
    // which secret is in force.
    setLocalPageSecret(mine);
    const std::string first = grantFolder(folder);
    setLocalPageSecret(theirs);
    EXPECT_NE(grantFolder(folder), first);
    setLocalPageSecret(mine);
    EXPECT_EQ(grantFolder(folder), first) << "the same secret after a restart";
}

TEST(LocalPageTokenTest, LegacyOriginsAreTheUnkeyedDigestEarlierWorkspacesSaved) {
    // The expected origin is written out as a literal. A changed derivation fails here instead of
    // silently no longer matching saved workspaces.
    EXPECT_EQ(legacyLocalOrigin("/"), "quarnet-local://8a5edab282632443219e051e4ade2d1d");
}

struct RequestCase {
    const char* name;
    const char* path;     // appended to "<origin>/"
    const char* expected; // relative to the base folder; nullptr: refused
};

void PrintTo(const RequestCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Inheriting the fixture gives each request its own folder tree and grant, and the parameter
// interface adds the table row.
class LocalRequestResolution : public LocalPagesTest,
                               public ::testing::WithParamInterface<RequestCase> {};

TEST_P(LocalRequestResolution, ServesOnlyReadableFilesInsideTheFolder) {
    const auto& testCase = GetParam();
    // The path goes into the URL exactly as the table has it, so the rows must already hold the
    // percent-encoding they want to test.
    const auto resolved = resolveLocalRequest(origin + "/" + testCase.path);
    if (!testCase.expected) {
        // The streamed text is evaluated only when the expectation fails, which is just when
        // resolved holds a path to print.
        EXPECT_FALSE(resolved) << resolved->string();
    } else {
        ASSERT_TRUE(resolved);
        // The result is the final target, not the requested name: alias.css comes back as
        // site/css/main.css.
        EXPECT_EQ(*resolved, base / testCase.expected);
    }
}

// Escapes must be decoded before the path is judged. The EncodedSlash row becomes
// css/../../outside/secret.css, which goes into css, up two levels to base and into outside, so it
// is refused. DetourOutsideThroughLinkBackIn also leaves the folder but ends at site/index.html,
// so it is served.
const RequestCase requestCases[] = {
    {"Page", "index.html", "site/index.html"},
    {"Nested", "css/main.css", "site/css/main.css"},
    {"PercentEncodedNames", "space%20dir/a%20b%23c%25.css", "site/space dir/a b#c%.css"},
    {"Utf8Name", "%E6%97%A5%E6%9C%AC.css", "site/日本.css"},
    {"QueryAndFragmentIgnored", "css/main.css?v=2#top", "site/css/main.css"},
    {"LinkInsideToInside", "alias.css", "site/css/main.css"},
    {"DetourOutsideThroughLinkBackIn", "../outside/into-site/index.html", "site/index.html"},
    {"DotDotInsideFolder", "css/../index.html", "site/index.html"},
    {"DotDotOutside", "../outside/secret.css", nullptr},
    {"EncodedDotDotOutside", "%2e%2e/outside/secret.css", nullptr},
    {"EncodedSlash", "css%2f..%2f..%2foutside%2fsecret.css", nullptr},
    {"AbsoluteLookingPath", "/../outside/secret.css", nullptr},
    {"LinkInsidePointingOutside", "leak.css", nullptr},
    {"Directory", "css", nullptr},
    {"FolderItself", "", nullptr},
    {"Missing", "missing.css", nullptr},
    {"EncodedNul", "index.html%00.css", nullptr},
    {"BrokenEscape", "index%zz.html", nullptr},
};

INSTANTIATE_TEST_SUITE_P(RequestPaths, LocalRequestResolution, ::testing::ValuesIn(requestCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalPagesTest, RefusesOtherURLsAndFoldersNotGranted) {
    // Skips the two slashes after the scheme, leaving the 32 hexadecimal digits of the token.
    const std::string token = origin.substr(origin.find("//") + 2);
    GUniquePtr<char> upperToken(g_ascii_strup(token.c_str(), -1));
    EXPECT_TRUE(
        resolveLocalRequest("QUARNET-LOCAL://" + std::string(upperToken.get()) + "/index.html"))
        << "scheme and host compare without case";
    // The token has the right form, but no folder was granted under it.
    EXPECT_FALSE(
        resolveLocalRequest("quarnet-local://0123456789abcdef0123456789abcdef/index.html"));
    EXPECT_FALSE(resolveLocalRequest("file://" + (site / "index.html").string()));
    EXPECT_FALSE(resolveLocalRequest("https://example.com/index.html"));
    // An origin without a path names no file.
    EXPECT_FALSE(resolveLocalRequest(origin));
}

TEST_F(LocalPagesTest, PageURLsAreEncodedAndMapBackToFileURLs) {
    const auto url = localPageURL(site / "space dir" / "a b#c%.css", site);
    ASSERT_TRUE(url);
    // An unescaped # would start a fragment and an unescaped % an escape, so both must be encoded
    // along with the spaces for the next check to find the file again.
    EXPECT_EQ(*url, origin + "/space%20dir/a%20b%23c%25.css");
    EXPECT_EQ(resolveLocalRequest(*url), site / "space dir" / "a b#c%.css");

    // GLib builds the expected file URL, so the test does not repeat the encoding rules by hand.
    GUniquePtr<char> expectedFile(
        g_filename_to_uri((site / "space dir" / "a b#c%.css").c_str(), nullptr, nullptr));
    EXPECT_EQ(fileURLForLocalPage(*url), std::string(expectedFile.get()));

    const auto japanese = localPageURL(site / "日本.css", site);
    ASSERT_TRUE(japanese);
    EXPECT_EQ(*japanese, origin + "/%E6%97%A5%E6%9C%AC.css");

    GUniquePtr<char> page(g_filename_to_uri((site / "index.html").c_str(), nullptr, nullptr));
    // The fragment does not belong to the file name, so it has to reappear after the file URL.
    EXPECT_EQ(fileURLForLocalPage(origin + "/index.html#part"), std::string(page.get()) + "#part");
    // File and root are both given through the link, yet the URL carries the origin of the folder
    // the link leads to.
    EXPECT_EQ(localPageURL(base / "site-link" / "index.html", base / "site-link"),
              origin + "/index.html");
}

TEST_F(LocalPagesTest, PageURLsOnlyForFilesInsideTheRoot) {
    EXPECT_FALSE(localPageURL(outside / "secret.css", site));
    // The root itself is inside the root but is no page, so it gets no URL.
    EXPECT_FALSE(localPageURL(site, site));
    EXPECT_FALSE(localPageURL(site / "leak.css", site)) << "judged by the link's target";
    EXPECT_FALSE(localPageURL(base / "sitemap.html", site)) << "a name prefix is not a folder";
    EXPECT_EQ(localPageURL(site / "css" / ".." / "index.html", site), origin + "/index.html");

    // A refused pair grants nothing: its folder must not be served under its token.
    const fs::path unrelated = base / "unrelated";
    fs::create_directories(unrelated);
    write(unrelated / "page.html", "<p>page</p>");
    EXPECT_FALSE(localPageURL(outside / "secret.css", unrelated));
    // localOrigin gives the origin without granting the folder. The request below must therefore
    // fail although page.html exists, and the later grantFolder call shows that this was the right
    // origin to ask for.
    const std::string unrelatedOrigin = localOrigin(unrelated);
    EXPECT_FALSE(resolveLocalRequest(unrelatedOrigin + "/page.html"));
    EXPECT_EQ(grantFolder(unrelated), unrelatedOrigin) << "the token derivation the check assumes";

    EXPECT_FALSE(fileURLForLocalPage("quarnet-local://0123456789abcdef0123456789abcdef/a.html"));
    EXPECT_FALSE(fileURLForLocalPage("https://example.com/a.html"));
    // The origin is granted, but the path climbs out of it, so no file URL may be given away.
    EXPECT_FALSE(fileURLForLocalPage(origin + "/../outside/secret.css"));
}

TEST(LocalPageContentType, ByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.css", "text/css"},
        {"A.CSS", "text/css"},
        {"a.html", "text/html"},
        {"a.htm", "text/html"},
        {"a.xhtml", "application/xhtml+xml"},
        {"a.js", "text/javascript"},
        {"a.svg", "image/svg+xml"},
        {"a.woff2", "font/woff2"},
        {"a.png", "image/png"},
    };
    for (const auto& [file, type] : cases) {
        EXPECT_EQ(localPageContentType(file), type) << file;
    }
    // Without an extension, the test only requires that some type is returned, not a particular
    // one.
    EXPECT_FALSE(localPageContentType("no-extension").empty());
}

} // namespace
} // namespace quarnet
