/*
 * Drives the command that prints workspace edits as a patch, from a workspace file on disk to exit
 * status, standard output and error text. Tab states are built in memory, encoded, written to a
 * temporary folder and read back by printChanges, so the encoding is exercised along the way. The
 * expected patches mostly come from tabChanges and patchText themselves, which ties the command to
 * those functions; a few literal fragments pin the diff format. Status 0 covers an empty patch
 * too, while 2 stands for a request that could not be carried out.
 */
#include "changes/model/ChangesCommand.hpp"

#include "TemporaryFolder.hpp"
#include "changes/model/StylesheetChanges.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/WorkspaceCoding.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace quarnet {
namespace {

using quarnet::testing::TemporaryFolder;

const std::string page = "https://a.test/index.html";
// A copy's key joins the page address, a "|" and the sheet's own identifier. It is built from
// page, so page has to be defined first in this file.
const std::string sheet = page + "|sheet:link:https://a.test/css/a.css#0";

// Collects the three results of one run, so a test can check that a failure leaves the patch
// output empty.
struct Printed {
    int status = 0;
    std::string out;
    std::string errors;
};

// Runs the command against string streams. Leaving the tab out passes nullopt, which asks for the
// changes of the whole workspace.
Printed print(const std::filesystem::path& workspace, std::optional<int> tab = std::nullopt) {
    std::ostringstream out;
    std::ostringstream errors;
    const int status = printChanges(workspace, tab, out, errors);
    return {status, out.str(), errors.str()};
}

// Gives a tab whose sole edit is its added CSS; the second part of the location stays empty, so
// the tab has no local folder to compare with.
PreviewTabState editedTab(const std::string& css) {
    PreviewTabState state;
    state.location = PreviewLocation{page, std::nullopt};
    state.overrideCSS = css;
    return state;
}

TEST(ChangesCommandTest, PrintsThePatchOfEveryTabOrOfOne) {
    TemporaryFolder folder;
    PreviewTabState first = editedTab("h1 {}\n");
    // The cache holds the edited text and the base holds the text it started from. Both use the
    // same key, and the patch is the difference between them.
    first.virtualCache[sheet] = "a { color: red; }\n";
    first.virtualBase[sheet] = "a {}\n";
    // A comment alone does not count as a change, so this tab adds nothing to the patch but still
    // takes up position 2.
    const PreviewTabState unchanged = editedTab("/* nothing */");
    const PreviewTabState third = editedTab("p {}\n");
    const auto file =
        folder.write("preview-tabs.json",
                     encodeWorkspace(PreviewWorkspace{{first, unchanged, third}, first.id}));

    const Printed all = print(file);
    EXPECT_EQ(all.status, 0);
    // Tab numbers count from 1 by position in the workspace, skipped tabs included: the third tab
    // is reported as 3, not as 2.
    EXPECT_EQ(all.out, patchText({tabChanges(first, 1, nullptr), tabChanges(third, 3, nullptr)}));
    EXPECT_NE(all.out.find("diff --git a/css/a.css b/css/a.css\n"), std::string::npos);
    EXPECT_EQ(all.errors, "");

    const Printed one = print(file, 3);
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.out, patchText({tabChanges(third, 3, nullptr)}));

    // An existing tab without changes is a success with empty output, unlike tab 4 below, which
    // does not exist and gives status 2.
    const Printed none = print(file, 2);
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");

    const Printed beyond = print(file, 4);
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.out, "");
    // The message names the requested tab first and the number of tabs second, here 4 and 3.
    EXPECT_EQ(beyond.errors, L("タブ %@ はありません（タブは %@ 個です）", 4, 3) + "\n");
}

TEST(ChangesCommandTest, AnOldWorkspaceWithoutBasesExportsAgainstTheLocalFiles) {
    TemporaryFolder folder;
    folder.write("site/index.html", "<!doctype html>");
    folder.write("site/css/a.css", "a {}\n");
    PreviewTabState state;
    state.location = PreviewLocation{testing::fileURL(folder.path() / "site/index.html"),
                                     testing::fileURL(folder.path() / "site")};
    // Local pages are keyed by a quarnet-local address, not by the file URL in the location. The
    // command has to map "/css/a.css" back to the folder to find the file on disk.
    const std::string key =
        "quarnet-local://ab12/index.html|sheet:link:quarnet-local://ab12/css/a.css#0";
    state.virtualCache[key] = "a { color: teal; }\n";
    // Written as a workspace from before bases were kept: no "virtualBase" key at all.
    const std::string bytes = encodeWorkspace(PreviewWorkspace{{state}, state.id});
    // Guards the premise of the test: if the encoder wrote an empty virtualBase, the file would no
    // longer look like an old workspace and the checks below would prove less.
    ASSERT_EQ(bytes.find("virtualBase"), std::string::npos);
    const Printed printed = print(folder.write("preview-tabs.json", bytes));
    EXPECT_EQ(printed.status, 0);
    // The substitute base is announced in the patch itself, on a line that starts with "# ".
    EXPECT_NE(printed.out.find("# " +
                               L("%@: 元のテキストが保存されていないため、ページの現在の CSS と比べ"
                                 "ています",
                                 "css/a.css")),
              std::string::npos)
        << printed.out;
    // The removed line can come only from site/css/a.css on disk, as the workspace holds nothing
    // but the edited text.
    EXPECT_NE(printed.out.find("-a {}\n+a { color: teal; }\n"), std::string::npos) << printed.out;
}

TEST(ChangesCommandTest, AMissingOrUnreadableWorkspaceIsExitStatusTwoWithAMessage) {
    TemporaryFolder folder;
    const Printed missing = print(folder.path() / "none.json");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.errors.find((folder.path() / "none.json").string()), std::string::npos);

    // The JSON breaks off inside the array, so the file can be read but not parsed.
    const Printed broken = print(folder.write("broken.json", "{\"tabs\": ["));
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.out, "");
    EXPECT_FALSE(broken.errors.empty());
}

TEST(ChangesCommandTest, OnlyTheSwitchRunsTheCommandAndABadTabNumberIsRefused) {
    const char* launch[] = {"quarnet", "https://a.test/"};
    // nullopt means that the arguments are not for this command and a normal launch may go on; a
    // number is the exit status of a command that was recognized.
    EXPECT_EQ(runChangesCommand(2, const_cast<char**>(launch)), std::nullopt);
    const char* badTab[] = {"quarnet", "--print-changes", "--tab", "zero"};
    // The count passed must equal the array's length, as these arrays have no terminating null
    // pointer. The cast merely fits string literals to the char** of main.
    EXPECT_EQ(runChangesCommand(4, const_cast<char**>(badTab)), 2);
    const char* unknown[] = {"quarnet", "--print-changes", "--verbose"};
    EXPECT_EQ(runChangesCommand(3, const_cast<char**>(unknown)), 2);
}

} // namespace
} // namespace quarnet
