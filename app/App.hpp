#pragma once

// The one long-lived controller. It owns both windows and the tabs; each tab owns its own
// editing state, which the controller reads through the active tab. The subsystems are
// groups of its operations, defined in the folder of their concern (preview/LiveCSS.cpp
// holds applyCSS, tabs/TabLifecycle.cpp holds activateTab, and so on).

#include "app/EditorWindow.hpp"
#include "app/PreviewWindow.hpp"
#include "app/model/WindowPlacement.hpp"
#include "css/CSSRule.hpp"
#include "css/TextRange.hpp"
#include "platform/DeferredTask.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/model/LoadFailure.hpp"
#include "preview/model/PageRecords.hpp"
#include "preview/model/RuleLocator.hpp"
#include "stylesheets/model/VirtualRecord.hpp"
#include "tabs/model/PreviewTabState.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <glibmm/refptr.h>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <sigc++/trackable.h>
#include <string>
#include <utility>
#include <vector>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitNetworkSession WebKitNetworkSession;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _JSCValue JSCValue;
typedef struct _GError GError;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace Gio {
class Menu;
class SimpleAction;
} // namespace Gio

namespace Gtk {
class Application;
class ApplicationWindow;
class Notebook;
class Widget;
class Window;
} // namespace Gtk

namespace quarnet {

class BackgroundWriter;
class DialogGuard;
class ChangesWindow;
class CSSFileWatch;
struct KeptWorkspace;
class CSSInspector;
class CSSEditorView;
class CSSSourcePicker;
struct CompletionVocabulary;
struct EngineVocabulary;
class ItemPicker;
class MatchTable;
class PreviewTab;
struct ChangeEntry;
struct PreviewWorkspace;
struct ScriptResult;
struct ShortcutGroup;
struct TabChanges;
namespace ColorNotation {
struct ColorValue;
}

// Enums instead of booleans where callers pass constants.
enum class Undo { record, discardHistory };
enum class Reveal { no, yes };
enum class ForceLayout { no, yes };
enum class SaveOutgoing { no, yes };
enum class VirtualLoad { cacheFirst, reload };
enum class VirtualTrigger { user, automatic };
enum class SearchMode { find, replace };
enum class Direction { forward, backward };
enum class ChangesScope { activeTab, allTabs };
enum class FileEvent;
enum class FormatAnswer { format, keep };

// The button of a page notice: its title and what it does.
struct PageNoticeAction {
    std::string title;
    std::function<void()> perform;
};

// Scroll origin of the code editor, in the view's pixels.
struct ScrollPoint {
    double x = 0;
    double y = 0;
    bool operator==(const ScrollPoint&) const = default;
};

class AppDelegate : public sigc::trackable {
public:
    explicit AppDelegate(Gtk::Application& application);
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    Gtk::Application& application;

    // ---- Tabs --------------------------------------------------------------------------
    std::vector<std::unique_ptr<PreviewTab>> tabs;
    PreviewTab* activeTab = nullptr;
    // Every preview view's session, ephemeral: nothing the pages store outlives the process.
    GObjectPtr<WebKitNetworkSession> previewDataStore;
    // Cancels every download of the preview's session and says so.
    SignalConnection downloadRefusal;
    // Where start-up kept aside a workspace file it could not restore whole, while the preview
    // window tells of it (app/WorkspaceNotice.cpp).
    std::optional<std::filesystem::path> keptWorkspaceFolder;
    // What start-up has to tell of it before the preview window is built.
    std::unique_ptr<KeptWorkspace> untoldKeptWorkspace;
    // The bytes last handed to the workspace writer; cleared when a write fails.
    std::optional<std::string> lastWorkspaceData;
    std::unique_ptr<BackgroundWriter> workspaceWriter;

    // ---- The page on screen ------------------------------------------------------------
    // What the active tab's page last reported; gone with the tab's switch or navigation.
    std::map<std::string, std::string> computed;
    // In cascade order, the rule that wins first.
    std::vector<MatchRecord> matched;
    // Inspected property → index in `matched` of the rule its computed value comes from.
    std::map<std::string, std::size_t> winners;
    std::vector<SourceRecord> sourceRecords;
    std::vector<AncestorRecord> ancestorRecords;
    // Where the selected element sits inside a component; none in the document.
    std::optional<ShadowPlacement> selectionShadow;
    // The state pinned on the selected element.
    std::string previewVariant = "normal";
    std::optional<std::string> lastPageReportDocument;
    std::int64_t lastPageReport = 0;

    // ---- Staleness tokens and debounces ------------------------------------------------
    // Completions capture these and drop themselves when one has moved; the invalidation
    // operations below say which event moves which.
    std::int64_t propertyEditRevision = 0;
    std::int64_t editorRevealRevision = 0;
    std::int64_t navigationGeneration = 0;
    // Identity of the virtual copy being opened.
    std::string virtualRequest;
    // The editor's own selection, so that its change notice is not taken for the user's.
    std::optional<TextRange> programmaticSelection;
    // The program is filling views: their change notices are not the user's.
    bool updating = false;
    // Typing in the editor, applied after the typing pause.
    DeferredTask pending;
    // An edit typed into an inspector field, applied after the typing pause.
    DeferredTask inspectorPending;
    // The open changes window follows the edits once typing rests.
    DeferredTask changesRefresh;
    // The bound CSS file is read again once an editor's burst of events is over; each read
    // takes the next number, and an answer that is not the newest read's is dropped.
    DeferredTask cssFileCheck;
    std::uint64_t cssFileRead = 0;
    // The question about a file changed under unsaved edits is open.
    bool cssFileQuestionOpen = false;

    // ---- Windows and their views -------------------------------------------------------
    // The controller owns both windows. The plain pointers point at widgets their windows
    // own and at the active tab's views, which the tab owns.
    std::unique_ptr<Gtk::ApplicationWindow> window;        // the CSS editor window
    std::unique_ptr<Gtk::ApplicationWindow> previewWindow; // the preview window
    WebKitWebView* web = nullptr;                          // the active tab's web view
    CSSEditorView* code = nullptr;                         // the active tab's code editor
    PreviewWindowViews previewViews;
    EditorWindowViews editorViews;
    // The header bars' primary menu: the application's menus as its sections.
    Glib::RefPtr<Gio::Menu> primaryMenu;
    // Lists the page's stylesheets for the source picker; placed in neither window.
    std::unique_ptr<ItemPicker> sources;
    // The revision of the editor text whose rules the navigator lists (only refreshNavigator
    // fills it); revisions name one text of one editor.
    std::optional<std::uint64_t> navigatorRevision;
    std::unique_ptr<CSSSourcePicker> cssPicker;
    // What the tabs changed (ファイル › 変更点…); made when first shown.
    std::unique_ptr<ChangesWindow> changesWindow;
    // Watches the active tab's bound CSS file (app/LiveCSSFile.cpp).
    std::unique_ptr<CSSFileWatch> cssFileWatch;
    // The tab and copy (tab id, source key) the format offer was last decided for.
    std::optional<std::pair<std::string, std::string>> formatOfferSubject;
    // The editor window's layout: compact (styles beside the code) and the styles shown.
    bool compactEditor = false;
    bool stylesVisible = true;

    // ---- The active tab's state ---------------------------------------------------------
    // What the user edits and selects lives in the active tab alone; there is always one
    // once the windows are built.
    [[nodiscard]] PreviewTabState& tabState();
    [[nodiscard]] const PreviewTabState& tabState() const;
    // The CSS file the editor text is bound to (the tab keeps it as a file: URL).
    [[nodiscard]] std::optional<std::filesystem::path> cssFile() const;
    // Binds the editor text to the file and watches it; none unbinds. `fileBytes` is what the
    // file holds now (just read or written), when known: another program's later save is told
    // from it.
    void bindCSSFile(const std::optional<std::filesystem::path>& file,
                     std::optional<std::string> fileBytes = std::nullopt);

    // ---- Page bridge calls -------------------------------------------------------------
    // Evaluates a bridge call in the active web view; the completion runs only while that
    // view is still current and no navigation started since.
    void eval(const std::string& script, std::function<void(const ScriptResult&)> completion = {});
    // The same for an async function body of the bridge with named string arguments.
    void evalAsync(const std::string& body, const std::map<std::string, std::string>& arguments,
                   std::function<void(const ScriptResult&)> completion);

    // ---- Preview web view and navigation ------------------------------------------------
    [[nodiscard]] GObjectPtr<WebKitWebView> makePreviewView();
    void navigate();
    void loadDemo();
    // Loads an accepted web address in the active tab, as the address field does.
    void openWebPage(const std::string& url);
    // The サンプル button: the user's own load of the sample page, which ends a restore the
    // tab may still be in (loadDemo alone also serves the restore).
    void showDemo();
    void reloadPage();
    // The reload button: stops a load under way, reloads otherwise.
    void reloadOrStop();
    // Stops the active tab's load; false when nothing was loading.
    bool stopLoading();
    // The address field's progress and the reload button follow the active view's load.
    void showLoadProgress(WebKitWebView* view);
    // The preview window says that the tab's page did not load, with a retry.
    void showLoadFailure(const std::string& address, LoadFailure failure,
                         const std::string& detail);
    void focusAddress();
    void selectNeighbourTab(int step);
    void openHTML();
    void clearPreviewCache();
    void didStartNavigation(WebKitWebView* view);
    void didCommitNavigation(WebKitWebView* view);
    void didFinishNavigation(WebKitWebView* view);
    void didFailNavigation(WebKitWebView* view, const GError* error);
    // Answers whether the decision was taken (true) or WebKit should go on (false).
    bool decidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, int decisionType);

    // ---- Live CSS ----------------------------------------------------------------------
    void applyCSS();
    void persistDraft();

    // ---- Completion (preview/PageVocabulary.cpp) ----------------------------------------
    // What the preview's engine accepts, asked of the first page whose bridge is ready: every
    // web process of this WebKit answers the same.
    std::shared_ptr<const EngineVocabulary> engineVocabulary;
    // Asks the page on screen for the engine's vocabulary (until one has answered) and for
    // its custom properties.
    void askPageVocabulary();
    // What completion in the editor draws on: the engine's vocabulary and the custom
    // properties of its tab's page.
    [[nodiscard]] CompletionVocabulary completionVocabulary(const CSSEditorView& editor) const;

    // ---- Selection reports -------------------------------------------------------------
    void didReceiveScriptMessage(WebKitUserContentManager* manager, JSCValue* message);
    void receivePageMessage(const SelectionReport& report);
    void selectTyped();

    // ---- Preview states, spacing, compare and widths ------------------------------------
    [[nodiscard]] std::string variantSelector() const;
    void changePreviewVariant();
    void revealVariantRule(VirtualTrigger trigger);
    void resetPreviewVariant();
    void changeMode();
    void toggleSpacing();
    void toggleCSS();
    void changeWidth();
    // Forgets the selected element: the tab's selection and rule locator, and the views.
    void clearSelection();
    // Empties the views of the selection (selector field, matches, hierarchy, computed
    // values) and voids the work on it, leaving the tab's own selection as it is.
    void clearSelectionViews();
    // The mode switch shows edit mode.
    [[nodiscard]] bool isEditMode() const;
    // Puts text into the selector field unless it already shows it, as a program change.
    void showSelectorText(const std::string& text);

    // ---- Rule targeting ----------------------------------------------------------------
    void setRuleLocator(const CSSRule& rule);
    [[nodiscard]] std::optional<CSSRule> targetRule() const;
    [[nodiscard]] std::optional<CSSRule> inspectorRule() const;
    // The same as an index into the editor's rule table.
    [[nodiscard]] std::optional<std::size_t> inspectorRuleIndex() const;
    // The rules each locator in use counts among in the editor's table, kept as it changes.
    mutable RuleLocator::CandidateCache ruleCandidates;
    void reloadMatchTable();
    void selectMatchRow();
    void pickMatch();
    void showOverrides();
    // Shows the override CSS with the matched rule of it selected and located; false when
    // the text no longer has that rule.
    bool revealOverrideRule(const MatchRecord& record);
    // The editor leaves a virtual copy or file for the override CSS: nothing is bound to it
    // and the titles say so; the caller puts the text in place.
    void leaveCopyForOverrides();

    // ---- Element actions ---------------------------------------------------------------
    void showElementMenu(const SelectionReport& report);
    void copySelector();
    void copyElementPath();
    void copyElementSelector(const std::string& text);
    void focusRelatedCSS();
    void clearElement();
    void exitEditMode();
    void pickAncestor();
    void openContextRule(const MatchRecord& record);
    // A rule only a script made: offers to copy its CSSOM text to the end of the override
    // CSS, where it is located, ready to edit (stylesheets/ScriptedRules.cpp).
    void offerRuleCopy(const std::string& ruleText);
    void copyRuleIntoOverrides(const std::string& ruleText);

    // ---- Code editor -------------------------------------------------------------------
    void configureEditorView(CSSEditorView& editor);
    void textDidChange(CSSEditorView& editor);
    void textViewDidChangeSelection(CSSEditorView& editor);
    // The editor's selection is the user's choice (typed, clicked, or a found match): the
    // rule locator, navigator and inspector follow it.
    void takeEditorSelection();
    void syncRuleFromCaret();
    void replaceCode(const std::string& text, Undo undo);
    void selectRuleInEditor(const CSSRule& rule, Reveal reveal);
    void setEditorSelection(TextRange range, Reveal reveal);
    void setEditorViewport(ScrollPoint origin);
    void attachCodeEditor();
    void refreshNavigator();
    void pickRule();
    void refreshBraceWarning();
    // The editor text as the model sees it.
    [[nodiscard]] std::string editorText() const;
    // The same in UTF-16, the form the CSS model reads; the editor keeps it (the view is valid
    // until the next edit).
    [[nodiscard]] std::u16string_view editorText16() const;
    // An inspector on the editor text that answers from the editor's own rule scan.
    [[nodiscard]] CSSInspector editorInspector() const;
    // The search bar over the code editor (app/EditorSearch.cpp): Ctrl+F, Shift+Ctrl+H, and
    // Ctrl+G / Shift+Ctrl+G to go on to the next or previous match.
    void openSearch(SearchMode mode);
    void findAgain(Direction direction);
    // F6 and Shift+F6: the focus goes to the next or previous area of the window (header bar,
    // controls, page or code, styles, status row), in the order they are shown
    // (app/AreaFocus.cpp).
    void focusNextArea(Gtk::Window& target, Direction direction);
    // Rewrites the editor text as readable CSS in one undoable edit; the located rule stays
    // located and comes into sight (app/FormatCommand.cpp).
    void formatCSS();
    // The offer above the editor to format a minified copy: shown while a copy that looks
    // minified is on screen and its tab has no answer for it yet (app/FormatOffer.cpp).
    void refreshFormatOffer();
    void answerFormatOffer(FormatAnswer answer);
    // Opens the colour chooser on a colour the editor's text writes (a swatch's) and writes
    // the chosen colour back in the value's own notation, as one undo step
    // (app/TextColors.cpp).
    void chooseTextColor(CSSEditorView& editor, const ColorNotation::ColorValue& value);

    // ---- Windows, menus and layout -----------------------------------------------------
    void setupMenu();
    // Whether a click on an element opens the page stylesheet whose rule styles it; the
    // スタイル menu's check item, kept across runs.
    [[nodiscard]] bool opensPageCSS() const;
    void setupWindow();
    void showPreview();
    void showEditor();
    void toggleStyles();
    void about();
    [[nodiscard]] bool isShowingAbout() const { return aboutWindow != nullptr; }
    // The window that lists every keyboard shortcut (app/ShortcutsWindow.cpp).
    void showShortcuts();
    [[nodiscard]] std::vector<ShortcutGroup> shortcutGroups();
    void hideApplication();
    void windowDidResize();
    void updateEditorLayout(ForceLayout force);
    // The editor window's content size below its header bar, as the window manager last
    // reported the window's.
    [[nodiscard]] WindowSize editorContentSize() const;
    void setStatus(const std::string& text);
    // The editor window's title without the unsaved-changes mark.
    [[nodiscard]] std::string windowTitle() const;
    void setWindowTitle(const std::string& title);
    void setDocumentEdited(bool edited);
    [[nodiscard]] bool isShowingDialog() const;
    // Remembers both windows' sizes under their autosave names (on close and at shutdown).
    void saveWindowSizes();

    // ---- Inspector ---------------------------------------------------------------------
    void refreshFields();
    // The rule the page's value of the property comes from, as the inspector names it.
    [[nodiscard]] std::optional<std::string> valueSource(const std::string& property) const;
    void controlTextDidChange(const std::string& property);
    void editProperty(const std::string& property);
    void applyProperty(const std::string& property, std::optional<std::string> explicitValue);
    // Sends the first edit of an element inside a component where it can take effect; false
    // when nothing of the user's can reach the element (the status line says so).
    bool routeComponentEdit(const std::string& property, const std::string& value);
    void changeUnit(const std::string& property);
    void changeQuickColor(const std::string& property);
    void pickColor(const std::string& property);

    // ---- CSS file commands -------------------------------------------------------------
    void copyCSS();
    void openCSS();
    void reloadCSS();
    void saveCSS();
    void saveAs();
    void confirmReplace(std::function<void()> action);
    void readCSS(const std::filesystem::path& file);
    void writeCSS(const std::filesystem::path& file);
    void showError(const std::string& message, const std::string& detail);
    // The bound file as a live file (app/LiveCSSFile.cpp): watched while it is the active
    // tab's; what another program writes comes into the editor, or, over unsaved edits, after
    // a question.
    void followCSSFile();
    void scheduleCSSFileCheck(FileEvent event);
    void checkCSSFile(FileEvent event);
    void compareWithCSSFile(const std::filesystem::path& file, const std::string& bytes);
    void takeCSSFile(const std::string& bytes, const std::string& name);

    // ---- Start-up and shutdown ---------------------------------------------------------
    // Restores the tabs and drafts, the active tab's page starting to load, then builds the
    // menu and both windows, showing nothing.
    void restoreSession();
    void applicationDidFinishLaunching();
    // At start-up the windows come on screen once the first page has loaded, or a moment
    // after the start at the latest: the preview first, the editor window after the preview's
    // first frame (tests that work in the windows at once turn the wait off before launching).
    bool windowsAfterFirstPage = true;
    DeferredTask windowsPending;
    int previewFramesAtStart = 0;
    void showWindowsAfterFirstPage();
    // For the start-up benchmark: writes when the first page painted (app/StartupProbe.cpp).
    void probeFirstPaint();
    bool applicationShouldHandleReopen();
    bool windowShouldClose(Gtk::ApplicationWindow& closing);
    void applicationWillTerminate();
    [[nodiscard]] std::filesystem::path draftURL() const;
    [[nodiscard]] std::filesystem::path virtualDraftURL() const;

    // ---- Opening from outside (app/OpenFiles.cpp) --------------------------------------
    // Opens what another program or launch hands over, as absolute URIs: web addresses and
    // HTML files in tabs, a CSS file in the active tab's editor; the rest is refused by name.
    void openFiles(const std::vector<std::string>& uris);
    // Only the sample page is open, untouched: the first page opened from outside replaces it.
    [[nodiscard]] bool showsUntouchedSample();

    // ---- Stylesheet sources and virtual copies -----------------------------------------
    void refreshSources();
    void pickSource();
    void showCSSPicker();
    void cacheDocument();
    // Puts every copy the tab holds for the document on screen in place of its original, but
    // the one in the editor, which applyCSS sends: a new document starts from the page's own
    // sheets.
    void applyStoredCopies();
    // `whenLocated` runs once the copy is shown with the record's rule located in it, while
    // the request is still the current one.
    void openVirtual(const VirtualRecord& record, VirtualLoad load = VirtualLoad::cacheFirst,
                     VirtualTrigger trigger = VirtualTrigger::user,
                     std::function<void()> whenLocated = {});
    void finishVirtualSelection(const VirtualRecord& record, const std::string& source);
    // Puts the copy's text in the editor as a document of its own (no undo back to what was
    // there), bound to no file, with the copy's titles; the caller has cached the editor text.
    void showVirtualText(const VirtualRecord& record, const std::string& text);

    // ---- Changes out (changes/) ---------------------------------------------------------
    // Shows the changes window with the active tab's changes (or every tab's, as its switch
    // says), refilled from the tabs.
    void showChanges();
    // Refills the changes window from the tabs while it is shown.
    void refreshChanges();
    void fillChanges();
    void scheduleChangesRefresh();
    [[nodiscard]] ChangesScope changesScope() const;
    // What the tabs in scope changed, the active tab's editor text included.
    [[nodiscard]] std::vector<TabChanges> collectChanges(ChangesScope scope);
    void copyChangesPatch();
    void saveChangesPatch();
    void writePatch(const std::filesystem::path& file, const std::string& patch);
    void copyChange(const ChangeEntry& entry);
    // Puts the active tab's stylesheet back to the text it started from (the override CSS:
    // empty), one undoable step in the editor.
    void revertChange(const ChangeEntry& entry);
    // Merges the copy's edits into its page's new text (base, copy and new text, three-way);
    // a clean merge becomes the copy, one undoable step, with the new text as its base; a
    // conflict leaves the copy as it is and is shown in the window.
    void rebaseChange(const ChangeEntry& entry);
    // Shows the active tab's copy with this key in the editor, as opening it does, from its
    // draft; false when the copy belongs to no document on screen.
    bool showCopyInEditor(const std::string& key);
    // Reads the loaded page's stylesheets that have copies in the tab and says which of the
    // edited ones changed since their copies started.
    void checkUpstreamStylesheets();

    // ---- Tabs --------------------------------------------------------------------------
    void initializePreviewTabs(const std::optional<PreviewWorkspace>& workspace);
    void addPreviewTab(const std::optional<std::string>& opening);
    // A new active tab that loads the location (a web address or a local page in its folder).
    void addPreviewTabAt(const PreviewLocation& location);
    void activateTab(PreviewTab& tab, SaveOutgoing saveOutgoing);
    void snapshotActiveTab();
    void hydrateTab(PreviewTab& tab);
    void loadTabIfNeeded(PreviewTab& tab);
    void removePreviewTab(PreviewTab& tab);
    [[nodiscard]] PreviewTab* tabFor(WebKitWebView* view) const;
    [[nodiscard]] std::unique_ptr<PreviewTab>
    makePreviewTab(const std::optional<std::string>& opening);

    void rememberRequestedPreview(const std::string& url,
                                  const std::optional<std::filesystem::path>& root);
    void openLocalPreview(const std::filesystem::path& file, const std::filesystem::path& root);
    void completeActiveNavigation();
    void persistPreviewWorkspace();
    // Says in the preview window what became of the address the user asked for, with a button
    // for what can be done about it (a retry); gone with the next load or tab.
    void showPageNotice(const std::string& text, std::optional<PageNoticeAction> action = {});
    void hidePageNotice();
    // Says in the preview window where the workspace file start-up could not restore is now.
    void showKeptWorkspace(const KeptWorkspace& kept);
    // Waits for the workspace writes still running and reports their outcomes.
    void finishWorkspaceWrites();

    // Tabs that give their page back (tabs/TabSleep.cpp): how long a tab stays out of sight
    // before it does; the tab then sleeps unless its page is loading or holds the user's input.
    std::chrono::milliseconds tabSleepDelay{std::chrono::minutes(5)};
    void scheduleTabSleep(PreviewTab& tab);
    void considerTabSleep(PreviewTab& tab);
    void putTabToSleep(PreviewTab& tab);
    // Gives a sleeping tab a new view; its page then loads as a restored tab's does.
    void wakeTab(PreviewTab& tab);
    // A tab's web process ended by itself (it crashed, or the system ended it): the tab sleeps,
    // and the one on show loads its page again.
    void webProcessEnded(WebKitWebView* view);
    // Puts the active tab's view into the preview window, at the tab's width.
    void placeActiveView();

    [[nodiscard]] Gtk::Widget* makeTabBar();
    void refreshTabBar();
    void newPreviewTab();
    void selectPreviewTab(int index);
    void closeActivePreviewTab();
    void closePreviewTab(int index);
    void requestClosePreviewTab(PreviewTab& tab);

    // ---- What an event makes stale (app/Invalidations.cpp) -----------------------------
    // Fresh identity for virtualRequest: a virtual copy on its way is not opened.
    void renewVirtualRequest();
    // Voids an inspector edit still waiting for the typing pause or for the page's check of
    // its value (inspectorPending, propertyEditRevision).
    void forgetFieldEdits();
    // Voids the work on the selected element: its inspector edits and a virtual copy on its
    // way for its rule (forgetFieldEdits, virtualRequest).
    void forgetElementWork();
    // Voids a scroll of the editor to a selection not yet done: an edit, another selection or
    // another tab's editor came first (editorRevealRevision).
    void forgetEditorScroll();
    // Voids a scroll to a located rule not yet done and a copy on its way that would locate
    // one (forgetEditorScroll, virtualRequest).
    void forgetRuleReveal();
    // Voids the answers of every bridge call and stylesheet fetch sent to the page on screen
    // (navigationGeneration).
    void forgetPageAnswers();
    // Voids everything under way for the tab leaving the screen, its typing not yet applied
    // included (pending, forgetPageAnswers, forgetElementWork).
    void forgetTabWork();

private:
    // Open modal dialogs and file choosers; while any is open, tab commands wait.
    int openDialogs = 0;
    friend class DialogGuard;

    // ---- Window building (app/PreviewWindow.cpp, app/EditorWindow.cpp, app/InspectorRows.cpp)
    [[nodiscard]] Gtk::Widget& buildPreviewContents();
    [[nodiscard]] Gtk::Widget& buildWorkspaceNotice();
    [[nodiscard]] Gtk::Widget& buildPageNotice();
    Glib::RefPtr<Gio::SimpleAction> openPageCSSAction;
    // What the page notice's button does.
    std::function<void()> pageNoticeAction;
    [[nodiscard]] Gtk::Widget& buildEditorContents();
    [[nodiscard]] Gtk::Widget& buildEditorPane();
    [[nodiscard]] Gtk::Widget& buildFormatOffer();
    [[nodiscard]] Gtk::Widget& buildStylesPane();
    [[nodiscard]] Gtk::Widget& buildStylesHeader();
    [[nodiscard]] Gtk::Notebook& buildPropertyTabs();
    [[nodiscard]] Gtk::Widget& buildPropertyRow(const std::string& property);
    // Builds the inspector's rows into the property tabs unless they are there; answers
    // whether it did.
    bool buildInspectorRows();
    // A refresh of the inspector came before its rows.
    bool fieldsRefreshPending = false;
    // The match table reads `matched` on every reload (app/MatchTableCells.cpp).
    [[nodiscard]] MatchTable& makeMatchTable();
    // The commands of the editor window itself and their keys (app/Menus.cpp).
    void addEditorWindowActions();
    // Close and resize notifications of one window (app/WindowSetup.cpp).
    void connectWindow(Gtk::ApplicationWindow& target);
    // The styles pane's size in the layout: a fixed width beside the code; under it, a height
    // from the window's and a header taking a fixed share of the body's width.
    void applyStylesProportions();

    // The tab strip is being brought in line with the tabs (tabs/TabStrip.cpp).
    bool stripSyncing = false;
    // Keeps the styles pane alive while it is out of the editor split.
    GObjectPtr<GtkWidget> stylesPaneReference;
    std::string editorWindowTitle;
    bool documentEdited = false;
    GObjectPtr<GtkWindow> aboutWindow;
    std::unique_ptr<DialogGuard> aboutGuard;
    GObjectPtr<GtkWindow> shortcutsWindow;
};

// Counts an open dialog for as long as it lives (platform dialogs are not sheets).
class DialogGuard {
public:
    explicit DialogGuard(AppDelegate& controller) : controller(controller) {
        ++controller.openDialogs;
    }
    ~DialogGuard() { --controller.openDialogs; }
    DialogGuard(const DialogGuard&) = delete;
    DialogGuard& operator=(const DialogGuard&) = delete;

private:
    AppDelegate& controller;
};

} // namespace quarnet
