#pragma once

#include "app/App.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/model/SentTexts.hpp"
#include "tabs/model/PreviewTabState.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _AdwTabPage AdwTabPage;

namespace quarnet {

// WebKitGTK hands out no navigation objects, so each view numbers its loads itself:
// every load call and every provisional start takes the next serial; commit, finish and
// failure belong to the current one.
struct NavigationSerials {
    std::int64_t next = 0;
    std::int64_t current = 0;
    std::int64_t failed = -1;
};

// One live tab: its own web view, code editor (with its own undo history) and state.
class PreviewTab {
public:
    PreviewTab(PreviewTabState state, GObjectPtr<WebKitWebView> view,
               std::unique_ptr<CSSEditorView> editor);
    ~PreviewTab();
    PreviewTab(const PreviewTab&) = delete;
    PreviewTab& operator=(const PreviewTab&) = delete;

    PreviewTabState state;
    // None while the tab sleeps: it gave back its page and web process, and gets a new view
    // when it is shown again.
    GObjectPtr<WebKitWebView> view;
    const std::unique_ptr<CSSEditorView> editor;
    // What the workspace does not keep: the editor's scroll origin, the folder a local page
    // may read, the page's title and how far its load has come.
    ScrollPoint editorOrigin;
    std::optional<std::filesystem::path> localRoot;
    std::optional<std::string> pageTitle;
    bool committed = false;
    bool finished = false;
    bool didNavigate = false;
    bool invalidateEditorOnReturn = false;
    bool started = false;
    bool restoringDraft = false;
    // The tab has been on show in this run: its editor keeps the scroll position left there.
    bool shown = false;
    // The tab gave back its page (hidden for long, or its web process ended); showing it again
    // loads the page as a restored tab's is loaded.
    bool asleep = false;
    // The page was loaded again after its web process ended while it was on show, and the
    // user has not gone on since (the status line says so; another end is not followed by
    // another load, which could go on for ever).
    bool recovering = false;
    std::optional<std::int64_t> navigation;
    // The web address the tab asked for until its load commits or fails: a commit of an empty
    // page instead is the engine refusing the address.
    std::optional<std::string> requestedAddress;
    NavigationSerials serials;
    // The custom properties the page's own CSS declares, for completion; asked of each new
    // document, none before it answers.
    std::shared_ptr<const std::vector<std::string>> pageCustomProperties;
    // The page on screen as its commit recorded it; none before the view's first commit. A
    // load that ends before its own commit (refused, failed or stopped) leaves it shown.
    struct CommittedPage {
        std::optional<PreviewLocation> location;
    };
    std::optional<CommittedPage> shownPage;
    // The CSS texts the page holds, for sending the next application as a change.
    SentTexts sentTexts;
    // What the bound CSS file held when the tab last read or wrote it, or took it from disk:
    // a file holding something else was changed by another program. None while unknown (a tab
    // restored from the workspace).
    std::optional<std::string> boundFileBytes;
    // The bound file was found gone, and the status line said so.
    bool boundFileMissing = false;
    // The page's own text of its stylesheets, by source key, as the document on screen gave
    // them (for the copies of this tab); gone when the next navigation starts.
    std::map<std::string, std::string> pageSheetTexts;
    // The conflicts the last rebase of a copy onto its page's new text ran into, by key.
    std::map<std::string, std::string> rebaseConflicts;
    // The 60-second load timeout, ours since WebKit has none.
    DeferredTask loadTimeout;
    // Puts the tab to sleep once it has been out of sight for long enough.
    DeferredTask sleepTimer;
    // The tab's page in the preview window's tab strip, once the strip has shown it.
    GObjectPtr<AdwTabPage> stripPage;
    // Signal handlers on the view and its content manager; dropped at tear-down.
    std::vector<SignalConnection> connections;

    // Takes over a restored tab's state, before anything was loaded in the view.
    void restore(PreviewTabState restored);
    // Records a loaded address into state.location.
    void remember(const std::string& url);
    [[nodiscard]] bool matches(std::optional<std::int64_t> navigationSerial) const;

    // Starts loading a page address in the view as the tab's newest navigation: a local-scheme
    // URL or any address WebKit needs no request timeout for.
    void startLoad(const std::string& viewURL);
    // Starts loading a web address; a load still unanswered after a minute is stopped and, in
    // the shown tab, reported in the status line.
    void startWebLoad(AppDelegate& controller, const std::string& url);

    // Gives back the tab's page: loading stops, every handler of the view is disconnected and
    // the "quarnet" message handler unregistered, and the web process ends, so pending script
    // calls answer (with an error) and late callbacks find nothing. What the page held is
    // forgotten; the tab's state, editor and undo history stay. The view must not be shown
    // again.
    void releaseView();
    // Takes a new view for a tab whose view was released; its page loads as a restored one.
    void adoptView(GObjectPtr<WebKitWebView> fresh);
    // Ends the tab's page for good (releaseView); the tab takes no view again.
    void tearDown();

private:
    bool closed = false;
};

} // namespace quarnet
