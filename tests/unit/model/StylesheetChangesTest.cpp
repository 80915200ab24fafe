/*
 * Checks how a tab's edited stylesheets become a list of changes and then one patch. The tests
 * fill a PreviewTabState by hand: virtualCache holds an edited copy, virtualBase its original
 * under the same key, and overrideCSS the tab's added rules. tabChanges compares them, asking its
 * callback for an original when none is stored, and patchText writes the result. The round trip
 * applies that patch with real tools and compares the files' bytes. The last test reads linked
 * files from a local site's folder.
 */
#include "changes/model/StylesheetChanges.hpp"

#include "TemporaryFolder.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "tests/support/PatchTools.hpp"

#include <gtest/gtest.h>

namespace quarnet {
namespace {

using quarnet::testing::TemporaryFolder;
using namespace quarnet::testing;

constexpr const char* folderOrigin = "quarnet-local://0a1b2c";

// Slashes stay and the bytes of non-ASCII characters are escaped, so a name such as テーマ reaches
// the model as %E3%83%86 and so on, and has to be decoded to find the file. The closing #0 is the
// counter a link key needs to parse.
std::string linkKey(const std::string& path) {
    const GUniquePtr<char> encoded(g_uri_escape_string(path.c_str(), "/", FALSE));
    return std::string(folderOrigin) + "/index.html|sheet:link:" + folderOrigin + "/" +
           encoded.get() + "#0";
}

// The number is the block's place in its page and comes back in the change's title, as the 2 of
// blockKey(2) does below.
std::string blockKey(int number) {
    return std::string(folderOrigin) + "/index.html|sheet:style:" + std::to_string(number);
}

// A local page's tab whose folder is `site`.
PreviewTabState siteTab(const std::filesystem::path& site, const std::string& page = "index.html") {
    PreviewTabState state;
    // The page may lie in a subfolder, but the second URL is always the site's root, from which
    // patch paths are counted.
    state.location = PreviewLocation{testing::fileURL(site / page), testing::fileURL(site)};
    return state;
}

// The path is relative to the site folder; base is the text on disk before the patch, and copy is
// what the patch has to make of it.
struct SiteFile {
    std::string path;
    std::string base;
    std::string copy;
};

struct RoundTripCase {
    const char* name;
    std::vector<SiteFile> files;
};

void PrintTo(const RoundTripCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

class PatchRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

// The patch turns each original file into its edited copy byte for byte, with either tool
// users apply patches with, and adds the override CSS as a new file.
TEST_P(PatchRoundTripTest, AppliedInTheSiteFolderGivesTheCopiesByteForByte) {
    TemporaryFolder folder;
    const std::filesystem::path site = folder.path() / "site";
    folder.write("site/index.html", "<!doctype html>");
    PreviewTabState state = siteTab(site);
    for (const SiteFile& file : GetParam().files) {
        // The same base goes to the disk and to virtualBase, so the tools meet exactly the text
        // the patch was made against.
        folder.write("site/" + file.path, file.base);
        state.virtualCache[linkKey(file.path)] = file.copy;
        state.virtualBase[linkKey(file.path)] = file.base;
    }
    // An inline block has no stylesheet file to patch. It is edited here so that its part of the
    // patch has to get past both tools, with index.html unchanged at the end.
    state.virtualCache[blockKey(1)] = "p { color: blue; }\n";
    state.virtualBase[blockKey(1)] = "p { color: red; }\n";
    // There is no final newline, so the new file's section has to carry that as well for the bytes
    // to match.
    state.overrideCSS = "/* mine */\nh1 { color: rgb(1, 2, 3); }";
    const std::string patch = patchText({tabChanges(state, 1, nullptr)});
    // The patch is written beside the site folder, not in it, so it is not copied along with the
    // site.
    const auto patchFile = folder.write("changes.patch", patch);

    for (const PatchTool& tool : patchTools()) {
        SCOPED_TRACE(tool.name);
        const std::filesystem::path applied = folder.path() / tool.name;
        // Each tool starts from its own copy of the site; a shared one would already be patched
        // when the second tool runs.
        std::filesystem::copy(site, applied, std::filesystem::copy_options::recursive);
        const auto failure = applyPatch(tool, applied, patchFile);
        ASSERT_FALSE(failure) << *failure << "\n" << patch;
        for (const SiteFile& file : GetParam().files) {
            EXPECT_EQ(readFile(applied / file.path), file.copy) << file.path;
        }
        EXPECT_EQ(readFile(applied / "quarnet-override.css"), state.overrideCSS);
        EXPECT_EQ(readFile(applied / "index.html"), "<!doctype html>");
    }
}

// Every line differs, as in ".rule-7 { margin: 7px; }", so a hunk applied at the wrong place
// cannot match by chance.
std::string numberedLines(int count, const std::string& ending) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        text += ".rule-" + std::to_string(line) + " { margin: " + std::to_string(line) + "px; }" +
                ending;
    }
    return text;
}

// The cases cover line ends (CRLF kept, a final newline missing, added or removed), an escaped
// file name, and files that become or start out empty. In the long file sixty unchanged lines part
// the two edits, and the line added at the top moves the later edit's new line numbers by one.
INSTANTIATE_TEST_SUITE_P(
    Sites, PatchRoundTripTest,
    ::testing::Values(
        RoundTripCase{"TwoSheetsCRLFAndNoFinalNewline",
                      {{"css/site.css", "a {\r\n  color: red;\r\n}\r\n",
                        "a {\r\n  color: green;\r\n}\r\nb {}\r\n"},
                       {"css/print.css", "@media print {\n  a { color: black; }\n}",
                        "@media print {\n  a { color: gray; }\n}"}}},
        RoundTripCase{"FinalNewlineAddedAndRemoved",
                      {{"a.css", "a {}", "a {}\n"}, {"b.css", "b {}\n", "b {}"}}},
        RoundTripCase{"JapaneseNameWithASpace", {{"テーマ/基本 スタイル.css", "x {}\n", "y {}\n"}}},
        RoundTripCase{"EditsFarApartInALongFile",
                      {{"long.css", numberedLines(60, "\n"),
                        "/* top */\n" + numberedLines(60, "\n") + "/* end */\n"}}},
        RoundTripCase{"EmptiedAndFilled",
                      {{"gone.css", "a { color: red; }\n", ""}, {"new.css", "", "b {}\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StylesheetChangesTest, ListsChangedCopiesThenTheOverrideCSS) {
    TemporaryFolder folder;
    PreviewTabState state = siteTab(folder.path());
    state.virtualCache[linkKey("b.css")] = "b { color: blue; }\n";
    state.virtualBase[linkKey("b.css")] = "b {}\n";
    // Opened and left as it was, or reverted: no change.
    state.virtualCache[linkKey("a.css")] = "a {}\n";
    state.virtualBase[linkKey("a.css")] = "a {}\n";
    state.virtualCache[blockKey(2)] = "p {}";
    state.virtualBase[blockKey(2)] = "";
    state.overrideCSS = "h1 {}";

    const TabChanges changes = tabChanges(state, 3, nullptr);
    EXPECT_EQ(changes.number, 3);
    EXPECT_TRUE(changes.local);
    EXPECT_EQ(changes.page, (folder.path() / "index.html").string());
    // Four copies and texts are stored, but a.css equals its base and drops out, leaving three.
    ASSERT_EQ(changes.changes.size(), 3u);
    EXPECT_EQ(changes.changes[0].kind, ChangeKind::file);
    EXPECT_EQ(changes.changes[0].path, "b.css");
    EXPECT_EQ(changes.changes[1].kind, ChangeKind::block);
    EXPECT_EQ(changes.changes[1].title, L("ページ内 CSS") + " 2");
    // The base is empty, so the old side reads -0,0 and the single new line is +1 without a count.
    // Only the start is compared, since "p {}" lacks a final newline and the diff may go on to say
    // so.
    EXPECT_TRUE(changes.changes[1].diff.starts_with("@@ -0,0 +1 @@\n+p {}\n"))
        << changes.changes[1].diff;
    EXPECT_EQ(changes.changes[2].kind, ChangeKind::overrideCSS);
    EXPECT_EQ(changes.changes[2].path, "quarnet-override.css");

    const std::string patch = patchText({changes});
    // The block is a comment both tools pass over; only files get sections.
    EXPECT_NE(patch.find("# +p {}\n"), std::string::npos) << patch;
    EXPECT_EQ(patch.find("diff --git a/inline"), std::string::npos);
    EXPECT_NE(patch.find("diff --git a/b.css b/b.css\n"), std::string::npos);
    EXPECT_EQ(patch.find("a.css"), std::string::npos);
}

TEST(StylesheetChangesTest, NothingToExportGivesAnEmptyPatch) {
    PreviewTabState state;
    // Comments and blank space alone hold no rules, so this text gives no override change.
    state.overrideCSS = "/* Quarnet */\n\n  /* only comments */ \n";
    state.virtualCache["https://a.test/|sheet:link:https://a.test/a.css#0"] = "a {}";
    state.virtualBase["https://a.test/|sheet:link:https://a.test/a.css#0"] = "a {}";
    const TabChanges changes = tabChanges(state, 1, nullptr);
    EXPECT_TRUE(changes.changes.empty());
    EXPECT_EQ(patchText({changes}), "");
    EXPECT_FALSE(holdsRules(state.overrideCSS));
    EXPECT_TRUE(holdsRules("/* x */ a{}"));
}

TEST(StylesheetChangesTest, ACopyWithoutBaseIsMeasuredAgainstThePageAndSaysSo) {
    PreviewTabState state;
    state.location = PreviewLocation{"https://a.test/blog/post.html", std::nullopt};
    const std::string known = "https://a.test/blog/post.html|sheet:link:https://a.test/css/a.css#0";
    const std::string unknown =
        "https://a.test/blog/post.html|sheet:link:https://a.test/css/b.css#0";
    state.virtualCache[known] = "a { color: red; }\n";
    state.virtualCache[unknown] = "b { color: red; }\n";
    state.overrideCSS = "h1 {}\n";
    // Neither copy has a stored base, so the callback is asked for both. The known one is compared
    // with the page's current text; the other stays in the list with an empty diff, so that the
    // patch can say it was left out.
    const TabChanges changes = tabChanges(state, 1, [&](const std::string& key) {
        return key == known ? std::optional<std::string>("a {}\n") : std::nullopt;
    });
    ASSERT_EQ(changes.changes.size(), 3u);
    EXPECT_EQ(changes.changes[0].origin, BaseOrigin::currentPage);
    EXPECT_EQ(changes.changes[1].origin, BaseOrigin::unknown);
    EXPECT_EQ(changes.changes[1].diff, "");

    const std::string patch = patchText({changes});
    EXPECT_NE(patch.find(commentLine(
                  L("%@: 元のテキストが保存されていないため、ページの現在の CSS と比べています",
                    "css/a.css"))),
              std::string::npos)
        << patch;
    EXPECT_NE(patch.find("diff --git a/css/a.css b/css/a.css\n"), std::string::npos);
    EXPECT_NE(patch.find(commentLine(
                  L("%@: 元のテキストが分からないため、この変更は含まれていません", "css/b.css"))),
              std::string::npos);
    // The note above names css/b.css without the b/ prefix, so this search finds only a file
    // section.
    EXPECT_EQ(patch.find("b/css/b.css"), std::string::npos);
    // A web page's override CSS sits at the top of the site, named from there.
    EXPECT_NE(patch.find("href=\"/quarnet-override.css\""), std::string::npos);
    EXPECT_NE(patch.find("diff --git a/quarnet-override.css b/quarnet-override.css\n"),
              std::string::npos);
}

TEST(StylesheetChangesTest, TheOverrideCSSTakesItsFileNameAndSitsBesideALocalPage) {
    TemporaryFolder folder;
    PreviewTabState state = siteTab(folder.path(), "blog/post.html");
    state.overrideCSS = "h1 {}\n";
    // Only the file's name is taken from the bound URL, not its folder. With the page at
    // blog/post.html the change goes to blog/mine.css, and the link is relative to the page:
    // mine.css.
    state.cssFile = testing::fileURL(folder.path() / "elsewhere" / "mine.css");
    const TabChanges bound = tabChanges(state, 1, nullptr);
    ASSERT_EQ(bound.changes.size(), 1u);
    EXPECT_EQ(bound.changes[0].path, "blog/mine.css");
    EXPECT_NE(patchText({bound}).find("href=\"mine.css\""), std::string::npos);

    // The bound file is the copy's while a copy is in the editor.
    state.activeSource = linkKey("a.css");
    EXPECT_EQ(overrideFileName(state), "quarnet-override.css");
}

TEST(StylesheetChangesTest, AFileTwoStylesheetsLinkHasOneSection) {
    PreviewTabState state;
    const std::string first = "https://a.test/|sheet:link:https://a.test/a.css#0";
    const std::string second = "https://a.test/|sheet:link:https://a.test/a.css#1";
    state.virtualCache[first] = "a { color: red; }\n";
    state.virtualBase[first] = "a {}\n";
    state.virtualCache[second] = "a { color: blue; }\n";
    state.virtualBase[second] = "a {}\n";
    // The keys differ only in their counter, so two different copies claim one a.css with the same
    // base. A second section made against that base would no longer match once the first was
    // applied, so the later copy's lines go in as comments.
    const std::string patch = patchText({tabChanges(state, 1, nullptr)});
    EXPECT_EQ(patch.find("diff --git"), patch.rfind("diff --git")) << patch;
    EXPECT_NE(patch.find("# +a { color: blue; }\n"), std::string::npos) << patch;
}

TEST(StylesheetChangesTest, ALocalStylesheetIsReadFromItsFolderAndNeverFromOutside) {
    TemporaryFolder folder;
    folder.write("site/css/a.css", "a {}\n");
    folder.write("outside.css", "secret {}\n");
    // These two bytes are not valid UTF-8, so the file gives no text.
    folder.write("site/bad.css", "\xff\xfe");
    // The link's own path lies inside the site and only its target is outside, so comparing the
    // names alone would let it through.
    std::filesystem::create_symlink(folder.path() / "outside.css", folder.path() / "site/out.css");
    const PreviewTabState state = siteTab(folder.path() / "site");
    EXPECT_EQ(localStylesheetText(state, linkKey("css/a.css")), "a {}\n");
    EXPECT_EQ(localStylesheetText(state, linkKey("out.css")), std::nullopt);
    EXPECT_EQ(localStylesheetText(state, linkKey("missing.css")), std::nullopt);
    EXPECT_EQ(localStylesheetText(state, linkKey("bad.css")), std::nullopt);
    // A block key names no file, and below it a tab without a location has no folder to read from.
    EXPECT_EQ(localStylesheetText(state, blockKey(1)), std::nullopt);
    EXPECT_EQ(localStylesheetText(PreviewTabState{}, linkKey("css/a.css")), std::nullopt);
}

} // namespace
} // namespace quarnet
