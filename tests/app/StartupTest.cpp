// Start-up from the data folder's files, hiding instead of closing, reopening, and quitting.

#include "app/CSSEditorView.hpp"
#include "localization/CSSLocalization.hpp"
#include "localization/ResourcePaths.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <filesystem>
#include <glib.h>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <map>
#include <string>

namespace quarnet {
namespace {

using testing::runUntil;

// Drives the real controller through launch, hiding, reopening and quitting, and checks its state
// against files put in the data folder beforehand. A test writes its files or sets its switches
// first and then calls launch(), because the checks concern what start-up made of them. Results
// that need turns of the main loop are awaited with runUntil, while checks placed straight after a
// call pin what must hold at once. The default draft built here is the expected text wherever the
// data folder offers no usable one.
std::string defaultDraft() {
    return L("/* Quarnet — この CSS はプレビュー内だけに適用されます。 */\n");
}

class StartupTest : public testing::AppFixture {};

TEST_F(StartupTest, WithoutFilesTheEditorShowsTheDefaultDraft) {
    launch();
    // An assertion that stops the test, since the lines below dereference the pointer.
    ASSERT_NE(controller().code, nullptr);
    EXPECT_EQ(controller().code->text(), defaultDraft());
    // The same draft has to be in the editor, in the controller's current state and in the active
    // tab's own state.
    EXPECT_EQ(controller().tabState().overrideCSS, defaultDraft());
    EXPECT_TRUE(controller().tabState().virtualCache.empty());
    ASSERT_NE(controller().activeTab, nullptr);
    EXPECT_EQ(controller().activeTab->state.overrideCSS, defaultDraft());
}

// The first page loads before anything comes on screen (the preview window meanwhile gets its
// renderer, and the inspector's rows wait for the editor window); then the preview comes with
// the keyboard in the page, and the editor window after the preview's first frame, with its
// rows.
TEST_F(StartupTest, TheWindowsComeOnceTheFirstPageHasLoaded) {
    // Has to be set before launch(): the checks right after it rely on both windows still being
    // hidden.
    launchWaitsForFirstPage = true;
    launch();
    Gtk::ApplicationWindow& preview = *controller().previewWindow;
    Gtk::ApplicationWindow& editor = *controller().window;
    EXPECT_FALSE(preview.get_visible());
    EXPECT_FALSE(editor.get_visible());
    // GTK can realize a window, giving it a surface and renderer, without showing it, so this
    // holds while get_visible() is false.
    EXPECT_TRUE(preview.get_realized());
    EXPECT_TRUE(controller().editorViews.inspector.empty());
    ASSERT_TRUE(controller().activeTab->started) << "the page loads before the windows show";

    ASSERT_TRUE(runUntil([&] { return preview.get_visible(); }));
    // Read without another turn of the loop after the wait, so a page that finished only later
    // would fail here.
    EXPECT_TRUE(controller().activeTab->finished) << "the preview waited for the page";
    // GTK keeps a focus widget for each window, so this holds even when the desktop has made
    // another window active.
    EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(preview.gobj())), GTK_WIDGET(controller().web));
    EXPECT_TRUE(runUntil([&] { return editor.get_visible(); }));
    EXPECT_EQ(controller().code->text(), defaultDraft());
    EXPECT_FALSE(controller().editorViews.status->get_text().empty()) << "the page has its CSS";
    // The rows show what the refresh that came before them (the page's CSS applied) showed.
    ASSERT_EQ(controller().editorViews.inspector.count("color"), 1u);
    EXPECT_EQ(controller().editorViews.inspector.at("color").field->get_placeholder_text().raw(),
              L("指定なし"));
}

// Points the program's resources at another folder for as long as it lives.
class ResourceFolderOverride {
public:
    explicit ResourceFolderOverride(const std::filesystem::path& folder) {
        // The environment belongs to the whole process, so the override must exist before launch()
        // and outlive the waits that follow it.
        g_setenv("QUARNET_RESOURCE_DIR", folder.c_str(), TRUE);
    }
    ~ResourceFolderOverride() { g_unsetenv("QUARNET_RESOURCE_DIR"); }
    // A copy's destructor would unset the variable while the first object still counted on it.
    ResourceFolderOverride(const ResourceFolderOverride&) = delete;
    ResourceFolderOverride& operator=(const ResourceFolderOverride&) = delete;
};

TEST_F(StartupTest, APreviewWithoutItsPageBridgeSaysSo) {
    const std::filesystem::path resources = temporaryFolder() / "resources";
    // Copies the whole folder before the override begins, then removes one file, so that the
    // bridge is the only resource lacking and the original folder stays untouched.
    std::filesystem::copy(resourceDirectory(), resources, std::filesystem::copy_options::recursive);
    std::filesystem::remove(resources / "Bridge.js");
    const ResourceFolderOverride override(resources);

    launch();
    EXPECT_TRUE(runUntil([&] {
        return controller().editorViews.status->get_text().raw() ==
               L("ページブリッジ (Bridge.js) を読み込めません。要素の選択と CSS "
                 "の反映はできません。");
    }));
}

struct DraftCase {
    const char* name;
    // A std::string carries its own length, so a case can hold a NUL or bytes that are not UTF-8.
    std::string bytes;
    // None: the default draft is shown instead.
    std::optional<std::string> shown;
};

// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of its type;
// failure messages then show the case's name instead of a dump of the object.
void PrintTo(const DraftCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// Inside quarnet, plain testing means quarnet::testing; the leading colons are needed to reach
// GoogleTest's own namespace.
class DraftFileTest : public testing::AppFixture,
                      public ::testing::WithParamInterface<DraftCase> {};

TEST_P(DraftFileTest, TheEditorStartsFromTheDraftWhenItIsText) {
    writeDataFile("draft.css", GetParam().bytes);
    launch();
    // An empty string is still a value: the Empty case expects "" in the editor, and only nullopt
    // falls back to the default draft.
    const std::string expected = GetParam().shown.value_or(defaultDraft());
    EXPECT_EQ(controller().code->text(), expected);
    EXPECT_EQ(controller().tabState().overrideCSS, expected);
    if (expected.empty()) {
        EXPECT_FALSE(controller().tabState().dirty);
    }
}

// A draft only has to be text, not complete CSS: the Japanese case keeps its CRLF and its unclosed
// brace. The byte \xff never occurs in UTF-8. The NUL case passes the length 6 (h, 1, space, {,
// NUL, }), as a plain literal would end at the NUL after four characters.
INSTANTIATE_TEST_SUITE_P(
    StartupDrafts, DraftFileTest,
    ::testing::Values(DraftCase{"Empty", "", ""},
                      DraftCase{"Japanese", "/* 見出し */\r\nh1 { color: red",
                                "/* 見出し */\r\nh1 { color: red"},
                      DraftCase{"InvalidUtf8", "h1 { color: \xff; }", std::nullopt},
                      DraftCase{"NulCharacter", std::string("h1 {\0}", 6), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct VirtualDraftsCase {
    const char* name;
    std::string bytes;
    // What the cache must equal exactly; empty where the file as a whole is refused.
    std::map<std::string, std::string> cache;
};

void PrintTo(const VirtualDraftsCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class VirtualDraftsTest : public testing::AppFixture,
                          public ::testing::WithParamInterface<VirtualDraftsCase> {};

TEST_P(VirtualDraftsTest, OnlyAnObjectOfTextsFillsTheVirtualCache) {
    writeDataFile("virtual-drafts.json", GetParam().bytes);
    launch();
    EXPECT_EQ(controller().tabState().virtualCache, GetParam().cache);
}

// One value that is not text discards everything: NumberValue expects no entry even for "a", whose
// value is fine. An empty text does count, so "b" stays in the first case.
INSTANTIATE_TEST_SUITE_P(
    StartupVirtualDrafts, VirtualDraftsTest,
    ::testing::Values(VirtualDraftsCase{"ObjectOfTexts",
                                        R"({"https://a.test/site.css":"body{}","b":""})",
                                        {{"https://a.test/site.css", "body{}"}, {"b", ""}}},
                      VirtualDraftsCase{"Array", R"(["body{}"])", {}},
                      VirtualDraftsCase{"NumberValue", R"({"a":"body{}","b":1})", {}},
                      VirtualDraftsCase{"NotJson", "{\"a\":", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartupTest, ClosingTheEditorWindowOnlyHidesIt) {
    launch();
    // Kept to compare identities later: the window and editor that come back must be these same
    // objects, not new ones.
    Gtk::ApplicationWindow* editorWindow = controller().window.get();
    CSSEditorView* editor = controller().code;
    typeText("a");
    // Waits until the typing is in the undo history, so that the text saved next and the undo at
    // the end speak of the same edit.
    ASSERT_TRUE(runUntil([&] { return editor->canUndo(); }));
    const std::string typed = editor->text();

    editorWindow->close();
    ASSERT_TRUE(runUntil([&] { return !editorWindow->get_visible(); }));
    // Still one of the application's windows: its menu bar and shortcuts keep working.
    EXPECT_EQ(editorWindow->get_application().get(), &application());

    controller().showEditor();
    ASSERT_TRUE(runUntil([&] { return editorWindow->get_visible(); }));
    EXPECT_EQ(controller().window.get(), editorWindow);
    EXPECT_EQ(controller().code, editor);
    EXPECT_EQ(editor->text(), typed);
    ASSERT_TRUE(editor->canUndo());
    // A single step leads back to the default draft, which shows that hiding the window neither
    // cleared the history nor added to it.
    editor->undo();
    EXPECT_EQ(editor->text(), defaultDraft());
}

TEST_F(StartupTest, ReopeningShowsBothWindowsOfTheSameController) {
    // Before launch() there are no windows to bring back, so the request is declined.
    EXPECT_FALSE(controller().applicationShouldHandleReopen());
    launch();
    Gtk::ApplicationWindow* editorWindow = controller().window.get();
    Gtk::ApplicationWindow* previewWindow = controller().previewWindow.get();
    WebKitWebView* web = controller().web;
    editorWindow->close();
    ASSERT_TRUE(runUntil([&] { return !editorWindow->get_visible(); }));

    EXPECT_TRUE(controller().applicationShouldHandleReopen());
    ASSERT_TRUE(
        runUntil([&] { return editorWindow->get_visible() && previewWindow->get_visible(); }));
    EXPECT_EQ(controller().window.get(), editorWindow);
    EXPECT_EQ(controller().previewWindow.get(), previewWindow);
    EXPECT_EQ(controller().web, web);
    // Still one tab and two windows: reopening must not build a second set beside the first.
    EXPECT_EQ(controller().tabs.size(), 1u);
    EXPECT_EQ(application().get_windows().size(), 2u);
}

TEST_F(StartupTest, ClosingThePreviewWindowSavesTheWorkspaceAndQuits) {
    launch();
    typeText("h1 { color: red; }");
    Gtk::ApplicationWindow* previewWindow = controller().previewWindow.get();
    previewWindow->close();
    // Quitting ends the windows; until the application's loop does, it stays as it was.
    EXPECT_EQ(controller().previewWindow.get(), previewWindow);
    const std::string typed = controller().code->text();
    // Guards against an empty success: had the typing not reached the editor, a saved default
    // draft would satisfy the comparison below.
    ASSERT_NE(typed, defaultDraft());
    // The workspace is written on a thread of its own.
    EXPECT_TRUE(runUntil([&] {
        // A file that is absent or cannot be decoded yet gives nullopt, so the wait goes on; the
        // tab count is checked before the first tab is read.
        const auto saved = testing::fileBytes(previewWorkspacePath());
        const auto workspace = saved ? decodeWorkspace(*saved) : std::nullopt;
        return workspace && workspace->tabs.size() == 1 && workspace->tabs[0].overrideCSS == typed;
    }));
}

TEST_F(StartupTest, QuittingCancelsTheDeferredWork) {
    launch();
    typeText("a");
    // Typing must have left work waiting, or the check after quitting would prove nothing.
    ASSERT_TRUE(controller().pending.isPending());
    // Scheduled by hand so that this timer is certain to be pending too; its callback is empty
    // because only the pending state matters.
    controller().inspectorPending.schedule(std::chrono::seconds(1), [] {});

    // Without a turn of the main loop in between, nothing can have run: both are cancelled.
    controller().applicationWillTerminate();
    EXPECT_FALSE(controller().pending.isPending());
    EXPECT_FALSE(controller().inspectorPending.isPending());
}

} // namespace
} // namespace quarnet
