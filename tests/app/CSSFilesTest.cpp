// The CSS file commands on the real controller: exact bytes to and from files, the clipboard,
// the replace confirmation, the error alerts and the remembered tab of a file chooser.

#include "app/CSSEditorView.hpp"
#include "app/CSSFileTransfers.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/FileURL.hpp"
#include "tabs/model/WorkspaceCoding.hpp"
#include "tabs/model/WorkspaceFile.hpp"
#include "tests/app/BadPaths.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <string>

namespace quarnet {
namespace {

using testing::fileBytes;
using testing::runUntil;

// Drives the running controller through its CSS commands and checks what each leaves behind in the
// editor, on disk and on screen. A test puts text into the editor or a file under the temporary
// folder, calls a command, answers the dialog or file chooser it raises, and pumps the main loop
// until the transfers have ended. Then it compares the editor text, the bound file, the unsaved
// flag, the window title and the file's bytes. The order matters: a check made before
// waitForFiles() could see the state from before the worker's answer. The parameterised suites run
// one such body over many texts, unreadable files or bad paths.
void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // bytes are on disk before a command reads them. Binary mode and the explicit size keep CR LF
    // pairs and NUL bytes as they are.
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test starts with the application already launched, because SetUp() launches it after the
// base fixture is ready.
class CSSFilesTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
    }

    [[nodiscard]] std::string status() const { return controller().editorViews.status->get_text(); }

    // Binds the editor to a file holding `text`, with nothing unsaved.
    std::filesystem::path startFromFile(const std::string& name, std::string_view text) {
        // Goes through the real read command instead of setting the state directly, so the
        // binding, the title and the unsaved flag come out as they would after a user's open.
        const std::filesystem::path file = temporaryFolder() / name;
        writeFile(file, text);
        controller().readCSS(file);
        // EXPECT and not ASSERT: a GoogleTest ASSERT returns without a value, which does not
        // compile in a function that returns a path.
        EXPECT_TRUE(waitForFiles());
        return file;
    }

    // Files are read and written on worker threads; their answers come through the main loop.
    static bool waitForFiles() {
        // Transfers still running are the condition, not their success: a failed read or write
        // also ends the wait, and the alert tells the two apart.
        return runUntil([] { return !cssFileTransfersRunning(); });
    }

    // Keeps the main loop turning until the dialog is gone, since a response or a close need not
    // have taken effect by the time the call returns.
    bool waitForNoDialog() {
        return runUntil([] { return openDialog() == nullptr; });
    }
};

// One text for the round trip; the name becomes the last part of the test's name, so it may hold
// only letters, digits and underscores and must be unique in the suite.
struct RoundTripCase {
    const char* name;
    std::string text;
};

// GoogleTest finds this overload by the argument's namespace and prints the name instead of a dump
// of the object's bytes.
void PrintTo(const RoundTripCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second
// ::testing::Test base beside the one the fixture already has.
class CSSRoundTripTest : public CSSFilesTest,
                         public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(CSSRoundTripTest, SavingAndReadingBackKeepsEveryByte) {
    const std::filesystem::path file = temporaryFolder() / "round-trip.css";
    controller().replaceCode(GetParam().text, Undo::discardHistory);
    controller().writeCSS(file);
    ASSERT_TRUE(waitForFiles());
    // fileBytes() answers an optional, so a file that was not written differs even from the empty
    // text: the Empty case passes only if saving really creates a file of zero bytes.
    EXPECT_EQ(fileBytes(file), GetParam().text);
    EXPECT_FALSE(controller().tabState().dirty);

    // Different text goes in first, so that the comparison after the read cannot succeed on what
    // the editor still held from the save.
    controller().replaceCode("other {}", Undo::discardHistory);
    controller().readCSS(file);
    ASSERT_TRUE(waitForFiles());
    EXPECT_EQ(controller().editorText(), GetParam().text);
    EXPECT_EQ(controller().cssFile(), file);
    EXPECT_FALSE(controller().tabState().dirty);
    // Reading a file starts a fresh history: undo must not bring back "other {}" while the editor
    // is bound to the file just read.
    EXPECT_FALSE(controller().code->canUndo());
    EXPECT_EQ(controller().windowTitle(), "Quarnet — round-trip.css");
    EXPECT_EQ(status(), L("CSS を読み込みました"));
}

// Texts that a careless conversion would alter: no final line feed, a lone CR, an unclosed
// comment, a character outside the basic plane, a byte order mark. The byte order mark literal is
// split in two because a hexadecimal escape takes as many hex digits as follow, and the "a" of "a
// {}" would be read as part of \xBF.
INSTANTIATE_TEST_SUITE_P(
    CSSFilesTexts, CSSRoundTripTest,
    ::testing::Values(RoundTripCase{"JapaneseWithoutFinalLineFeed",
                                    "/* 見出しの色 */\n.見出し { content: \"こんにちは\" }"},
                      RoundTripCase{"IncompleteRule", "a { color: red; /* not closed"},
                      RoundTripCase{"UnknownSyntax", "@future-rule x { ??? } a { b: c }\n"},
                      RoundTripCase{"CarriageReturns", "a {}\r\nb {}\r"},
                      RoundTripCase{"AstralCharacter", "a::after { content: \"😀\" }"},
                      RoundTripCase{"LeadingByteOrderMark", "\xEF\xBB\xBF"
                                                            "a {}"},
                      RoundTripCase{"Empty", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// One file that must not be opened, with the reason the alert has to give. The reason is a
// function, so its localized text is looked up when the test runs and not while the suite is being
// registered.
struct UnreadableCase {
    const char* name;
    // None: the file does not exist.
    std::optional<std::string> bytes;
    // The alert's explanation.
    std::function<std::string()> detail;
};

void PrintTo(const UnreadableCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class UnreadableCSSTest : public CSSFilesTest,
                          public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableCSSTest, ShowsAnErrorAndChangesNothing) {
    // Starts from a bound file plus one typed character, so the text, the binding, the title and
    // the unsaved flag each hold something a failed read could wrongly reset.
    const std::filesystem::path bound = startFromFile("bound.css", "a {}");
    typeText("b");
    const std::string text = controller().editorText();
    const std::string title = controller().windowTitle();

    const std::filesystem::path file = temporaryFolder() / "unreadable.css";
    // Without bytes nothing is written, and the read meets a path that does not exist.
    if (GetParam().bytes) {
        writeFile(file, *GetParam().bytes);
    }
    controller().readCSS(file);
    ASSERT_TRUE(waitForFiles());

    Gtk::MessageDialog* alert = openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->get_transient_for(), controller().window.get());
    EXPECT_EQ(std::string(alert->property_text().get_value()),
              L("CSS ファイル「%@」を読み込めませんでした", "unreadable.css"));
    EXPECT_EQ(std::string(alert->property_secondary_text().get_value()), GetParam().detail());
    // The controller counts as busy with a dialog for as long as the alert is open, and must be
    // free again once it is answered.
    EXPECT_TRUE(controller().isShowingDialog());
    EXPECT_EQ(controller().editorText(), text);
    EXPECT_EQ(controller().cssFile(), bound);
    EXPECT_EQ(controller().windowTitle(), title);
    EXPECT_TRUE(controller().tabState().dirty);

    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::OK));
    EXPECT_TRUE(waitForNoDialog());
    EXPECT_FALSE(controller().isShowingDialog());
    EXPECT_EQ(controller().editorText(), text);
}

// The offset counts bytes from zero: in the first case the opening quote is byte 13 and \xC3 is
// byte 14. \xC3 starts a two-byte sequence, but \x28 is no continuation byte, so 14 is the one
// reported. Strings with a NUL are built with their length (5 and 3), because the constructor for
// plain C strings would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    CSSFilesUnreadable, UnreadableCSSTest,
    ::testing::Values(UnreadableCase{"InvalidUtf8", "a { content: \"\xC3\x28\" }",
                                     [] {
                                         return L("UTF-8 のテキストファイルではありません"
                                                  "（オフセット %@ のバイトが不正です）。",
                                                  14);
                                     }},
                      UnreadableCase{"NulCharacter", std::string("a {\0}", 5),
                                     [] { return L("NUL 文字を含むファイルは開けません"); }},
                      // The first problem is the one named.
                      UnreadableCase{"NulBeforeInvalidUtf8", std::string("a\0\xFF", 3),
                                     [] { return L("NUL 文字を含むファイルは開けません"); }},
                      UnreadableCase{"Missing", std::nullopt,
                                     [] { return L("ファイルが見つかりません。"); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CSSFilesTest, TheWorkspaceKnowsAtOnceWhichFileTheTextBelongsTo) {
    // What a restart after a crash right now would bind the tab to.
    const auto savedBinding = [&]() -> std::pair<std::optional<std::string>, bool> {
        // Workspace writes may still be pending; they are finished first, so the file read next
        // holds the present state.
        controller().finishWorkspaceWrites();
        const auto bytes = fileBytes(previewWorkspacePath());
        const auto workspace = bytes ? decodeWorkspace(*bytes) : std::nullopt;
        // An unreadable file, undecodable bytes and an empty tab list all end here. The pair
        // returned says unsaved, which neither comparison below expects, so the caller's check
        // fails too.
        if (!workspace || workspace->tabs.empty()) {
            ADD_FAILURE() << "no workspace";
            return {std::nullopt, true};
        }
        return {workspace->tabs.front().cssFile, workspace->tabs.front().dirty};
    };
    const std::filesystem::path opened = startFromFile("opened.css", "a { color: red; }");
    EXPECT_EQ(savedBinding(), std::make_pair(fileURL(opened), false));

    // Typing makes the tab unsaved, so the second check proves that saving under a new name both
    // moved the binding from opened.css to saved-as.css and cleared the flag.
    typeText("b");
    const std::filesystem::path saved = temporaryFolder() / "saved-as.css";
    controller().writeCSS(saved);
    ASSERT_TRUE(waitForFiles());
    EXPECT_EQ(savedBinding(), std::make_pair(fileURL(saved), false));
}

TEST_F(CSSFilesTest, ReplacingUnsavedTextAsksFirstAndReturnCancels) {
    typeText("x");
    ASSERT_TRUE(controller().tabState().dirty);
    const std::string text = controller().editorText();

    // With unsaved text the command stops at a question; the chooser is requested only after the
    // question is accepted.
    controller().openCSS();
    Gtk::MessageDialog* alert = openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(std::string(alert->property_text().get_value()),
              L("編集中の CSS を置き換えますか？"));
    EXPECT_EQ(std::string(alert->property_secondary_text().get_value()),
              L("保存していない変更は置き換えられます。必要なら先に CSS を保存してください。"));
    auto* cancel =
        dynamic_cast<Gtk::Button*>(alert->get_widget_for_response(Gtk::ResponseType::CANCEL));
    auto* replace =
        dynamic_cast<Gtk::Button*>(alert->get_widget_for_response(Gtk::ResponseType::ACCEPT));
    ASSERT_NE(cancel, nullptr);
    ASSERT_NE(replace, nullptr);
    EXPECT_EQ(std::string(cancel->get_label()), L("キャンセル"));
    EXPECT_EQ(std::string(replace->get_label()), L("置き換える"));
    // Cancel comes directly before Replace in the button row.
    EXPECT_EQ(cancel->get_next_sibling(), replace);

    // Return activates the dialog's default button. That has to be Cancel, so a stray key press
    // does not lose the unsaved text.
    EXPECT_TRUE(pressReturnInDialog());
    EXPECT_TRUE(waitForNoDialog());
    EXPECT_FALSE(fileChooserRequest());
    EXPECT_EQ(controller().editorText(), text);
    EXPECT_TRUE(controller().tabState().dirty);

    // Escape and the close button answer nothing either.
    controller().openCSS();
    ASSERT_NE(openDialog(), nullptr);
    openDialog()->close();
    EXPECT_TRUE(waitForNoDialog());
    EXPECT_FALSE(fileChooserRequest());
    EXPECT_FALSE(controller().isShowingDialog());

    controller().openCSS();
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    ASSERT_TRUE(fileChooserRequest());
    EXPECT_EQ(fileChooserRequest()->action, FileChooserAction::open);
    EXPECT_EQ(fileChooserRequest()->filter.patterns, std::vector<std::string>{"*.css"});
    const std::filesystem::path file = temporaryFolder() / "chosen.css";
    writeFile(file, "chosen {}");
    // The answer starts the same kind of background read as readCSS(), so the wait is needed
    // before the text is checked.
    EXPECT_TRUE(answerFileChooser(file));
    ASSERT_TRUE(waitForFiles());
    EXPECT_EQ(controller().editorText(), "chosen {}");
    EXPECT_EQ(controller().cssFile(), file);
    EXPECT_FALSE(controller().tabState().dirty);
}

TEST_F(CSSFilesTest, OpeningWithNothingUnsavedGoesStraightToTheChooser) {
    startFromFile("saved.css", "saved {}");
    controller().openCSS();
    EXPECT_EQ(openDialog(), nullptr);
    ASSERT_TRUE(fileChooserRequest());
    // No message dialog is open here, yet the controller reports one: a pending file chooser
    // counts as well.
    EXPECT_TRUE(controller().isShowingDialog());
    // An empty answer stands for a cancelled chooser; the text and the saved state have to survive
    // it.
    EXPECT_TRUE(answerFileChooser(std::nullopt));
    EXPECT_FALSE(controller().isShowingDialog());
    EXPECT_EQ(controller().editorText(), "saved {}");
}

TEST_F(CSSFilesTest, SaveAsProposesOverrideCSSThenTheFileItSavedTo) {
    controller().saveAs();
    ASSERT_TRUE(fileChooserRequest());
    EXPECT_EQ(fileChooserRequest()->action, FileChooserAction::save);
    EXPECT_EQ(fileChooserRequest()->proposedName, "override.css");
    const std::filesystem::path file = temporaryFolder() / "chosen.css";
    EXPECT_TRUE(answerFileChooser(file));
    ASSERT_TRUE(waitForFiles());
    EXPECT_EQ(fileBytes(file), controller().editorText());
    EXPECT_EQ(controller().windowTitle(), "Quarnet — chosen.css");
    EXPECT_EQ(status(), L("CSS を保存しました: %@", "chosen.css"));

    // The second request shows that the proposal follows the binding: the name and the folder now
    // come from the file just saved, not from the default.
    controller().saveAs();
    ASSERT_TRUE(fileChooserRequest());
    EXPECT_EQ(fileChooserRequest()->proposedName, "chosen.css");
    EXPECT_EQ(fileChooserRequest()->folder, temporaryFolder());
    EXPECT_TRUE(answerFileChooser(std::nullopt));

    // With a file bound, saving writes there without asking.
    typeText("b {}");
    controller().saveCSS();
    ASSERT_TRUE(waitForFiles());
    EXPECT_FALSE(fileChooserRequest());
    EXPECT_EQ(fileBytes(file), controller().editorText());
    EXPECT_FALSE(controller().tabState().dirty);
}

TEST_F(CSSFilesTest, SavingKeepsTheReplacedFilesModeAndLinkAndReportsFailures) {
    const std::filesystem::path target = temporaryFolder() / "shared.css";
    writeFile(target, "old {}");
    // Mode 0640 is chosen to differ from the 0644 a new file gets under the common umask 022, so a
    // save that created a new file with the default mode would be noticed.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    const std::filesystem::path link = temporaryFolder() / "link.css";
    std::filesystem::create_symlink(target, link);
    controller().replaceCode("new {}", Undo::discardHistory);

    // The write goes through the link: the link stays a link, its target receives the bytes, and
    // the tab is bound to the path the user chose, not to the resolved one.
    controller().writeCSS(link);
    ASSERT_TRUE(waitForFiles());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(fileBytes(target), "new {}");
    // status() follows links and the mask keeps just the mode bits, so the comparison is with
    // exactly 0640.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(controller().cssFile(), link);

    typeText("x");
    const std::string title = controller().windowTitle();
    // The folder "missing" was never created, so the write fails. The tab must then stay bound to
    // the link and remain unsaved, or the typed text would pass for saved.
    controller().writeCSS(temporaryFolder() / "missing" / "never.css");
    ASSERT_TRUE(waitForFiles());
    Gtk::MessageDialog* alert = openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(std::string(alert->property_text().get_value()),
              L("CSS ファイル「%@」を保存できませんでした", "never.css"));
    EXPECT_EQ(controller().cssFile(), link);
    EXPECT_EQ(controller().windowTitle(), title);
    EXPECT_TRUE(controller().tabState().dirty);
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::OK));
    EXPECT_TRUE(waitForNoDialog());
}

TEST_F(CSSFilesTest, CopyPutsExactlyTheEditorTextOnTheClipboard) {
    // An unclosed comment, non-ASCII text, a CR LF and an unknown rule: the copy has to be the raw
    // editor text, neither checked nor normalized.
    const std::string text = "a { color: red; /* 未完了 \r\n@unknown ??";
    controller().replaceCode(text, Undo::discardHistory);
    controller().copyCSS();
    EXPECT_EQ(status(), L("CSS をコピーしました"));

    const auto clipboard = controller().window->get_clipboard();
    // Empty until the callback has run, which keeps "not answered yet" apart from an empty
    // clipboard text.
    std::optional<std::string> copied;
    clipboard->read_text_async([&](Glib::RefPtr<Gio::AsyncResult>& result) {
        copied = std::string(clipboard->read_text_finish(result));
    });
    // The answer arrives through the main loop, and the callback writes into this function's local
    // variable, so the test has to wait for it here.
    ASSERT_TRUE(runUntil([&] { return copied.has_value(); }));
    EXPECT_EQ(*copied, text);
}

TEST_F(CSSFilesTest, ReloadWithoutFileOrVirtualCopyOnlyAsksForAFile) {
    const std::string text = controller().editorText();
    // Right after launch the tab has neither a file nor a virtual copy, so there is nothing to
    // reload: the command leaves a status message and opens no question.
    controller().reloadCSS();
    EXPECT_EQ(status(), L("先に CSS ファイルを読み込むか保存してください"));
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(controller().editorText(), text);
}

TEST_F(CSSFilesTest, ReloadReadsTheFileAgainAfterConfirming) {
    const std::filesystem::path file = startFromFile("reloaded.css", "first {}");
    typeText("x");
    // The file changes on disk behind the editor. Only a real second read can produce "second {}",
    // as the editor last loaded "first {}".
    writeFile(file, "second {}");

    controller().reloadCSS();
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    ASSERT_TRUE(waitForFiles());
    EXPECT_EQ(controller().editorText(), "second {}");
    EXPECT_FALSE(controller().tabState().dirty);
    EXPECT_EQ(controller().cssFile(), file);
}

// The page may navigate on its own while the question is open: the confirmed reload is only
// for the copy still open on the same document of the same tab. openVirtual starts by
// renewing the inspector's edit revision, which shows whether it ran.
TEST_F(CSSFilesTest, AConfirmedVirtualReloadIsDroppedWhenThePageMovedOnMeanwhile) {
    // The unsaved text is what makes reloadCSS() ask, which opens the gap in which the page can
    // move on.
    typeText("x");
    ASSERT_TRUE(controller().tabState().dirty);
    PreviewTab* asked = controller().activeTab;
    // A tab with no web view, used just as a different value for activeTab. It is a local
    // variable, so activeTab must point back at the real tab before the test ends.
    PreviewTab other(PreviewTabState(), GObjectPtr<WebKitWebView>(), nullptr);
    struct Meanwhile {
        const char* name;
        std::function<void(AppDelegate&)> change;
    };
    // Each case changes one thing the confirmed reload depends on: the page's navigation, the copy
    // being edited (none, or another one), or the active tab.
    const Meanwhile cases[] = {
        {"NavigationStarted", [](AppDelegate& app) { ++app.navigationGeneration; }},
        {"OverridesShown", [](AppDelegate& app) { app.tabState().activeSource.reset(); }},
        {"AnotherCopyOpened",
         [](AppDelegate& app) { app.tabState().activeSource = "other-sheet"; }},
        {"TabSwitched", [&other](AppDelegate& app) { app.activeTab = &other; }},
    };
    for (const Meanwhile& meanwhile : cases) {
        // Set again in every round because two of the cases overwrite it; without it the later
        // rounds would not start with this copy open.
        controller().tabState().activeSource = "sheet";
        const std::int64_t revision = controller().propertyEditRevision;
        controller().reloadCSS();
        ASSERT_NE(openDialog(), nullptr) << meanwhile.name;
        meanwhile.change(controller());
        EXPECT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT)) << meanwhile.name;
        // Put back before the checks, so that the unsaved flag is read from the tab the question
        // was about and not from the substitute.
        controller().activeTab = asked;
        EXPECT_EQ(controller().propertyEditRevision, revision) << meanwhile.name;
        // Still unsaved also means that the next round's reload will ask again.
        EXPECT_TRUE(controller().tabState().dirty) << meanwhile.name;
    }

    // Nothing changed: the confirmed reload goes ahead.
    controller().tabState().activeSource = "sheet";
    // The counterpart to the rounds above: had the revision not risen here, its standing still
    // there would prove nothing about the reload being dropped.
    const std::int64_t revision = controller().propertyEditRevision;
    controller().reloadCSS();
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    EXPECT_GT(controller().propertyEditRevision, revision);
    controller().tabState().activeSource.reset();
}

TEST_F(CSSFilesTest, AChooserAnswerForAnotherTabReadsAndWritesNothing) {
    // With nothing unsaved, openCSS() goes straight to the chooser, so no question has to be
    // answered first.
    const std::filesystem::path bound = startFromFile("bound.css", "bound {}");
    const std::filesystem::path other = temporaryFolder() / "other.css";
    writeFile(other, "other {}");
    PreviewTab* asked = controller().activeTab;
    PreviewTab meanwhile(PreviewTabState(), GObjectPtr<WebKitWebView>(), nullptr);

    controller().openCSS();
    ASSERT_TRUE(fileChooserRequest());
    // The tab changes between the request and its answer; the answer belongs to the tab that
    // asked, so it must neither load into this one nor into the old one.
    controller().activeTab = &meanwhile;
    EXPECT_TRUE(answerFileChooser(other));
    // Waits even though no transfer should have started: one started by mistake would then be
    // finished and show up in the checks.
    ASSERT_TRUE(waitForFiles());
    controller().activeTab = asked;
    EXPECT_EQ(controller().editorText(), "bound {}");
    EXPECT_EQ(controller().cssFile(), bound);

    const std::filesystem::path never = temporaryFolder() / "never.css";
    controller().saveAs();
    ASSERT_TRUE(fileChooserRequest());
    controller().activeTab = &meanwhile;
    EXPECT_TRUE(answerFileChooser(never));
    ASSERT_TRUE(waitForFiles());
    controller().activeTab = asked;
    // Saving is held to the same rule: the chosen file must not even be created.
    EXPECT_FALSE(std::filesystem::exists(never));
    EXPECT_EQ(controller().cssFile(), bound);
}

// Runs over the shared list of bad paths. Each case can make its object at a given path and names
// the problem the alert must explain.
class BadCSSPathTest : public CSSFilesTest,
                       public ::testing::WithParamInterface<testing::BadPathCase> {
protected:
    // The alert the read ended with says why, and the editor kept its text and file.
    void expectRefused(const std::filesystem::path& bound, const std::string& text) {
        // An ASSERT in this helper ends the helper alone; the calling test carries on with its
        // remaining checks.
        Gtk::MessageDialog* alert = openDialog();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->get_transient_for(), controller().window.get());
        // The parameter is the path whose read was refused: the chosen bad.css on the first call,
        // the tab's own file on the second.
        EXPECT_EQ(std::string(alert->property_text().get_value()),
                  L("CSS ファイル「%@」を読み込めませんでした", bound.filename().string()));
        EXPECT_EQ(std::string(alert->property_secondary_text().get_value()),
                  fileFailureText({GetParam().problem, {}}));
        EXPECT_EQ(controller().editorText(), text);
        EXPECT_TRUE(respondToDialog(Gtk::ResponseType::OK));
        EXPECT_TRUE(waitForNoDialog());
    }
};

TEST_P(BadCSSPathTest, OpenAndReloadRefuseWhatIsNotARegularFile) {
    const std::filesystem::path bound = startFromFile("bound.css", "bound {}");
    const std::filesystem::path bad = temporaryFolder() / "bad.css";
    GetParam().make(bad);

    controller().openCSS();
    ASSERT_TRUE(answerFileChooser(bad));
    ASSERT_TRUE(waitForFiles());
    // The file's name as chosen, whatever it turned out to be.
    expectRefused(bad, "bound {}");
    EXPECT_EQ(controller().cssFile(), bound);

    // The bound file replaced by the same thing: reload refuses it too.
    std::filesystem::remove(bound);
    GetParam().make(bound);
    // Gives the reload something to lose: the typed text and the unsaved flag have to outlast a
    // refusal that comes after the user agreed to replace them.
    typeText("x");
    const std::string typed = controller().editorText();
    controller().reloadCSS();
    ASSERT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    ASSERT_TRUE(waitForFiles());
    expectRefused(bound, typed);
    EXPECT_TRUE(controller().tabState().dirty);
}

INSTANTIATE_TEST_SUITE_P(CSSFilesBadPaths, BadCSSPathTest, ::testing::ValuesIn(testing::badPaths()),
                         testing::badPathName);

TEST_F(CSSFilesTest, SavingOverSomethingThatIsNotARegularFileIsRefused) {
    const std::filesystem::path pipe = temporaryFolder() / "pipe.css";
    // Relies on the first entry of the shared list being the one that makes a pipe; the is_fifo
    // check below fails if that order changes.
    testing::badPaths().front().make(pipe);
    controller().writeCSS(pipe);
    // Opening a pipe for writing normally blocks until a reader appears, and there is none here.
    // The save therefore has to recognise the pipe beforehand, or this wait would not succeed.
    ASSERT_TRUE(waitForFiles());
    Gtk::MessageDialog* alert = openDialog();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(std::string(alert->property_text().get_value()),
              L("CSS ファイル「%@」を保存できませんでした", "pipe.css"));
    // A save that writes a new file and renames it over the old one would quietly turn the pipe
    // into a regular file; the alert alone would not reveal that.
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "still the pipe, not replaced by a file";
    EXPECT_TRUE(respondToDialog(Gtk::ResponseType::OK));
    EXPECT_TRUE(waitForNoDialog());
}

} // namespace
} // namespace quarnet
