// Local pages served through the application's scheme: a page reads and fetches its own
// stylesheets and module scripts and renders with them, and nothing outside its folder
// reaches it.

#include "tests/bridge/PlainWebView.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace quarnet::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The first test compares this text byte for byte with what fetch() returns, checks its two
// selectors in order, and looks for the body colour as pixel 0x0080ff, so a change here needs the
// same change there.
constexpr const char* styleText = "body { background: rgb(0, 128, 255); margin: 0; }\n"
                                  "#probe { color: rgb(0, 0, 255); }\n";
// A name that needs encoding, to see WebKit's form of the URL map back to the file.
constexpr const char* pageName = "ページ 1.html";
// Red with !important beats the blue #probe rule whatever the order of the links, so a leak
// through either one changes the computed colour.
constexpr const char* secretText = "#probe { color: rgb(255, 0, 0) !important; }\n";

// Every test gets a new folder pair: site, which is granted to the page, and its sibling outside,
// which holds the file that must stay out of reach. A fatal failure in SetUp skips the test body,
// but TearDown still runs.
class LocalSchemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        GUniquePtr<GError> error;
        GUniquePtr<char> made(g_dir_make_tmp("quarnet-scheme-XXXXXX", outPointer(error)));
        ASSERT_TRUE(made) << error->message;
        // With the links in the temporary path resolved, leak.css is the one symbolic link below
        // base, and a refusal cannot come from the temporary folder itself being reached through a
        // link.
        base = fs::canonical(made.get());
        site = base / "site";
        fs::create_directories(site / "css");
        fs::create_directories(base / "outside");
        write(site / "css" / "style.css", styleText);
        write(base / "outside" / "secret.css", secretText);
        // The mark is set only when both modules ran, since app.js takes its value from lib.js:
        // "ran" in the dataset proves that a module's own import was served too.
        write(site / "app.js",
              "import { mark } from './lib.js'; document.documentElement.dataset.module = mark;");
        write(site / "lib.js", "export const mark = 'ran';");
        // A relative target counts from the link's folder, so this leads from site to
        // base/outside/secret.css.
        fs::create_symlink("../outside/secret.css", site / "leak.css");
        // Links to a file outside through a symbolic link and through a file: URL.
        const std::string head = "<meta charset=\"utf-8\">"
                                 "<link rel=\"stylesheet\" href=\"css/style.css\">"
                                 "<link rel=\"stylesheet\" href=\"leak.css\">"
                                 "<link rel=\"stylesheet\" href=\"" +
                                 secretFileURL() +
                                 "\">"
                                 "<script type=\"module\" src=\"app.js\"></script>";
        write(site / pageName, "<!doctype html><html><head>" + head +
                                   "</head><body><p id=\"probe\">ローカル</p></body></html>");
        const auto url = localPageURL(site / pageName, site);
        ASSERT_TRUE(url);
        pageURL = *url;
        origin = grantFolder(site);
    }

    // Removes leak.css as a link, without following it, and both folders with it.
    void TearDown() override { fs::remove_all(base); }

    static void write(const fs::path& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the bytes are on file before
        // a page asks for them.
        std::ofstream(path, std::ios::binary) << text;
    }

    std::string secretFileURL() const {
        // g_filename_to_uri takes absolute paths only, which base is after fs::canonical.
        GUniquePtr<char> url(
            g_filename_to_uri((base / "outside" / "secret.css").c_str(), nullptr, nullptr));
        return url.get();
    }

    // Whether fetch() of url from the page succeeds.
    std::string fetchOutcome(const std::string& url) {
        // Four answers are kept apart: "fetched" for a success status, "status" for a response
        // with another one, "refused" when fetch() rejects, and "no answer" when the script fails
        // or times out. A test expecting "refused" therefore cannot pass on a timeout. The url
        // travels as an argument and needs no quoting, and a relative one resolves against the
        // page.
        const auto result = page.callAsync(bridgeWorldName(),
                                           "try { const response = await fetch(url);"
                                           " return response.ok ? 'fetched' : 'status'; }"
                                           " catch (error) { return 'refused'; }",
                                           {{"url", url}});
        return result.value && result.value->is_string() ? result.value->get<std::string>()
                                                         : "no answer";
    }

    fs::path base, site;
    std::string pageURL, origin;
    PlainWebView page;
};

// Owned jointly by the waiting function and the callback, so a snapshot that comes after the wait
// timed out still has somewhere to be written.
struct Snapshot {
    bool done = false;
    GObjectPtr<GdkTexture> texture;
};

// The colour of the pixel in the middle of what the view shows, as 0xRRGGBB.
std::optional<guint32> middlePixel(WebKitWebView* view) {
    auto snapshot = std::make_shared<Snapshot>();
    // The callback is a plain C function and can capture nothing, so a heap-allocated shared_ptr
    // goes through the data pointer and the callback takes it back.
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Owns the heap-allocated pointer again, which frees it when the callback returns.
            std::unique_ptr<std::shared_ptr<Snapshot>> target(
                static_cast<std::shared_ptr<Snapshot>*>(data));
            (*target)->texture = GObjectPtr<GdkTexture>::adopt(
                webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
            (*target)->done = true;
        },
        std::make_unique<std::shared_ptr<Snapshot>>(snapshot).release());
    // No colour comes back in two cases: the wait timed out, or WebKit finished without a texture.
    if (!runUntil([&] { return snapshot->done; }) || !snapshot->texture) {
        return std::nullopt;
    }
    GdkTexture* texture = snapshot->texture.get();
    const auto width = static_cast<std::size_t>(gdk_texture_get_width(texture));
    const auto height = static_cast<std::size_t>(gdk_texture_get_height(texture));
    // Four bytes a pixel and no padding between rows, matching the stride of width * 4 given to
    // the download.
    std::vector<guchar> pixels(width * height * 4);
    gdk_texture_download(texture, pixels.data(), width * 4);
    // In an 800 by 600 texture this is row 300, column 400, at byte (300 * 800 + 400) * 4 =
    // 961600. The bytes FF 80 00 there give 0x0080ff.
    const guchar* middle = &pixels[((height / 2) * width + width / 2) * 4];
    // GDK_MEMORY_DEFAULT: B, G, R, A in memory.
    return (guint32(middle[2]) << 16) | (guint32(middle[1]) << 8) | guint32(middle[0]);
}

TEST_F(LocalSchemeTest, PageRendersAndReadsAndFetchesItsOwnStylesheet) {
    ASSERT_TRUE(page.loadURI(pageURL)) << page.loadFailure().value_or("timeout");

    // The filter leaves out the other two linked sheets. It calls endsWith on every href, which is
    // null for an inline style element, so the page must not gain one.
    const auto rules = page.evaluate(
        bridgeWorldName(),
        "[...document.styleSheets].filter(sheet => sheet.href.endsWith('/css/style.css'))"
        ".map(sheet => [...sheet.cssRules].map(rule => rule.selectorText))");
    ASSERT_FALSE(rules.error) << *rules.error;
    EXPECT_EQ(rules.value, json::parse(R"([["body", "#probe"]])"));

    const auto fetched =
        page.callAsync(bridgeWorldName(), "return await (await fetch('css/style.css')).text();");
    ASSERT_FALSE(fetched.error) << *fetched.error;
    EXPECT_EQ(fetched.value, json(styleText));

    EXPECT_EQ(page.evaluate({}, "document.documentElement.dataset.module").value, json("ran"));
    EXPECT_EQ(page.evaluate({}, "location.origin").value, json(origin));
    // Both the space and the Japanese letters are percent-encoded here, and the URL mapped back
    // from WebKit's form must have the same spelling.
    GUniquePtr<char> fileURL(g_filename_to_uri((site / pageName).c_str(), nullptr, nullptr));
    EXPECT_EQ(fileURLForLocalPage(webkit_web_view_get_uri(page.view())),
              std::string(fileURL.get()));
    EXPECT_EQ(page.evaluate({}, "window.isSecureContext").value, json(true));
    EXPECT_EQ(page.evaluate({}, "document.getElementById('probe').textContent").value,
              json("ローカル"));
    EXPECT_EQ(page.evaluate({}, "getComputedStyle(document.body).backgroundColor").value,
              json("rgb(0, 128, 255)"));
    // The body is only as tall as its paragraph, but its background spreads over the whole canvas,
    // so the middle of the view shows it.
    EXPECT_EQ(middlePixel(page.view()), std::optional<guint32>(0x0080ff));
}

TEST_F(LocalSchemeTest, NothingOutsideTheFolderReachesThePage) {
    ASSERT_TRUE(page.loadURI(pageURL)) << page.loadFailure().value_or("timeout");
    EXPECT_EQ(page.evaluate({}, "getComputedStyle(document.getElementById('probe')).color").value,
              json("rgb(0, 0, 255)"))
        << "neither the link leading outside nor the file: stylesheet applied";

    // The control: a file of the page's own is fetched, so the refusals below are not the answer
    // to everything.
    EXPECT_EQ(fetchOutcome("css/style.css"), "fetched");
    EXPECT_EQ(fetchOutcome("leak.css"), "refused");
    // URL parsing resolves dot segments, also when spelled %2e%2e, before any request is made.
    // This and the next URL both end as /outside/secret.css under the page's own origin, where no
    // such file exists.
    EXPECT_EQ(fetchOutcome("../outside/secret.css"), "refused");
    EXPECT_EQ(fetchOutcome("%2e%2e/outside/secret.css"), "refused");
    EXPECT_EQ(fetchOutcome(secretFileURL()), "refused");
    // The path is that of a real file in the site, but the host is not the one grantFolder
    // returned for it.
    EXPECT_EQ(fetchOutcome("quarnet-local://0123456789abcdef0123456789abcdef/css/style.css"),
              "refused");
    // Another granted folder is another origin, and its files are not the page's to read.
    EXPECT_EQ(fetchOutcome(grantFolder(base / "outside") + "/secret.css"), "refused");

    EXPECT_FALSE(page.loadURI(origin + "/leak.css"));
    // loadURI is false after a timeout as well; a recorded failure shows that the load was really
    // turned down.
    EXPECT_TRUE(page.loadFailure());
    EXPECT_FALSE(page.loadURI(origin + "/css"));
}

TEST_F(LocalSchemeTest, WebPagesCannotEmbedLocalFilesButTheAppCanOpenThemFromThere) {
    ASSERT_TRUE(page.loadHTML("<!doctype html><p>web</p>", "http://example.test/"));
    // One of the two handlers has to settle the promise. If neither fires, the wait times out with
    // no value and the comparison fails.
    const auto embedded =
        page.callAsync({},
                       "return await new Promise(resolve => {"
                       " const link = document.createElement('link'); link.rel = 'stylesheet';"
                       " link.href = url; link.onload = () => resolve('loaded');"
                       " link.onerror = () => resolve('refused'); document.head.append(link); });",
                       {{"url", origin + "/css/style.css"}});
    EXPECT_EQ(embedded.value, json("refused"));

    // The same view, still showing the web page, is now sent to the local page by the application
    // instead of by a script.
    ASSERT_TRUE(page.loadURI(pageURL)) << page.loadFailure().value_or("timeout");
    EXPECT_EQ(page.evaluate({}, "location.href").value, json(pageURL));
}

} // namespace
} // namespace quarnet::testing
