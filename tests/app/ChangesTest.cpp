// Changes out of the preview on the real controller: the changes window lists what a tab
// changed, its patch applied with git and with patch turns the site's files into the copies
// byte for byte, a reverted copy leaves the patch, and the command line prints the same
// patch from the saved workspace.

#include "changes/model/ChangesCommand.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/LocalPages.hpp"
#include "tabs/model/FileURL.hpp"
#include "tests/app/ChangesTestSupport.hpp"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>
#include <sstream>
#include <sys/wait.h>

namespace quarnet {
namespace {

using namespace testing;

class ChangesTest : public ChangesFixture {};

struct Printed {
    int status = -1;
    std::string out;
    bool operator==(const Printed&) const = default;
};

// Runs the program itself with these arguments, without a display, on this test's data
// folder, and answers its exit status and standard output.
Printed printedByTheProgram(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), QUARNET_EXECUTABLE);
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    GUniquePtr<char*> environment(g_get_environ());
    environment.reset(
        g_environ_setenv(environment.release(), "XDG_DATA_HOME", g_get_user_data_dir(), TRUE));
    environment.reset(g_environ_unsetenv(environment.release(), "DISPLAY"));
    environment.reset(g_environ_unsetenv(environment.release(), "WAYLAND_DISPLAY"));
    GUniquePtr<char> out;
    int status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), environment.get(), G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
                      nullptr, outPointer(out), nullptr, &status, nullptr)) {
        return {};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out ? out.get() : ""};
}

// The copies' texts as the editor leaves them, with the exact bytes the files must get.
const std::string editedSite = [] {
    std::string text;
    for (int line = 1; line <= 10; ++line) {
        text += ".rule-" + std::to_string(line) +
                " { margin: " + std::to_string(line == 5 ? 50 : line) + "px; }" +
                (line < 10 ? "\r\n" : "");
    }
    return text + "\r\n.added { padding: 1px; }";
}();
const std::string editedTheme = "h1 {\n  color: rgb(20, 30, 40);\n}\n";
const std::string editedBlock = "\n#note { color: rgb(2, 2, 2); }\n";
const std::string overrideRules = "/* mine */\n#title { font-weight: 300; }\n";

TEST_F(ChangesTest, ThePatchOfTwoCopiesABlockAndTheOverrideAppliesToTheSiteByteForByte) {
    ASSERT_TRUE(openSite());
    ASSERT_TRUE(openLinkedCopy("site.css"));
    edit(editedSite);
    ASSERT_TRUE(openLinkedCopy("theme.css"));
    edit(editedTheme);
    ASSERT_TRUE(openBlockCopy());
    edit(editedBlock);
    app().showOverrides();
    edit(overrideRules);
    ASSERT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(20, 30, 40)"));

    app().showChanges();
    ASSERT_TRUE(changesWindow().isVisible());
    // Opened with Ctrl+Shift+D, the keys go to the list first.
    EXPECT_TRUE(GTK_IS_LIST_BOX_ROW(gtk_window_get_focus(changesWindow().window().gobj())));
    std::vector<std::string> titles;
    for (const ChangeEntry& entry : changesWindow().entries()) {
        titles.push_back(entry.change.title);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"css/site.css", "css/theme.css",
                                                L("ページ内 CSS") + " 1", "quarnet-override.css"}));
    changesWindow().selectEntry(0);
    EXPECT_NE(changesWindow().shownText().find("-.rule-5 { margin: 5px; }\r\n"
                                               "+.rule-5 { margin: 50px; }\r\n"),
              std::string::npos)
        << changesWindow().shownText();

    // Saved through the window's button and the file chooser.
    changesWindow().savePatchButton().activate();
    ASSERT_TRUE(runUntil([&] { return fileChooserRequest().has_value(); }));
    EXPECT_EQ(fileChooserRequest()->proposedName, "quarnet-changes.patch");
    EXPECT_EQ(fileChooserRequest()->folder, site());
    const std::filesystem::path saved = temporaryFolder() / "changes.patch";
    ASSERT_TRUE(answerFileChooser(saved));
    const std::string patch = activePatch();
    EXPECT_EQ(readFile(saved), patch);
    EXPECT_EQ(status(), L("パッチを保存しました: %@", "changes.patch"));

    for (const PatchTool& tool : patchTools()) {
        SCOPED_TRACE(tool.name);
        const std::filesystem::path fresh = temporaryFolder() / tool.name;
        std::filesystem::copy(site(), fresh, std::filesystem::copy_options::recursive);
        const auto failure = applyPatch(tool, fresh, saved);
        ASSERT_FALSE(failure) << *failure << "\n" << patch;
        EXPECT_EQ(readFile(fresh / "css/site.css"), editedSite);
        EXPECT_EQ(readFile(fresh / "css/theme.css"), editedTheme);
        EXPECT_EQ(readFile(fresh / "quarnet-override.css"), overrideRules);
        // The inline block is no file: the page stays as it was, the patch says what to do.
        EXPECT_EQ(readFile(fresh / "index.html"), sitePage);
    }
    EXPECT_NE(patch.find("# +#note { color: rgb(2, 2, 2); }\n"), std::string::npos) << patch;

    // The command line prints the same patch from the workspace the app saved.
    app().persistPreviewWorkspace();
    app().finishWorkspaceWrites();
    std::ostringstream out;
    std::ostringstream errors;
    EXPECT_EQ(printChanges(previewWorkspacePath(), 1, out, errors), 0);
    EXPECT_EQ(out.str(), patch);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(printedByTheProgram({"--print-changes", "--tab", "1"}), (Printed{0, patch}));
}

TEST_F(ChangesTest, ARevertedCopyLeavesThePatchAndItsEditorUndoesTheRevert) {
    ASSERT_TRUE(openSite());
    ASSERT_TRUE(openLinkedCopy("theme.css"));
    edit(editedTheme);
    ASSERT_TRUE(openLinkedCopy("site.css"));
    edit(editedSite);
    app().showChanges();
    const auto theme = entryTitled("css/theme.css");
    ASSERT_TRUE(theme);
    EXPECT_TRUE(theme->actionable);

    // The copy that is not in the editor comes into it, and goes back in one undoable step.
    app().revertChange(*theme);
    EXPECT_EQ(app().tabState().activeSource, copyKey("css/theme.css"));
    EXPECT_EQ(app().editorText(), themeCSS);
    EXPECT_TRUE(waitForStyle(app().web, "h1", "color", "rgb(10, 10, 10)"));
    EXPECT_EQ(status(), L("元の CSS に戻しました: %@", "css/theme.css"));
    EXPECT_FALSE(entryTitled("css/theme.css"));
    EXPECT_TRUE(entryTitled("css/site.css"));
    EXPECT_EQ(activePatch().find("theme.css"), std::string::npos);

    app().code->undo();
    EXPECT_EQ(app().editorText(), editedTheme);
    EXPECT_FALSE(app().code->canUndo());
    EXPECT_TRUE(runUntil([&] { return entryTitled("css/theme.css").has_value(); }))
        << "the list follows the undo once typing rests";
}

TEST_F(ChangesTest, TheWindowListsTheActiveTabOrEveryTabAndOnlyTheActiveOneTakesCommands) {
    ASSERT_TRUE(openSite());
    edit("#title { color: rgb(7, 7, 7); }");
    app().addPreviewTab(std::nullopt);
    ASSERT_TRUE(waitForPage(tab(1)));
    edit("#usage { color: rgb(8, 8, 8); }");

    app().showChanges();
    ASSERT_EQ(changesWindow().entries().size(), 1u);
    EXPECT_EQ(changesWindow().entries()[0].tabNumber, 2);

    changesWindow().allTabsSwitch().set_active(true);
    ASSERT_EQ(changesWindow().entries().size(), 2u);
    const ChangeEntry first = changesWindow().entries()[0];
    EXPECT_EQ(first.tabNumber, 1);
    EXPECT_FALSE(first.actionable);
    changesWindow().selectEntry(0);
    EXPECT_FALSE(changesWindow().revertButton().get_sensitive());
    EXPECT_NE(changesWindow().note().get_text().raw().find(
                  L("このタブを表示すると、元に戻したり最新の CSS に合わせたりできます。")),
              std::string::npos);
    const std::string all = patchText(app().collectChanges(ChangesScope::allTabs));
    EXPECT_LT(all.find(L("Quarnet — タブ %@: %@", 1, (site() / "index.html").string())),
              all.find(L("Quarnet — タブ %@: %@", 2, L("サンプルページ"))));

    // A command for a tab that is not on screen does nothing.
    app().revertChange(first);
    EXPECT_EQ(tab(0).state.overrideCSS, "#title { color: rgb(7, 7, 7); }");

    // Switching tabs refills the list for the tab that is now active.
    changesWindow().allTabsSwitch().set_active(false);
    app().selectPreviewTab(0);
    ASSERT_EQ(changesWindow().entries().size(), 1u);
    EXPECT_EQ(changesWindow().entries()[0].tabNumber, 1);
    EXPECT_TRUE(changesWindow().entries()[0].actionable);
}

TEST_F(ChangesTest, AWorkspaceWithoutBasesRestoresAndComparesWithThePagesText) {
    writeSite();
    // A workspace from before bases were kept: the copy's text only, under the key the
    // bridge gives the stylesheet (the folder's origin is the same in every run).
    const std::string origin = grantFolder(site());
    const std::string key = origin + "/index.html|sheet:link:" + origin + "/css/theme.css#0";
    PreviewTabState state;
    state.location = PreviewLocation{*fileURL(site() / "index.html"), *fileURL(site())};
    state.virtualCache[key] = editedTheme;
    const std::string bytes = encodeWorkspace(PreviewWorkspace{{state}, state.id});
    ASSERT_EQ(bytes.find("virtualBase"), std::string::npos);
    writeDataFile("Preview/preview-tabs.json", bytes);

    launch();
    ASSERT_TRUE(waitForPage(tab(0)));
    app().showChanges();
    ASSERT_TRUE(runUntil([&] { return entryTitled("css/theme.css").has_value(); }));
    const auto theme = entryTitled("css/theme.css");
    EXPECT_EQ(theme->change.origin, BaseOrigin::currentPage);
    EXPECT_EQ(theme->change.base, themeCSS);
    EXPECT_NE(activePatch().find("# " + L("%@: 元のテキストが保存されていないため、ページの現在の "
                                          "CSS と比べています",
                                          "css/theme.css")),
              std::string::npos);
}

} // namespace
} // namespace quarnet
