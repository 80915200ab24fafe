#include "app/App.hpp"
#include "app/Dialogs.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/IdleTask.hpp"
#include "platform/LocalPages.hpp"
#include "preview/PageAddress.hpp"
#include "preview/TrackedCallback.hpp"
#include "preview/model/PreviewURL.hpp"
#include "preview/model/TypedPath.hpp"
#include "preview/model/URLText.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/AddressText.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/PreviewLocation.hpp"
#include "tabs/model/PreviewWorkspace.hpp"

#include <gtkmm/applicationwindow.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <libsoup/soup.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// Schemes a page may navigate to (its own frames included); the local scheme is how local
// pages and the sample page are served.
bool isNavigableScheme(const std::string& scheme) {
    return scheme == "https" || scheme == "http" || scheme == "file" || scheme == "about" ||
           scheme == localScheme;
}

// A link that asks for a new window opens a preview tab; where no tab can be added the page
// still opens, in the current tab, unless the strip is full (then the tab commands say so).
void openInNewTab(AppDelegate& controller, const std::string& url) {
    const std::size_t before = controller.tabs.size();
    controller.addPreviewTab(url);
    if (controller.tabs.size() == before && before < maxPreviewTabs) {
        controller.openWebPage(url);
    }
}

std::filesystem::path homeFolder() {
    const char* home = g_get_home_dir();
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

// A path typed into the address field opens as the HTML… button opens the file, its folder
// granted; anything else is refused where the user typed it, and the address stays.
void openTypedLocalPage(AppDelegate& controller, const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status found = std::filesystem::status(file, error);
    const std::string shown = file.string();
    if (!std::filesystem::exists(found)) {
        controller.showPageNotice(L("ファイルが見つかりません: %@", shown));
        return;
    }
    if (!std::filesystem::is_regular_file(found) || !hasHTMLName(file)) {
        controller.showPageNotice(
            L("HTML ファイル (.html / .htm / .xhtml) ではありません: %@", shown));
        return;
    }
    controller.openLocalPreview(file, file.parent_path());
}

// What the user hears of why a load failed.
LoadFailure failureOf(const GError* error) {
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED)) {
        return LoadFailure::connectionRefused;
    }
    if (error->domain == G_RESOLVER_ERROR) {
        return LoadFailure::hostNotFound;
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
        g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE)) {
        return LoadFailure::unreachable;
    }
    if (error->domain == G_TLS_ERROR) {
        return LoadFailure::certificate;
    }
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return LoadFailure::timedOut;
    }
    return LoadFailure::other;
}

// What the preview says of an address it will not open.
std::string refusalText() {
    return L("この種類の URL は開けません");
}

// The disposition type of a Content-Disposition value, read as WebKit reads it when it
// decides to save a response: the text before the first ";", without surrounding spaces.
bool namesAttachment(std::string_view disposition) {
    disposition = disposition.substr(0, disposition.find(';'));
    const auto first = disposition.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    disposition = disposition.substr(first, disposition.find_last_not_of(" \t") - first + 1);
    constexpr std::string_view attachment = "attachment";
    return disposition.size() == attachment.size() &&
           g_ascii_strncasecmp(disposition.data(), attachment.data(), attachment.size()) == 0;
}

// A response the preview cannot show would otherwise be saved as a download: attachments,
// and anything of a type the view has no way to display.
bool isShowableResponse(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) {
        return false;
    }
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers =
        response ? webkit_uri_response_get_http_headers(response) : nullptr;
    const char* disposition =
        headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
    return !disposition || !namesAttachment(disposition);
}

// A refused address is no page of the tab's: the tab takes back the page still on screen.
void takeBackShownPage(AppDelegate& controller, PreviewTab& tab) {
    if (!tab.shownPage) {
        return;
    }
    const std::optional<PreviewLocation>& location = tab.shownPage->location;
    tab.state.location = location;
    tab.localRoot = location && location->localRoot ? filePath(*location->localRoot) : std::nullopt;
    const char* title = webkit_web_view_get_title(tab.view.get());
    tab.pageTitle = title ? std::optional<std::string>(title) : std::nullopt;
    controller.persistPreviewWorkspace();
    controller.refreshTabBar();
}

} // namespace

void AppDelegate::navigate() {
    if (!previewViews.address) {
        return;
    }
    const std::string typed(previewViews.address->get_text());
    if (const auto file = typedLocalPath(typed, homeFolder())) {
        openTypedLocalPage(*this, *file);
        return;
    }
    const auto url = previewURL(typed);
    if (!url) {
        const std::string refusal =
            L("有効な http / https URL を入力してください（認証情報は入力できません）");
        setStatus(refusal);
        showPageNotice(refusal);
        return;
    }
    openWebPage(*url);
}

void AppDelegate::openWebPage(const std::string& url) {
    if (!activeTab) {
        return;
    }
    clearSelection();
    rememberRequestedPreview(url, std::nullopt);
    activeTab->startWebLoad(*this, url);
}

void AppDelegate::loadDemo() {
    const auto demo = CSSLocalization::demoURL();
    if (!demo || !activeTab) {
        return;
    }
    GUniquePtr<char> path(g_filename_from_uri(demo->c_str(), nullptr, nullptr));
    if (!path) {
        return;
    }
    const std::filesystem::path file(path.get());
    // The sample page reads only its own folder, like any local page; every language's page
    // lies in it and shares its stylesheets.
    const auto local = localPageURL(file, CSSLocalization::demoFolder());
    if (!local) {
        return;
    }
    PreviewTab& tab = *activeTab;
    if (tab.restoringDraft) {
        // The tab's restored selection is selected again once the page has loaded.
        tab.localRoot.reset();
    } else {
        clearSelection();
        rememberRequestedPreview(*demo, std::nullopt);
    }
    tab.startLoad(*local);
    if (previewViews.address) {
        previewViews.address->set_text(addressFieldText(*demo));
    }
}

void AppDelegate::showDemo() {
    if (activeTab) {
        activeTab->restoringDraft = false;
    }
    loadDemo();
}

void AppDelegate::reloadPage() {
    // A tab whose page was given back has nothing to reload: its page loads as a restored
    // tab's does.
    if (activeTab && !activeTab->started) {
        loadTabIfNeeded(*activeTab);
    } else if (web) {
        webkit_web_view_reload(web);
    }
}

void AppDelegate::openHTML() {
    if (!previewWindow || !activeTab) {
        return;
    }
    FileChoice choice;
    choice.action = FileChooserAction::open;
    choice.title = L("HTML を開く…");
    choice.filter = FileFilterSpec{"HTML",
                                   {"text/html", "application/xhtml+xml"},
                                   {"*.html", "*.htm", "*.xhtml", "*.HTML", "*.HTM", "*.XHTML"}};
    TrackedCallback<void(std::optional<std::filesystem::path>)> answer(
        *this, [this, openedFor = activeTab->state.id](std::optional<std::filesystem::path> file) {
            // The file belongs to the tab the chooser was opened for.
            if (!file || !activeTab || activeTab->state.id != openedFor) {
                return;
            }
            openLocalPreview(*file, file->parent_path());
        });
    chooseFile(*this, *previewWindow, choice,
               [answer = std::move(answer)](std::optional<std::filesystem::path> file) {
                   answer(std::move(file));
               });
}

void AppDelegate::clearPreviewCache() {
    using Finished = TrackedCallback<void(const GError*)>;
    auto finished = std::make_unique<Finished>(*this, [this](const GError* error) {
        setStatus(error ? std::string(error->message) : L("プレビューのキャッシュを消去しました"));
    });
    WebKitWebsiteDataManager* manager =
        webkit_network_session_get_website_data_manager(previewDataStore.get());
    webkit_website_data_manager_clear(
        manager,
        static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_DISK_CACHE |
                                            WEBKIT_WEBSITE_DATA_MEMORY_CACHE),
        0, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            const std::unique_ptr<Finished> finished(static_cast<Finished*>(data));
            GUniquePtr<GError> error;
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result,
                                                     outPointer(error));
            (*finished)(error.get());
        },
        finished.release());
}

void AppDelegate::didStartNavigation(WebKitWebView* view) {
    PreviewTab* tab = tabFor(view);
    if (!tab) {
        return;
    }
    tab->serials.current = ++tab->serials.next;
    tab->navigation = tab->serials.current;
    // The new document holds none of the tab's CSS until its bridge asks for it.
    tab->sentTexts.forget();
    tab->committed = false;
    tab->finished = false;
    tab->didNavigate = true;
    // The stylesheet texts the old document gave are not the new one's.
    tab->pageSheetTexts.clear();
    tab->rebaseConflicts.clear();
    if (view != web) {
        if (!tab->restoringDraft) {
            tab->invalidateEditorOnReturn = true;
        }
        return;
    }
    forgetPageAnswers();
    hidePageNotice();
    sourceRecords.clear();
    if (!tab->restoringDraft) {
        if (tabState().activeSource) {
            showOverrides();
        }
        clearSelection();
    }
    setStatus(L("ページを読み込み中…"));
}

void AppDelegate::didCommitNavigation(WebKitWebView* view) {
    PreviewTab* tab = tabFor(view);
    if (!tab || !tab->matches(tab->serials.current)) {
        return;
    }
    tab->loadTimeout.cancel();
    tab->committed = true;
    tab->pageCustomProperties.reset();
    const std::optional<std::string> requested = std::exchange(tab->requestedAddress, std::nullopt);
    const char* uri = webkit_web_view_get_uri(view);
    if (requested && uri && std::string_view(uri) == "about:blank" && view == web) {
        // WebKit answers an address it refuses to connect to (a port of another protocol)
        // with an empty page and no failure.
        showLoadFailure(*requested, LoadFailure::blockedPort, "");
    }
    if (uri) {
        tab->remember(pageAddress(uri));
    }
    tab->shownPage = PreviewTab::CommittedPage{tab->state.location};
    persistPreviewWorkspace();
}

void AppDelegate::didFinishNavigation(WebKitWebView* view) {
    PreviewTab* tab = tabFor(view);
    if (!tab) {
        return;
    }
    // WebKit ends a failed load with FINISHED as well; that load did not finish.
    if (tab->serials.failed == tab->serials.current || !tab->matches(tab->serials.current)) {
        return;
    }
    tab->loadTimeout.cancel();
    tab->finished = true;
    const char* title = webkit_web_view_get_title(view);
    tab->pageTitle = title ? std::optional<std::string>(title) : std::nullopt;
    if (const char* uri = webkit_web_view_get_uri(view)) {
        tab->remember(pageAddress(uri));
    }
    if (view == web) {
        completeActiveNavigation();
        // Stylesheets that were still loading when the bridge was ready are in now.
        askPageVocabulary();
    } else {
        persistPreviewWorkspace();
    }
    refreshTabBar();
}

void AppDelegate::didFailNavigation(WebKitWebView* view, const GError* error) {
    // A first page that failed has nothing more to wait for; the windows say why.
    if (view == web && windowsPending.isPending()) {
        showWindowsAfterFirstPage();
    }
    // Our own policy answers interrupt a load this way, and have said so already.
    const bool refused = g_error_matches(
        error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    std::optional<std::string> failedAddress;
    if (PreviewTab* tab = tabFor(view)) {
        failedAddress = std::exchange(tab->requestedAddress, std::nullopt);
        tab->serials.failed = tab->serials.current;
        // A replaced load fails after its successor was asked for: the timer is the new one's.
        const bool latest = tab->matches(tab->serials.current);
        if (latest) {
            tab->loadTimeout.cancel();
        }
        // Before its commit a load has not replaced the page on screen, whose document
        // still speaks.
        if (!tab->committed) {
            tab->committed = tab->shownPage.has_value();
            if (refused && latest) {
                takeBackShownPage(*this, *tab);
            }
        }
    }
    if (view != web || !error || refused) {
        return;
    }
    // A stopped or replaced load is no failure the user needs to hear about.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
        return;
    }
    const std::string detail = error->message ? error->message : "";
    setStatus(L("読み込み失敗: %@", detail));
    const char* shown = webkit_web_view_get_uri(view);
    showLoadFailure(failedAddress.value_or(shown ? pageAddress(shown) : std::string()),
                    failureOf(error), detail);
}

void AppDelegate::showLoadFailure(const std::string& address, LoadFailure failure,
                                  const std::string& detail) {
    if (!activeTab) {
        return;
    }
    showPageNotice(
        loadFailureText(address, failure, detail),
        PageNoticeAction{L("再試行"),
                         TrackedCallback<void()>(*this, [this, address, tab = activeTab->state.id] {
                             // The retry is for the tab the failure was shown in.
                             if (!activeTab || activeTab->state.id != tab) {
                                 return;
                             }
                             if (const auto url = previewURL(address)) {
                                 openWebPage(*url);
                             } else {
                                 reloadPage();
                             }
                         })});
}

void AppDelegate::reloadOrStop() {
    if (!stopLoading()) {
        reloadPage();
    }
}

bool AppDelegate::stopLoading() {
    if (!web || !webkit_web_view_is_loading(web)) {
        return false;
    }
    webkit_web_view_stop_loading(web);
    return true;
}

void AppDelegate::showLoadProgress(WebKitWebView* view) {
    if (!view || view != web) {
        return;
    }
    const bool loading = webkit_web_view_is_loading(view);
    if (previewViews.address) {
        previewViews.address->set_progress_fraction(
            loading ? webkit_web_view_get_estimated_load_progress(view) : 0.0);
    }
    if (Gtk::Button* button = previewViews.reloadButton) {
        const std::string title = loading ? L("読み込みを中止") : L("ページを再読込");
        button->set_label(loading ? "✕" : "↻");
        button->set_tooltip_text(title);
        setAccessibleName(*button, title);
    }
}

void AppDelegate::focusAddress() {
    showPreview();
    if (previewViews.address) {
        previewViews.address->grab_focus();
        previewViews.address->select_region(0, -1);
    }
}

bool AppDelegate::decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                               int decisionType) {
    const auto type = static_cast<WebKitPolicyDecisionType>(decisionType);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // The preview never downloads.
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (isShowableResponse(response)) {
            return false;
        }
        webkit_policy_decision_ignore(decision);
        if (view == web && webkit_response_policy_decision_is_main_frame_main_resource(response)) {
            setStatus(refusalText());
        }
        return true;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return false;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri || *uri == '\0') {
        webkit_policy_decision_ignore(decision);
        return true;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && view == web &&
        webkit_navigation_action_get_navigation_type(action) ==
            WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        if (auto webAddress = PreviewLocation::webURL(uri)) {
            webkit_policy_decision_ignore(decision);
            // Tabs are not added from inside another view's signal emission.
            postToMainLoop(TrackedCallback<void()>(
                *this, [this, url = std::move(*webAddress)] { openInNewTab(*this, url); }));
            return true;
        }
    }
    if (isNavigableScheme(urlScheme(uri).value_or(""))) {
        return false;
    }
    webkit_policy_decision_ignore(decision);
    if (view == web) {
        setStatus(refusalText());
    }
    return true;
}

} // namespace quarnet
