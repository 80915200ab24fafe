// The preview web view and navigation, and live CSS application, on the real controller
// against real pages.

#include "app/CSSEditorView.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/LocalPages.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/PageAddress.hpp"
#include "preview/model/LoadFailure.hpp"
#include "tabs/model/AddressText.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <filesystem>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/infobar.h>
#include <gtkmm/label.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

const std::string failurePrefix = L("読み込み失敗: %@", "");

std::string fixtureFile(const std::string& name) {
    return std::string(QUARNET_FIXTURES) + "/preview/" + name;
}

std::string fileURI(const std::filesystem::path& path) {
    GUniquePtr<char> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return uri.get();
}

class PreviewTest : public testing::PreviewFixture {
protected:
    // Puts CSS into the editor as the program does and applies it at once.
    void applyText(const std::string& css) {
        const bool wasUpdating = std::exchange(controller().updating, true);
        controller().code->setText(css);
        controller().updating = wasUpdating;
        controller().applyCSS();
    }
};

struct RefusedAddress {
    const char* name;
    const char* typed;
};

void PrintTo(const RefusedAddress& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RefusedAddressTest : public PreviewTest,
                           public ::testing::WithParamInterface<RefusedAddress> {};

TEST_P(RefusedAddressTest, IsRefusedAndNothingLoads) {
    launch();
    settle();
    const std::string shown = pageURL();
    const auto navigation = controller().activeTab->navigation;

    controller().previewViews.address->set_text(GetParam().typed);
    controller().navigate();

    EXPECT_EQ(status(),
              L("有効な http / https URL を入力してください（認証情報は入力できません）"));
    EXPECT_EQ(controller().activeTab->navigation, navigation);
    EXPECT_FALSE(webkit_web_view_is_loading(controller().web));
    EXPECT_EQ(pageURL(), shown);
}

INSTANTIATE_TEST_SUITE_P(Addresses, RefusedAddressTest,
                         ::testing::Values(RefusedAddress{"Script", "javascript:alert(1)"},
                                           RefusedAddress{"Ftp", "ftp://example.com/file.txt"},
                                           RefusedAddress{"Credentials",
                                                          "https://user:secret@example.com/"},
                                           RefusedAddress{"InnerSpace", "https://exa mple.com/"},
                                           RefusedAddress{"Blank", "  \n "}),
                         [](const auto& info) { return std::string(info.param.name); });

// A page typed as a path or a file: URL opens as the HTML… button opens it; a path that is no
// page is refused in the preview window itself, and the address stays for the user to mend.
TEST_F(PreviewTest, TheAddressFieldOpensALocalPageByItsPathOrFileURL) {
    launch();
    settle();
    const std::filesystem::path folder = std::filesystem::path(QUARNET_FIXTURES) / "preview";
    const std::string fileAddress = "file://" + (folder / "other.html").string();
    for (const std::string& typed : {(folder / "page.html").string(), fileAddress}) {
        SCOPED_TRACE(typed);
        controller().previewViews.address->set_text("  " + typed + " ");
        controller().navigate();
        const std::string expected =
            typed == fileAddress ? fileAddress : "file://" + (folder / "page.html").string();
        ASSERT_TRUE(runUntil([&] {
            return controller().activeTab->finished && controller().activeTab->state.location &&
                   controller().activeTab->state.location->url == expected;
        }));
        EXPECT_FALSE(controller().previewViews.pageNotice->get_visible());
    }

    const std::string pageShown = pageURL();
    const std::vector<std::pair<std::string, std::string>> refused{
        {(folder / "missing.html").string(),
         L("ファイルが見つかりません: %@", (folder / "missing.html").string())},
        {(folder / "style.css").string(),
         L("HTML ファイル (.html / .htm / .xhtml) ではありません: %@",
           (folder / "style.css").string())},
        {"ftp://example.com/",
         L("有効な http / https URL を入力してください（認証情報は入力できません）")},
    };
    for (const auto& [typed, message] : refused) {
        SCOPED_TRACE(typed);
        controller().previewViews.address->set_text(typed);
        controller().navigate();
        EXPECT_TRUE(controller().previewViews.pageNotice->get_visible());
        EXPECT_EQ(controller().previewViews.pageNoticeText->get_text().raw(), message);
        EXPECT_EQ(controller().previewViews.address->get_text().raw(), typed);
        EXPECT_EQ(pageURL(), pageShown);
    }
}

TEST_F(PreviewTest, ABareHostIsRequestedOverHttps) {
    launch();
    settle();
    controller().previewViews.address->set_text("  quarnet-preview.invalid  ");
    controller().navigate();
    EXPECT_EQ(pageURL(), "https://quarnet-preview.invalid/");
}

// A server that takes connections and never answers: a load from it stays under way.
class SilentServer {
public:
    SilentServer() : service(GObjectPtr<GSocketService>::adopt(g_socket_service_new())) {
        GUniquePtr<GError> error;
        port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service.get()), nullptr,
                                                   outPointer(error));
        incoming = connectSignal(service.get(), "incoming",
                                 [this](GSocketService*, GSocketConnection* connection, GObject*) {
                                     held.push_back(GObjectPtr<GSocketConnection>::ref(connection));
                                     return true;
                                 });
        g_socket_service_start(service.get());
    }
    ~SilentServer() { g_socket_service_stop(service.get()); }

    [[nodiscard]] std::string url() const {
        return "http://127.0.0.1:" + std::to_string(port) + "/";
    }

private:
    GObjectPtr<GSocketService> service;
    SignalConnection incoming;
    std::vector<GObjectPtr<GSocketConnection>> held;
    guint16 port = 0;
};

TEST_F(PreviewTest, StoppingALoadSaysNothing) {
    const SilentServer silent;
    launch();
    settle();
    controller().previewViews.address->set_text(silent.url());
    controller().navigate();
    ASSERT_TRUE(waitForStatus(L("ページを読み込み中…"))) << status();

    webkit_web_view_stop_loading(controller().web);
    ASSERT_TRUE(runUntil([&] { return !webkit_web_view_is_loading(controller().web); }));
    roundTrip();
    EXPECT_EQ(status(), L("ページを読み込み中…"));
}

// The sample page replaces a web load still waiting for its server, and with it that load's
// timeout, which would otherwise stop the sample page.
TEST_F(PreviewTest, TheSamplePageReplacesAPendingWebLoadAndItsTimeout) {
    if (!CSSLocalization::demoURL()) {
        GTEST_SKIP() << "no sample page in this build";
    }
    const SilentServer silent;
    launch();
    settle();
    controller().previewViews.address->set_text(silent.url());
    controller().navigate();
    ASSERT_TRUE(waitForStatus(L("ページを読み込み中…"))) << status();
    ASSERT_TRUE(controller().activeTab->loadTimeout.isPending());

    controller().loadDemo();
    EXPECT_FALSE(controller().activeTab->loadTimeout.isPending());
    EXPECT_EQ(controller().previewViews.address->get_text().raw(), L("サンプルページ"));
    EXPECT_TRUE(runUntil([&] { return controller().activeTab->finished; }));
}

TEST_F(PreviewTest, AnUnreachableAddressShowsTheLoadFailure) {
    std::string unreachable;
    {
        const testing::TestHTTPServer closed(std::string(QUARNET_FIXTURES) + "/preview");
        unreachable = closed.url("/page.html");
    }
    ASSERT_TRUE(openPage("/page.html"));

    controller().previewViews.address->set_text(unreachable);
    controller().navigate();

    ASSERT_TRUE(runUntil([&] { return status().rfind(failurePrefix, 0) == 0; })) << status();
    EXPECT_GT(status().size(), failurePrefix.size()) << "the error text is shown";
    // WebKit's own error page is never loaded, so the failed load never finishes or commits.
    ASSERT_TRUE(runUntil([&] { return !webkit_web_view_is_loading(controller().web); }));
    EXPECT_FALSE(controller().activeTab->finished);
    EXPECT_EQ(pageURL(), server->url("/page.html"));

    // The page left on screen is still the committed document, and selecting in it works.
    EXPECT_TRUE(controller().activeTab->committed);
    inBridge("window.__quarnet.select('#hero')");
    EXPECT_TRUE(runUntil([&] { return controller().tabState().element == "#hero"; }));
    EXPECT_EQ(controller().tabState().selector, "#hero");

    // The preview window says what happened, in the user's words, and offers to try again.
    EXPECT_TRUE(controller().previewViews.pageNotice->get_visible());
    EXPECT_EQ(controller().previewViews.pageNoticeText->get_text().raw(),
              loadFailureText(unreachable, LoadFailure::connectionRefused, ""));
    ASSERT_TRUE(controller().previewViews.pageNoticeButton->get_visible());
    EXPECT_EQ(controller().previewViews.pageNoticeButton->get_label().raw(), L("再試行"));
    controller().previewViews.pageNotice->response(1);
    EXPECT_FALSE(controller().previewViews.pageNotice->get_visible());
    EXPECT_TRUE(runUntil([&] {
        return controller().previewViews.pageNotice->get_visible() &&
               !webkit_web_view_is_loading(controller().web);
    })) << "the retry fails again and says so";
}

// WebKit does not connect to ports of other protocols and shows an empty page instead, with no
// failure of its own.
TEST_F(PreviewTest, AnAddressWebKitRefusesToConnectToIsNamedInThePreview) {
    ASSERT_TRUE(openPage("/page.html"));
    controller().previewViews.address->set_text("http://127.0.0.1:9/");
    controller().navigate();
    EXPECT_TRUE(runUntil([&] { return controller().previewViews.pageNotice->get_visible(); }));
    EXPECT_EQ(controller().previewViews.pageNoticeText->get_text().raw(),
              loadFailureText("http://127.0.0.1:9/", LoadFailure::blockedPort, ""));
}

// While a page loads, the address field shows how far it has come and the reload button stops
// it; the browser's keys reach the page and the tabs.
TEST_F(PreviewTest, ALoadShowsItsProgressAndTheReloadButtonStopsIt) {
    const SilentServer silent;
    launch();
    settle();
    Gtk::Button& reload = *controller().previewViews.reloadButton;
    EXPECT_EQ(reload.get_label().raw(), "↻");
    controller().previewViews.address->set_text(silent.url());
    controller().navigate();
    // The silent server's load, not the end of the first page's, is the one under way.
    ASSERT_TRUE(runUntil([&] {
        return reload.get_label().raw() == "✕" && webkit_web_view_is_loading(controller().web) &&
               pageURL() == silent.url();
    }));
    EXPECT_EQ(reload.get_tooltip_text().raw(), L("読み込みを中止"));
    EXPECT_GT(controller().previewViews.address->get_progress_fraction(), 0.0);

    reload.activate();
    EXPECT_TRUE(runUntil([&] { return !webkit_web_view_is_loading(controller().web); }));
    EXPECT_TRUE(runUntil([&] { return reload.get_label().raw() == "↻"; }));
    EXPECT_EQ(controller().previewViews.address->get_progress_fraction(), 0.0);
    EXPECT_EQ(reload.get_tooltip_text().raw(), L("ページを再読込"));
}

TEST_F(PreviewTest, TheBrowsersKeysFocusTheAddressAndSwitchTabs) {
    launch();
    settle();
    controller().addPreviewTab(std::nullopt);
    controller().addPreviewTab(std::nullopt);
    ASSERT_EQ(controller().activeTab, controller().tabs[2].get());
    Gtk::Application& app = application();
    app.activate_action("next-preview-tab");
    EXPECT_EQ(controller().activeTab, controller().tabs[0].get()) << "after the last, the first";
    app.activate_action("previous-preview-tab");
    EXPECT_EQ(controller().activeTab, controller().tabs[2].get());
    app.activate_action("previous-preview-tab");
    EXPECT_EQ(controller().activeTab, controller().tabs[1].get());

    app.activate_action("focus-address");
    // The focus of an entry is its text child's.
    EXPECT_TRUE(runUntil([&] {
        Gtk::Widget* focus = controller().previewWindow->get_focus();
        return focus && focus->is_ancestor(*controller().previewViews.address);
    }));
    for (const auto& [action, keys] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"app.focus-address", {"<Control>l"}},
             {"app.reload-page", {"F5", "<Control>r"}},
             {"app.next-preview-tab", {"<Control>Page_Down", "<Control>Tab"}}}) {
        std::vector<std::string> bound;
        for (const Glib::ustring& key : app.get_accels_for_action(action)) {
            bound.push_back(key);
        }
        EXPECT_EQ(bound, keys) << action;
    }
}

// The files of a name in the download folder and the home folder (where WebKit saves when
// there is no download folder), removed so that a failing run leaves nothing behind.
std::vector<std::string> takeSavedFiles(const std::string& stem) {
    std::vector<std::filesystem::path> folders{g_get_home_dir()};
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        folders.emplace_back(downloads);
    }
    std::vector<std::string> found;
    for (const auto& folder : folders) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            if (entry.path().filename().string().rfind(stem, 0) == 0) {
                found.push_back(entry.path().string());
                std::filesystem::remove(entry.path(), error);
            }
        }
    }
    return found;
}

// A name no other run or test uses.
std::string uniqueStem(const std::string& name) {
    return "quarnet-test-" + name + "-" + std::to_string(getpid());
}

struct RefusedResponse {
    const char* name;
    const char* contentType;
    // A disposition type; empty for none.
    const char* disposition;
};

void PrintTo(const RefusedResponse& testCase, std::ostream* out) {
    *out << testCase.name;
}

class RefusedResponseTest : public PreviewTest,
                            public ::testing::WithParamInterface<RefusedResponse> {};

TEST_P(RefusedResponseTest, IsRefusedSavesNothingAndKeepsTheShownPage) {
    const std::string stem = uniqueStem(GetParam().name);
    const std::string path = "/" + stem + ".css";
    server->setBody(path, GetParam().contentType, "h1 { color: red; }");
    if (*GetParam().disposition) {
        server->setHeader(path, "Content-Disposition",
                          std::string(GetParam().disposition) + "; filename=\"" + stem + ".css\"");
    }
    ASSERT_TRUE(openPage("/page.html"));
    const std::string shown = pageURL();

    controller().previewViews.address->set_text(server->url(path));
    controller().navigate();

    EXPECT_TRUE(waitForStatus(L("この種類の URL は開けません"))) << status();
    ASSERT_TRUE(runUntil([&] {
        return server->requestCount(path) > 0 && !webkit_web_view_is_loading(controller().web);
    }));
    roundTrip();
    EXPECT_EQ(status(), L("この種類の URL は開けません")) << "the refusal is no load failure";
    EXPECT_EQ(pageURL(), shown);
    ASSERT_TRUE(controller().activeTab->state.location);
    EXPECT_EQ(controller().activeTab->state.location->url, shown) << "the tab keeps its page";
    EXPECT_TRUE(controller().activeTab->committed);
    EXPECT_EQ(takeSavedFiles(stem), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Responses, RefusedResponseTest,
    ::testing::Values(RefusedResponse{"Attachment", "text/css", "attachment"},
                      RefusedResponse{"SpacedAttachment", "text/html", "  ATTACHMENT "},
                      RefusedResponse{"UnshownType", "application/octet-stream", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, ADownloadLinkSavesNothing) {
    const std::string stem = uniqueStem("DownloadLink");
    const std::string path = "/" + stem + ".css";
    server->setBody(path, "text/css", "h1 { color: red; }");
    ASSERT_TRUE(openPage("/page.html"));
    bool ended = false;
    std::vector<GObjectPtr<WebKitDownload>> downloads;
    std::vector<SignalConnection> watches;
    const SignalConnection started =
        connectSignal(controller().previewDataStore.get(), "download-started",
                      [&](WebKitNetworkSession*, WebKitDownload* download) {
                          downloads.push_back(GObjectPtr<WebKitDownload>::ref(download));
                          watches.push_back(connectSignal(
                              download, "finished", [&ended](WebKitDownload*) { ended = true; }));
                      });

    // In edit mode a click selects; browse mode lets the link act.
    controller().previewViews.mode->selectSegment(0);
    controller().applyCSS();
    roundTrip();

    inPage("const link = document.createElement('a'); link.href = '" + path +
           "'; link.download = ''; document.body.append(link); link.click(); 0");

    ASSERT_TRUE(runUntil([&] { return ended; }));
    EXPECT_EQ(status(), L("この種類の URL は開けません"));
    EXPECT_EQ(takeSavedFiles(stem), std::vector<std::string>());
    EXPECT_EQ(pageURL(), server->url("/page.html"));
}

TEST_F(PreviewTest, TypedCSSRestylesThePageAfterTheDebounce) {
    ASSERT_TRUE(openPage("/page.html"));
    ASSERT_EQ(computedStyle("h1", "color"), "rgb(10, 20, 30)");
    applyText("h1 {  }");
    controller().code->select(TextRange{5, 0});

    typeText("color: rgb(1, 2, 3);");
    EXPECT_TRUE(controller().pending.isPending()) << "typing waits for the debounce";
    EXPECT_EQ(computedStyle("h1", "color"), "rgb(10, 20, 30)");

    EXPECT_TRUE(runUntil([&] { return computedStyle("h1", "color") == "rgb(1, 2, 3)"; }));
    EXPECT_EQ(controller().tabState().overrideCSS, "h1 { color: rgb(1, 2, 3); }");
    EXPECT_EQ(status(), L("ローカル反映中 • 元サイトには保存しません"));
}

struct ValidationCase {
    const char* name;
    const char* css;
    // The status line once the page has judged the declarations.
    std::string status;
};

void PrintTo(const ValidationCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class ValidationTest : public PreviewTest, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(ValidationTest, OnlyDeclarationsTheEngineRejectsAreCounted) {
    ASSERT_TRUE(openPage("/page.html"));
    applyText(GetParam().css);
    roundTrip();
    EXPECT_TRUE(waitForStatus(GetParam().status)) << status();
    EXPECT_EQ(controller().code->text(), GetParam().css) << "the text is kept as typed";
}

INSTANTIATE_TEST_SUITE_P(
    Declarations, ValidationTest,
    ::testing::Values(
        ValidationCase{"UnknownProperty", "h1 { unknown-future: foo(1;2); color: red !important; }",
                       L("WebKit 未対応または無効な宣言 %@ 件 • コードは保持しています", 1)},
        ValidationCase{"Important", "h1 { color: red !important; }",
                       L("ローカル反映中 • 元サイトには保存しません")},
        ValidationCase{"InsideMedia", "@media (min-width: 1px) { h1 { bogus-property: 1; } }",
                       L("ローカル反映中 • 元サイトには保存しません")},
        ValidationCase{"OpenBrace", "h1 { bogus-property: 1;",
                       L("CSS の { } を確認してください（一部は反映されない場合があります）")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreviewTest, NestedRulesAreNotCountedAsUnsupportedDeclarations) {
    ASSERT_TRUE(openPage("/page.html"));
    applyText("body { color: rgb(1, 2, 3); h1 { color: rgb(4, 5, 6); } }");
    ASSERT_TRUE(runUntil([&] { return computedStyle("h1", "color") == "rgb(4, 5, 6)"; }));
    // The support check answers after the apply; by now it has.
    roundTrip();
    roundTrip();
    EXPECT_EQ(status(), L("ローカル反映中 • 元サイトには保存しません"));
}

TEST_F(PreviewTest, ReloadingReappliesTheOverrideCSS) {
    ASSERT_TRUE(openPage("/page.html"));
    applyText("h1 { color: rgb(1, 2, 3); }");
    ASSERT_TRUE(runUntil([&] { return computedStyle("h1", "color") == "rgb(1, 2, 3)"; }));
    const auto before = documentID();

    controller().reloadPage();

    ASSERT_TRUE(runUntil([&] {
        return pageSettled(server->url("/page.html")) && documentID() && documentID() != before;
    }));
    EXPECT_TRUE(runUntil([&] { return computedStyle("h1", "color") == "rgb(1, 2, 3)"; }));
}

TEST_F(PreviewTest, AFrameNavigatingToDataIsStopped) {
    ASSERT_TRUE(openPage("/page.html"));
    inPage("document.getElementById('frame').src = 'data:text/html,<p>inside</p>'; 0");
    EXPECT_TRUE(waitForStatus(L("この種類の URL は開けません"))) << status();
    roundTrip();
    EXPECT_EQ(inPage("document.getElementById('frame').contentDocument?.URL ?? null"),
              nlohmann::json("about:blank"));
    EXPECT_EQ(pageURL(), server->url("/page.html"));
}

TEST_F(PreviewTest, InBrowseModeALinkAskingForANewWindowOpensItsAddress) {
    ASSERT_TRUE(openPage("/page.html"));
    controller().previewViews.mode->selectSegment(0);
    controller().applyCSS();
    roundTrip();

    inPage("document.getElementById('popup').click(); 0");
    ASSERT_TRUE(runUntil([&] { return pageSettled(server->url("/other.html")); }));

    // A tab of its own, shown; the page that asked for the window stays in its tab.
    ASSERT_EQ(controller().tabs.size(), 2U);
    EXPECT_EQ(controller().activeTab, controller().tabs.back().get());
    EXPECT_STREQ(webkit_web_view_get_uri(controller().tabs.back()->view.get()),
                 server->url("/other.html").c_str());
    EXPECT_STREQ(webkit_web_view_get_uri(controller().tabs.front()->view.get()),
                 server->url("/page.html").c_str());
}

TEST_F(PreviewTest, ANewAddressClearsThePageStateAndSelectionWorksOnTheNewPage) {
    ASSERT_TRUE(openPage("/page.html"));
    inBridge("window.__quarnet.select('#hero')");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#hero"; }));
    ASSERT_FALSE(controller().sourceRecords.empty());
    const auto generation = controller().navigationGeneration;

    ASSERT_TRUE(navigateTo(server->url("/other.html")));
    EXPECT_GT(controller().navigationGeneration, generation);
    EXPECT_TRUE(controller().sourceRecords.empty());
    EXPECT_EQ(controller().tabState().element, "");

    inBridge("window.__quarnet.select('#other')");
    EXPECT_TRUE(runUntil([&] { return controller().tabState().element == "#other"; }));
}

TEST_F(PreviewTest, AnAddressChangedByThePageItselfIsShown) {
    ASSERT_TRUE(openPage("/page.html"));
    inPage("history.pushState(null, '', 'moved.html'); 0");
    EXPECT_TRUE(runUntil([&] {
        return std::string(controller().previewViews.address->get_text()) ==
               server->url("/moved.html");
    })) << std::string(controller().previewViews.address->get_text());
    EXPECT_EQ(controller().activeTab->state.location->url, server->url("/moved.html"));
}

TEST_F(PreviewTest, AnHTMLFileOpensWithItsFolderReadable) {
    launch();
    settle();
    controller().openHTML();
    ASSERT_TRUE(fileChooserRequest());
    EXPECT_EQ(fileChooserRequest()->action, FileChooserAction::open);
    EXPECT_EQ(fileChooserRequest()->filter.mimeTypes.front(), "text/html");

    ASSERT_TRUE(answerFileChooser(std::filesystem::path(fixtureFile("page.html"))));
    ASSERT_TRUE(runUntil([&] {
        return pageURL().rfind(std::string(localScheme) + "://", 0) == 0 &&
               controller().activeTab->finished && documentID();
    }));
    EXPECT_EQ(pageAddress(pageURL()), fileURI(fixtureFile("page.html")));
    EXPECT_EQ(computedStyle("h1", "color"), "rgb(10, 20, 30)");
    // The field shows the file's path, also once the page moved within its document.
    EXPECT_EQ(controller().previewViews.address->get_text().raw(), fixtureFile("page.html"));
    const std::string moved = pageURL() + "#moved";
    inPage("history.pushState(null, '', '#moved'); 0");
    ASSERT_TRUE(runUntil([&] { return pageURL() == moved; }));
    roundTrip();
    EXPECT_EQ(controller().previewViews.address->get_text().raw(), fixtureFile("page.html"));

    // The page reads its own stylesheets' rules, as it would from its server.
    inBridge("window.__quarnet.select('#hero')");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#hero"; }));
    EXPECT_FALSE(controller().matched.empty());
    const std::string line = controller().editorViews.sourceInfo->get_text();
    EXPECT_NE(line.find(L(" • ファイル全体の仮想コピーで編集できます。")), std::string::npos)
        << line;
}

TEST_F(PreviewTest, LocalPagesAreShownByTheirFiles) {
    const std::filesystem::path folder = std::string(QUARNET_FIXTURES) + "/preview";
    const auto local = localPageURL(folder / "page.html", folder);
    ASSERT_TRUE(local);
    EXPECT_EQ(pageAddress(*local + "#top"), fileURI(folder / "page.html") + "#top");
    EXPECT_EQ(addressFieldText(pageAddress(*local)), (folder / "page.html").string());
    EXPECT_EQ(addressFieldText(pageAddress("https://example.com/")), "https://example.com/");

    if (const auto demo = CSSLocalization::demoURL()) {
        GUniquePtr<char> demoPath(g_filename_from_uri(demo->c_str(), nullptr, nullptr));
        const std::filesystem::path demoFile(demoPath.get());
        const auto demoLocal = localPageURL(demoFile, demoFile.parent_path());
        ASSERT_TRUE(demoLocal);
        EXPECT_EQ(pageAddress(*demoLocal), *demo);
        EXPECT_EQ(addressFieldText(pageAddress(*demoLocal)), L("サンプルページ"));
    }
}

TEST_F(PreviewTest, ClearingThePreviewCacheSaysSo) {
    launch();
    controller().clearPreviewCache();
    EXPECT_TRUE(waitForStatus(L("プレビューのキャッシュを消去しました"))) << status();
}

} // namespace
} // namespace quarnet
