// The bound CSS file as a live file, on the real controller and the sample page: another
// program's save comes into the editor and restyles the page, however it saves; unsaved
// edits are asked about; a file that goes away leaves the text.

#include "app/CSSFileTransfers.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/TabTestSupport.hpp"

#include <cstdio>
#include <fstream>
#include <functional>
#include <glib.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>

namespace quarnet {
namespace {

using namespace testing;

void writeInPlace(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// As many editors save: the new text into a temporary file beside it, renamed over it.
void writeAndRename(const std::filesystem::path& file, const std::string& bytes) {
    const std::filesystem::path temporary = file.parent_path() / ".live.css.swp";
    writeInPlace(temporary, bytes);
    std::filesystem::rename(temporary, file);
}

// GLib's own atomic save, as GTK editors do it.
void writeWithGLib(const std::filesystem::path& file, const std::string& bytes) {
    ASSERT_TRUE(g_file_set_contents(file.c_str(), bytes.data(), static_cast<gssize>(bytes.size()),
                                    nullptr));
}

// As editors that keep a backup save: the old file moved aside, a new one written.
void moveAsideAndWrite(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::rename(file, file.string() + "~");
    writeInPlace(file, bytes);
}

struct SaveCase {
    const char* name;
    std::function<void(const std::filesystem::path&, const std::string&)> save;
};

void PrintTo(const SaveCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class LiveCSSFileTest : public TabFixture {
protected:
    [[nodiscard]] std::string status() { return app().editorViews.status->get_text(); }

    // The sample page with the editor bound to live.css, which holds `text`.
    std::filesystem::path startBound(const std::string& text) {
        start();
        const std::filesystem::path file = temporaryFolder() / "live.css";
        writeInPlace(file, text);
        app().readCSS(file);
        EXPECT_TRUE(waitForFiles());
        EXPECT_EQ(app().editorText(), text);
        return file;
    }

    // Files are read and written on worker threads; their answers come through the main loop.
    static bool waitForFiles() {
        return runUntil([] { return !cssFileTransfersRunning(); });
    }

    // Waits for the question about the changed file and answers it.
    bool answerQuestion(Gtk::ResponseType response) {
        return runUntil([] { return openDialog() != nullptr; }) && respondToDialog(response);
    }
};

class LiveSaveTest : public LiveCSSFileTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(LiveSaveTest, AnotherProgramsSaveComesIntoTheEditorAndThePage) {
    const std::string before = "#usage { color: rgb(1, 1, 1); }\n";
    const std::filesystem::path file = startBound(before);
    ASSERT_TRUE(waitForStyle(app().web, "#usage", "color", "rgb(1, 1, 1)"));
    const auto loads = app().activeTab->serials.current;

    const std::string after = "#usage { color: rgb(2, 2, 2); }\n";
    GetParam().save(file, after);
    ASSERT_TRUE(runUntil([&] { return app().editorText() == after; }));
    EXPECT_TRUE(waitForStyle(app().web, "#usage", "color", "rgb(2, 2, 2)"));
    EXPECT_FALSE(app().tabState().dirty);
    EXPECT_EQ(app().cssFile(), file);
    EXPECT_EQ(status(), L("CSS ファイルの変更を読み込みました: %@", "live.css"));
    EXPECT_EQ(app().activeTab->serials.current, loads) << "no page reload";

    // The next save is followed as well, and what the editor showed before is an undo away.
    const std::string third = "#usage { color: rgb(3, 3, 3); }\n";
    GetParam().save(file, third);
    ASSERT_TRUE(runUntil([&] { return app().editorText() == third; }));
    app().code->undo();
    EXPECT_EQ(app().editorText(), after);
}

INSTANTIATE_TEST_SUITE_P(Saves, LiveSaveTest,
                         ::testing::Values(SaveCase{"InPlace", writeInPlace},
                                           SaveCase{"RenamedOverIt", writeAndRename},
                                           SaveCase{"GLibAtomic", writeWithGLib},
                                           SaveCase{"OldFileMovedAside", moveAsideAndWrite}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LiveCSSFileTest, UnsavedEditsAreAskedAboutAndNeitherSideIsLost) {
    const std::filesystem::path file = startBound("#usage { color: rgb(1, 1, 1); }\n");
    const std::string mine = "#usage { color: rgb(4, 4, 4); }\n";
    edit(mine);
    ASSERT_TRUE(app().tabState().dirty);

    // Keep mine: the editor and the file each stay as they are.
    writeInPlace(file, "#usage { color: rgb(5, 5, 5); }\n");
    ASSERT_TRUE(answerQuestion(Gtk::ResponseType::CANCEL));
    EXPECT_EQ(app().editorText(), mine);
    EXPECT_TRUE(app().tabState().dirty);
    EXPECT_EQ(fileBytes(file), "#usage { color: rgb(5, 5, 5); }\n");

    // Take the file's: the file's text, nothing unsaved, and mine one undo away.
    const std::string theirs = "#usage { color: rgb(6, 6, 6); }\n";
    writeAndRename(file, theirs);
    ASSERT_TRUE(answerQuestion(Gtk::ResponseType::ACCEPT));
    EXPECT_EQ(app().editorText(), theirs);
    EXPECT_FALSE(app().tabState().dirty);
    EXPECT_TRUE(waitForStyle(app().web, "#usage", "color", "rgb(6, 6, 6)"));
    app().code->undo();
    EXPECT_EQ(app().editorText(), mine);
}

TEST_F(LiveCSSFileTest, OwnSavesAreNotTakenForAnotherProgramsAndAskNothing) {
    const std::filesystem::path file = startBound("#usage { color: rgb(1, 1, 1); }\n");
    edit("#usage { color: rgb(7, 7, 7); }\n");
    app().writeCSS(file);
    ASSERT_TRUE(waitForFiles());
    edit("#usage { color: rgb(8, 8, 8); }\n");
    // A later save by another program is what the next question is about.
    writeInPlace(file, "#usage { color: rgb(9, 9, 9); }\n");
    ASSERT_TRUE(runUntil([] { return openDialog() != nullptr; }));
    EXPECT_NE(openDialog()->property_text().get_value().raw().find("live.css"), std::string::npos);
    EXPECT_EQ(app().editorText(), "#usage { color: rgb(8, 8, 8); }\n");
}

TEST_F(LiveCSSFileTest, AFileThatGoesAwayIsSaidAndTheTextStays) {
    const std::string text = "#usage { color: rgb(1, 1, 1); }\n";
    const std::filesystem::path file = startBound(text);
    std::filesystem::rename(file, temporaryFolder() / "renamed.css");
    EXPECT_TRUE(runUntil([&] {
        return status() ==
               L("CSS ファイルが移動または名前変更されました。テキストはそのままです: %@",
                 "live.css");
    }));
    EXPECT_EQ(app().editorText(), text);

    // Back in place, then removed.
    std::filesystem::rename(temporaryFolder() / "renamed.css", file);
    ASSERT_TRUE(runUntil([&] { return !app().activeTab->boundFileMissing; }));
    std::filesystem::remove(file);
    EXPECT_TRUE(runUntil([&] {
        return status() ==
               L("CSS ファイルが削除されました。テキストはそのままです: %@", "live.css");
    }));
    EXPECT_EQ(app().editorText(), text);
    EXPECT_EQ(app().cssFile(), file);
}

} // namespace
} // namespace quarnet
