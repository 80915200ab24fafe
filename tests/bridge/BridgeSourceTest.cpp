// source(key): the exact text of a page stylesheet, fetched without touching the page, or a
// localized message saying why there is none; and what a copy made of that text keeps.

#include "localization/CSSLocalization.hpp"
#include "localization/ResourcePaths.hpp"
#include "platform/LocalPages.hpp"
#include "tests/support/BridgePage.hpp"
#include "tests/support/TestHTTPServer.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace quarnet::testing {
namespace {

using nlohmann::json;

// Checks what the bridge answers for the stylesheets of a page: source(key) gives an object with
// either a text or an error, and setVirtual(key, text) puts a text in the stylesheet's place.
// Tests usually load a page, look up a key by its listed name and ask for the source; the copy
// tests then hand a text back and look at computed styles. Request counts and prepared failures on
// the test server show when the bridge goes to the network. Where a test has a server, it is
// declared before the page, so the page is destroyed first.
std::string readFile(const std::filesystem::path& path) {
    // Binary mode keeps line endings as they are on disk, which matters because the result is
    // compared with the bridge's text character by character.
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// The source call has to be awaited, hence callAsync, and the key travels as a named argument
// instead of being pasted into the script. A failed call gives a null value, which equals none of
// the expected objects.
json sourceOf(BridgePage& page, const std::string& key) {
    return page.callAsync("return await window.__quarnet.source(key)", {{"key", key}})
        .value_or(json());
}

// Linked sheets are listed under their URL and inline blocks under a numbered label. The first
// source with the name wins; if there is none, the test is marked as failed and goes on with an
// empty key.
std::string keyNamed(BridgePage& page, const std::string& name) {
    for (const json& source : page.call("window.__quarnet.sources()").value_or(json::array())) {
        if (source.value("name", "") == name) {
            return source.value("key", "");
        }
    }
    ADD_FAILURE() << "no source " << name;
    return {};
}

class BridgeSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With no-store, a later fetch cannot be answered from the browser's cache and has to
        // reach the server, where the prepared 404 waits. Both settings must be in place before
        // the page loads.
        server.setHeader("/source/gone.css", "Cache-Control", "no-store");
        // The page's own request succeeds, every later fetch of the file fails.
        server.setStatus("/source/gone.css", 404, 1);
        ASSERT_TRUE(page.load(server.url("/source/page.html")));
    }

    TestHTTPServer server{fixturePath("bridge")};
    BridgePage page;
};

TEST_F(BridgeSourceTest, LinkedAndInlineTextsExactlyAsWritten) {
    // Counted after the load, so the bound below leaves the bridge at most one request of its own:
    // from 1 the count may reach 2, but not 3.
    const int pageRequests = server.requestCount("/source/crlf.css");
    const json linked = sourceOf(page, keyNamed(page, server.url("/source/crlf.css")));
    EXPECT_EQ(linked, (json{{"text", readFile(fixturePath("bridge/source/crlf.css"))}}));
    const json inlineText = sourceOf(page, keyNamed(page, "ページ内 CSS 1"));
    EXPECT_EQ(inlineText,
              (json{{"text", "\n  /* inline text as written */\n  .inline   { color : red }\n"}}));
    // Answered from the cache the page filled, without reloading anything.
    EXPECT_LE(server.requestCount("/source/crlf.css"), pageRequests + 1);
    EXPECT_EQ(server.requestCount("/source/page.html"), 1);
    // Reading the texts must leave no element with the data-quarnet-ui attribute in the page.
    EXPECT_EQ(page.callInPage("document.querySelectorAll('[data-quarnet-ui]').length"), json(0));
}

TEST_F(BridgeSourceTest, ErrorsAreTheLocalizedMessages) {
    EXPECT_EQ(sourceOf(page, server.url("/source/page.html") + "|sheet:link:nowhere#0"),
              (json{{"error", L("CSS ソースが見つかりません。ページを再選択してください。")}}));
    // A key with no recognisable form gets the same message as the well-formed key above that
    // names no sheet.
    EXPECT_EQ(sourceOf(page, "garbage"),
              (json{{"error", L("CSS ソースが見つかりません。ページを再選択してください。")}}));
    // An imported sheet is listed and has a key, yet its text is refused with a message of its
    // own.
    EXPECT_EQ(sourceOf(page, keyNamed(page, server.url("/source/child.css"))),
              (json{{"error",
                     L("@import 子ファイルは関連ルールの参照のみです。個別の仮想編集は未対応です。"
                       "親 CSS の @import 条件・layer を維持しています。")}}));
    // Only the first part of the message is localized; the HTTP status is appended as it is. This
    // request also has to come before the listing below, which depends on the failure being known.
    EXPECT_EQ(sourceOf(page, keyNamed(page, server.url("/source/gone.css"))),
              (json{{"error", L("CSS の元テキストを取得できません: ") + "HTTP 404"}}));
    // Once the text is known to be unobtainable, the source is listed as not readable.
    const auto sources = page.call("window.__quarnet.sources()");
    ASSERT_TRUE(sources);
    for (const json& source : *sources) {
        if (source.value("name", "") == server.url("/source/gone.css")) {
            EXPECT_EQ(source.value("readable", true), false);
        }
    }
}

// The page gets its stylesheet, but the bridge's own fetch of it is never answered (a no-store
// sheet from a host that stops responding). Reports wait for sheet texts, so without a deadline
// this one fetch would hold up every selection report of the document.
TEST(BridgeSourceHungTest, UnansweredTextDoesNotStopSelectionReports) {
    TestHTTPServer server(fixturePath("bridge"));
    server.setHeader("/source/gone.css", "Cache-Control", "no-store");
    // The 1 lets the page's own request through, and the bridge's fetch is the second. Like the
    // header, this has to be set before the load.
    server.setNoAnswer("/source/gone.css", 1);
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/source/page.html")));

    // Taken before the selection, so that the wait starts from the messages that follow it and not
    // from an earlier report.
    const std::size_t before = page.messages().size();
    page.call("window.__quarnet.select('p')");
    // The limit of 60 seconds is far above the 8 seconds named in the error below, so running into
    // it means the report was held up, not merely slow.
    const auto report =
        page.waitForReport([](const json& message) { return message.contains("selector"); }, before,
                           std::chrono::seconds(60));
    ASSERT_TRUE(report) << "the report still waits for the unanswered text";
    EXPECT_EQ(server.requestCount("/source/gone.css"), 2) << "the bridge's fetch was left hanging";

    // The sheet falls back to its CSSOM rules, as one whose text cannot be read.
    bool goneMatched = false;
    // One match has to carry both the selector and the source URL; the two found in separate
    // matches would not count.
    for (const json& match : report->value("matches", json::array())) {
        goneMatched = goneMatched || (match.value("selector", "") == ".gone" &&
                                      match.value("source", "") == server.url("/source/gone.css"));
    }
    EXPECT_TRUE(goneMatched) << report->dump();
    for (const json& source : report->value("sources", json::array())) {
        if (source.value("name", "") == server.url("/source/gone.css")) {
            EXPECT_EQ(source.value("readable", true), false);
        }
    }
    EXPECT_EQ(sourceOf(page, keyNamed(page, server.url("/source/gone.css"))),
              (json{{"error", L("CSS の元テキストを取得できません: ") + "no answer within 8 s"}}));

    // Later reports neither wait nor fetch again.
    EXPECT_TRUE(page.select(".gone"));
    // Still the page's request and the bridge's single fetch, although both the source call and
    // another selection came in between.
    EXPECT_EQ(server.requestCount("/source/gone.css"), 2);
}

TEST(BridgeSourceOriginTest, SecondOriginSheetIsUnavailable) {
    TestHTTPServer server(fixturePath("bridge"));
    // The second server has an origin of its own, which makes its stylesheet cross-origin for the
    // page. The page is told that origin through its query string.
    TestHTTPServer other(fixturePath("bridge"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/matches/page.html?other=" + other.origin())));
    EXPECT_EQ(
        sourceOf(page, keyNamed(page, other.url("/matches/blocked.css"))),
        (json{{"error",
               L("この stylesheet の元テキストは取得できません。追加 CSS を利用してください。")}}));
}

TEST(BridgeSourceLocalPageTest, LocalSchemePagesReadTheirOwnStylesheets) {
    const std::string root = fixturePath("bridge");
    const auto url = localPageURL(root + "/matches/page.html", root);
    ASSERT_TRUE(url);
    BridgePage page;
    ASSERT_TRUE(page.load(*url));
    const auto report = page.select("#target");
    ASSERT_TRUE(report);
    // The default of -1 makes a missing count fail instead of passing as zero.
    EXPECT_EQ(report->value("blocked", -1), 0);
    const json sources = report->value("sources", json::array());
    ASSERT_FALSE(sources.empty());
    EXPECT_EQ(sources[0].value("readable", false), true);
    // Searching backwards from position 0 can match only at the start, so this tests that the key
    // begins with the page's URL and "|sheet:".
    EXPECT_EQ(sources[0].value("key", "").rfind(*url + "|sheet:", 0), 0u);
    const json text = sourceOf(page, sources[0].value("key", ""));
    EXPECT_EQ(text, (json{{"text", readFile(root + "/matches/main.css")}}));
    bool fromMain = false;
    for (const json& match : report->value("matches", json::array())) {
        // Comparing keys ties the matched rule to the very sheet whose text was read above.
        fromMain = fromMain || (match.value("selector", "") == "#target" &&
                                match.value("key", "") == sources[0].value("key", ""));
    }
    EXPECT_TRUE(fromMain);
}

// Without the application's texts the script still runs, in Japanese.
TEST(BridgeSourceMessagesTest, DefaultMessagesWhenTheMarkerIsLeftInPlace) {
    const std::string raw = readFile(resourceDirectory() / "Bridge.js");
    // If the marker were gone from the script, the test would no longer show what happens when it
    // is left in place.
    ASSERT_NE(raw.find("/* quarnet localized messages */"), std::string::npos);
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page(raw);
    ASSERT_TRUE(page.load(server.url("/source/page.html")));
    // The expected message is written out here instead of going through L, so it does not depend
    // on the application's language.
    EXPECT_EQ(sourceOf(page, "garbage"),
              (json{{"error", "CSS ソースが見つかりません。ページを再選択してください。"}}));
    const auto sources = page.call("window.__quarnet.sources()");
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->back().value("name", ""), "ページ内 CSS 1");
}

bool setVirtual(BridgePage& page, const std::string& key, const std::string& text) {
    const auto answer = page.call("window.__quarnet.setVirtual(" + BridgePage::quoted(key) + "," +
                                  BridgePage::quoted(text) + ")");
    // The type is checked before the conversion, which would throw on anything but a boolean. A
    // missing answer counts as false too.
    return answer && answer->is_boolean() && answer->get<bool>();
}

std::string pageWith(const std::string& head, const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=utf-8>" + head + "</head><body>" + body +
           "</body></html>";
}

// Serves a page of its own at path and loads it.
void loadPageWith(TestHTTPServer& server, BridgePage& page, const std::string& path,
                  const std::string& head, const std::string& body) {
    server.setBody(path, "text/html; charset=utf-8", pageWith(head, body));
    // A fatal failure here returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_TRUE(page.load(server.url(path)));
}

// Swaps in a copy of the named stylesheet with its text unchanged; answers its key.
std::string copyUnchanged(BridgePage& page, const std::string& name) {
    const std::string key = keyNamed(page, name);
    EXPECT_TRUE(setVirtual(page, key, sourceOf(page, key).value("text", ""))) << name;
    return key;
}

TEST(BridgeSourceEncodingTest, EachStylesheetIsReadInTheEncodingThePageReadsItIn) {
    struct Case {
        const char* name;
        const char* contentType;
        std::string bytes;
        std::string text;
    };
    // Each row settles the encoding differently: by the charset in the response header, by the
    // @charset rule, and by neither, where the sheet is read as UTF-8 like its page. The bytes are
    // what the server sends, and the text is what the bridge should return as UTF-8.
    const std::vector<Case> cases{
        {"latin1.css", "text/css; charset=iso-8859-1", ".a::before { content: \"caf\xE9\"; }",
         ".a::before { content: \"caf\u00E9\"; }"},
        {"sjis.css", "text/css",
         "@charset \"Shift_JIS\";\n.a::before { content: \"\x93\xFA\x96\x7B\"; }",
         "@charset \"Shift_JIS\";\n.a::before { content: \"日本\"; }"},
        {"utf8.css", "text/css", ".a::before { content: \"日本\"; }",
         ".a::before { content: \"日本\"; }"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        TestHTTPServer server(fixturePath("bridge"));
        server.setBody("/encoding/page.html", "text/html; charset=utf-8",
                       pageWith(std::string("<link rel=stylesheet href=") + entry.name + ">",
                                "<p class=a>x</p>"));
        server.setBody(std::string("/encoding/") + entry.name, entry.contentType, entry.bytes);
        BridgePage page;
        ASSERT_TRUE(page.load(server.url("/encoding/page.html")));
        // The page's own reading is kept for comparison. Handing the text back must give the same
        // computed content, so a wrongly decoded character would show up in the last check.
        const std::string before = page.computedStyle(".a", "content", "::before");
        const std::string key = keyNamed(page, server.url(std::string("/encoding/") + entry.name));
        const json answer = sourceOf(page, key);
        EXPECT_EQ(answer.value("text", ""), entry.text) << answer.dump();
        ASSERT_TRUE(setVirtual(page, key, answer.value("text", "")));
        EXPECT_EQ(page.computedStyle(".a", "content", "::before"), before);
    }
}

TEST(BridgeSourceCopyTest, ABlockAScriptFilledIsNotOfferedAsItsText) {
    TestHTTPServer server(fixturePath("bridge"));
    // The second block has no text of its own; its one rule exists only in the sheet object.
    // Offering the empty text as its source would lose that rule as soon as a copy took its place.
    server.setBody("/filled/page.html", "text/html; charset=utf-8",
                   pageWith("<style>.b { color: rgb(0, 0, 255); }</style><style id=js></style>"
                            "<script>document.getElementById('js').sheet.insertRule("
                            "'.a { color: rgb(255, 0, 0); }');</script>",
                            "<p class=a>a</p><p class=b>b</p>"));
    BridgePage page;
    ASSERT_TRUE(page.load(server.url("/filled/page.html")));
    EXPECT_EQ(sourceOf(page, keyNamed(page, L("ページ内 CSS") + " 1")),
              (json{{"text", ".b { color: rgb(0, 0, 255); }"}}));
    EXPECT_EQ(
        sourceOf(page, keyNamed(page, L("ページ内 CSS") + " 2")),
        (json{{"error",
               L("この stylesheet の元テキストは取得できません。追加 CSS を利用してください。")}}));
    EXPECT_EQ(page.computedStyle(".a", "color"), "rgb(255, 0, 0)");
}

TEST(BridgeSourceCopyTest, ACopyKeepsItsBlockWhenThePageAddsOneBeforeIt) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_NO_FATAL_FAILURE(loadPageWith(server, page, "/blocks/page.html",
                                         "<style>.a { color: rgb(0, 0, 255); }</style>"
                                         "<style>.b { color: rgb(0, 128, 0); }</style>",
                                         "<p class=a>a</p><p class=b>b</p>"));
    // The key is taken while the .a block is the first on the page. The script below then puts a
    // .c block in front, so .a moves from index 0 to index 1, and the old key still has to lead to
    // it.
    const std::string key = copyUnchanged(page, L("ページ内 CSS") + " 1");

    page.callInPage("const added = document.createElement('style'); added.textContent = '.c {}';"
                    "document.head.prepend(added); 0");
    ASSERT_TRUE(setVirtual(page, key, ".a { color: rgb(255, 0, 0); }"));
    EXPECT_EQ(page.computedStyle(".a", "color"), "rgb(255, 0, 0)");
    EXPECT_EQ(page.computedStyle(".b", "color"), "rgb(0, 128, 0)");
    // Index 0 is now the added block. A copy that found its original by position would switch off
    // this one instead.
    EXPECT_EQ(page.callInPage("document.styleSheets[0].disabled"), json(false)) << "the new block";
}

TEST(BridgeSourceCopyTest, AStylesheetThePageKeepsOffStaysOff) {
    TestHTTPServer server(fixturePath("bridge"));
    BridgePage page;
    ASSERT_NO_FATAL_FAILURE(
        loadPageWith(server, page, "/off/page.html",
                     "<style>.a { color: rgb(0, 0, 255); }</style>"
                     "<style id=dark>.a { color: rgb(255, 0, 0); }</style>"
                     "<script>document.getElementById('dark').sheet.disabled = true;</script>",
                     "<p class=a>a</p>"));
    // The copied block is the one the page has disabled. It comes later with the same specificity,
    // so its red would win as soon as the copy were active; blue in the three checks below shows
    // that it stays off, also when the comparison is switched.
    copyUnchanged(page, L("ページ内 CSS") + " 2");
    EXPECT_EQ(page.computedStyle(".a", "color"), "rgb(0, 0, 255)") << "copy in place";
    page.call("window.__quarnet.apply('', false)");
    EXPECT_EQ(page.computedStyle(".a", "color"), "rgb(0, 0, 255)") << "compare off";
    page.call("window.__quarnet.apply('', true)");
    EXPECT_EQ(page.computedStyle(".a", "color"), "rgb(0, 0, 255)") << "compare on";
}

TEST(BridgeSourceCopyTest, ARedirectedStylesheetsCopyResolvesItsURLsWhereItCameFrom) {
    TestHTTPServer server(fixturePath("bridge"));
    server.setStatus("/moved/old/style.css", 302);
    server.setHeader("/moved/old/style.css", "Location", "/moved/new/style.css");
    server.setBody("/moved/new/style.css", "text/css", ".a { background-image: url(dot.svg); }");
    BridgePage page;
    ASSERT_NO_FATAL_FAILURE(loadPageWith(server, page, "/moved/page.html",
                                         "<link rel=stylesheet href=old/style.css>",
                                         "<p class=a>a</p>"));
    const std::string before = page.computedStyle(".a", "background-image");
    // The relative URL resolves against the address after the redirect, giving /moved/new/dot.svg.
    // A copy resolved against the link's address would ask for /moved/old/dot.svg.
    ASSERT_EQ(before, "url(\"" + server.url("/moved/new/dot.svg") + "\")");
    // The sheet is listed under the address in the link, not under the redirect's target.
    copyUnchanged(page, server.url("/moved/old/style.css"));
    EXPECT_EQ(page.computedStyle(".a", "background-image"), before);
}

} // namespace
} // namespace quarnet::testing
