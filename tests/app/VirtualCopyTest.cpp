// Opening a page stylesheet as a virtual copy in the real controller: which text the editor
// shows (the draft, or the page's text on reload), what survives opening the same copy again,
// where the record's rule is found, and which late answers are dropped.

#include "app/Preferences.hpp"
#include "app/widgets/MatchTable.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/StylesheetTestSupport.hpp"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <memory>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

// The status text of a running fetch. A test clears the status first and then expects not to find
// this text, which shows that no fetch was started.
constexpr const char* preparing = "CSS の仮想コピーを準備中…";
// Matched as a whole string, both as the context handed to copyOf and against
// MatchRecord::context, so it has to be spelled the way the page reports the condition.
constexpr const char* mediaBlock = "@media (min-width: 1px)";

class VirtualCopyTest : public testing::StylesheetFixture {
protected:
    // Asks the page for the same text the controller asked for and waits for the answer:
    // the page answers both in order, so the controller's answer has arrived by then.
    void waitForSourceAnswers(const std::string& key) {
        // The callback holds its own share of the flag, so an answer that comes after runUntil has
        // given up still writes to live memory.
        auto arrived = std::make_shared<bool>(false);
        callAsyncFunction(controller().web, bridgeWorldName(),
                          "return await window.__quarnet.source(key)", {{"key", key}},
                          [arrived](ScriptResult) { *arrived = true; });
        ASSERT_TRUE(runUntil([&] { return *arrived; }));
        roundTrip();
    }

    [[nodiscard]] std::string sourceLine() const {
        return controller().editorViews.sourceInfo->get_text();
    }

    [[nodiscard]] std::string windowTitle() const { return controller().windowTitle(); }

    // The editor's selection as the given rule of the text would be selected.
    [[nodiscard]] static TextRange ruleRange(const std::string& text, std::size_t ruleIndex) {
        // Rules are counted from zero over the whole text, and at() throws for an index the text
        // does not have. The offsets belong to the text passed in, so pass what the editor holds
        // now, not what the file held.
        const CSSDocument document(toUtf16(text));
        return document.editingRange(document.allRules().at(ruleIndex));
    }

    [[nodiscard]] static std::int64_t ruleLine(const std::string& text, std::size_t ruleIndex) {
        const CSSDocument document(toUtf16(text));
        return document.selectorLine(document.allRules().at(ruleIndex));
    }

    [[nodiscard]] TextRange editorSelection() const { return controller().code->selection(); }
};

// Rules of theme/style.css in text order: the .pair rules are the last three.
constexpr std::size_t topLevelPair = 8;
// Counted from zero: 8 is the top-level .pair, 9 and 10 are the two inside the media block. Adding
// a rule to theme/style.css before them shifts both constants.
constexpr std::size_t secondMediaPair = 10;

// One record to open and the rule it should lead to. A selector without an expected rule means the
// copy opens with an explanation instead of a selection; no selector at all means the record
// stands for the whole file.
struct TargetCase {
    const char* name;
    std::optional<std::string> selector;
    std::vector<std::string> context;
    // Counts from zero among the rules with the same selector and the same context, not over the
    // file: .pair in the media block with occurrence 1 is rule 10, and occurrence 2 finds nothing.
    std::int64_t occurrence;
    // Index into the copy's rules, none when nothing is to be selected.
    std::optional<std::size_t> rule;
};

TEST_F(VirtualCopyTest, TheRecordsRuleIsSelectedInTheCopyAndTheSourceLineSaysWhere) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    const std::string name = theme->name.value();
    const std::string text = siteFile("theme/style.css");
    // Guards the index constants: if the fixture stylesheet changes, the test stops here rather
    // than failing later with puzzling selections.
    ASSERT_EQ(toUtf8(CSSDocument(toUtf16(text)).allRules().at(topLevelPair).selector), ".pair");

    // Binds the editor to a file beforehand, so that the check after the loop shows that opening a
    // copy lets go of it.
    controller().cssFile() = temporaryFolder() / "bound.css";
    const std::vector<TargetCase> cases{
        {"the top-level rule", ".pair", {}, 0, topLevelPair},
        {"the second rule in the media block", ".pair", {mediaBlock}, 1, secondMediaPair},
        {"a third rule the block does not have", ".pair", {mediaBlock}, 2, std::nullopt},
        {"the whole file", std::nullopt, {}, 0, std::nullopt},
    };
    bool first = true;
    for (const TargetCase& example : cases) {
        SCOPED_TRACE(example.name);
        const VirtualRecord record =
            copyOf(*theme, example.selector, example.context, example.occurrence);
        // The first opening fetches; later ones find the copy already in the editor.
        if (first) {
            ASSERT_TRUE(openCopy(record));
            first = false;
        } else {
            // No wait is needed here: the text is already in the editor, so the selection and the
            // source line are checked right after the call.
            controller().openVirtual(record);
        }
        ASSERT_EQ(editorText(), text);
        if (example.rule) {
            EXPECT_EQ(editorSelection(), ruleRange(text, *example.rule));
            EXPECT_EQ(controller().tabState().selector, ".pair");
            EXPECT_EQ(controller().editorViews.selector->get_text().raw(), ".pair");
            EXPECT_EQ(sourceLine(), L("仮想コピー: %@ • %@ 行付近 • 元ファイルは変更しません", name,
                                      ruleLine(text, *example.rule)));
        } else if (example.selector) {
            // The copy is still shown when its rule cannot be found, as the text check above
            // demands. That holds for an open the user asked for; an automatic one leaves the
            // editor as it was.
            EXPECT_EQ(sourceLine(),
                      L("仮想コピーを開きました。元テキストとの正確な規則対応を確認できないため、"
                        "自動選択しません。"));
        } else {
            EXPECT_EQ(sourceLine(), L("仮想コピー: %@ • 元ファイルは変更しません", name));
        }
    }
    EXPECT_FALSE(controller().cssFile()) << "the editor is no longer bound to a file";
    EXPECT_EQ(controller().editorViews.editorTitle->get_text().raw(), L("仮想 CSS"));
    // The title carries just the last part of the path, while the source line shows the record's
    // full name.
    EXPECT_EQ(windowTitle(), L("Quarnet — 仮想 CSS: %@", "style.css"));
}

TEST_F(VirtualCopyTest, OpeningTheSameCopyAgainKeepsTypingNotYetAppliedAndTheUndoHistory) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    ASSERT_TRUE(openCopy(copyOf(*theme)));
    // Empties the status left by the first opening, which could otherwise be mistaken for a second
    // fetch.
    controller().setStatus("");

    typeText("/* typed */");
    const std::string typed = editorText();
    ASSERT_EQ(typed, "/* typed */" + siteFile("theme/style.css"));
    // Opened before the typing pause is over, so the new text is in the editor but has not been
    // applied. Taking the text from anywhere but the editor would lose it.
    controller().openVirtual(copyOf(*theme, ".pair"));

    EXPECT_EQ(editorText(), typed);
    EXPECT_TRUE(controller().code->canUndo());
    EXPECT_NE(controller().editorViews.status->get_text().raw(), L(preparing))
        << "nothing is fetched";
    // The comment typed in front adds no rule, so the index is still 8, but it moves the rule 11
    // characters along. The selection must therefore be worked out from the typed text, not from
    // the file's.
    EXPECT_EQ(editorSelection(), ruleRange(typed, topLevelPair));
    // The typing still reaches the page once its pause is over.
    EXPECT_TRUE(
        runUntil([&] { return controller().tabState().virtualCache[*theme->key] == typed; }));
    // Undoing to the very end must stop at the file's text. Had the second opening replaced the
    // text, the history would be gone or would hold an extra step.
    while (controller().code->canUndo()) {
        controller().code->undo();
    }
    EXPECT_EQ(editorText(), siteFile("theme/style.css"));
}

TEST_F(VirtualCopyTest, ALeftCopyReopensAsItsDraftAndReloadingShowsThePageText) {
    ASSERT_TRUE(openSite());
    controller().replaceCode(".added { color: red; }", Undo::record);
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    ASSERT_TRUE(openCopy(copyOf(*theme)));
    // The page's text plus one more rule, so that the draft and the page's text can be told apart
    // when the copy is reopened and when it is reloaded.
    const std::string draft = siteFile("theme/style.css") + "\n.draft { color: rgb(9, 9, 9); }\n";
    controller().replaceCode(draft, Undo::record);

    controller().showOverrides();
    EXPECT_EQ(editorText(), ".added { color: red; }");
    EXPECT_EQ(controller().editorViews.editorTitle->get_text().raw(), L("ローカル追加 CSS"));

    ASSERT_TRUE(openCopy(copyOf(*theme)));
    EXPECT_EQ(editorText(), draft) << "the draft, not the page's text";

    // Reloading (the reload command asks first) shows the page's text again.
    controller().reloadCSS();
    ASSERT_TRUE(respondToDialog(Gtk::ResponseType::ACCEPT));
    EXPECT_TRUE(runUntil([&] { return editorText() == siteFile("theme/style.css"); }));
    EXPECT_EQ(controller().tabState().activeSource, theme->key);
    // The cached draft has to be replaced as well as the editor's text, or the next opening would
    // bring the old draft back.
    EXPECT_TRUE(runUntil([&] {
        return controller().tabState().virtualCache[*theme->key] == siteFile("theme/style.css");
    }));
}

TEST_F(VirtualCopyTest, SeveralQuickOpensEndOnTheLastOneAndItsRule) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    const auto inlineBlock = inlineSource();
    const auto child = source("/site/child/style.css");
    ASSERT_TRUE(theme && inlineBlock && child);

    // The three calls follow one another without the main loop running in between, so the later
    // requests are made before an earlier answer can be handled.
    controller().openVirtual(copyOf(*theme, ".pair"));
    controller().openVirtual(copyOf(*inlineBlock, ".order"));
    controller().openVirtual(copyOf(*child, ".pair"));
    waitForSourceAnswers(*theme->key);
    waitForSourceAnswers(*child->key);

    EXPECT_EQ(controller().tabState().activeSource, child->key);
    const std::string text = siteFile("child/style.css");
    EXPECT_EQ(editorText(), text);
    EXPECT_EQ(editorSelection(), ruleRange(text, 1));
    // Uses count because looking a key up with [] would add an empty entry and so create what is
    // being ruled out.
    EXPECT_FALSE(controller().tabState().virtualCache.count(*theme->key));
    EXPECT_FALSE(controller().tabState().virtualCache.count(*inlineBlock->key));
    EXPECT_EQ(swappedCopies(), 1);
}

// Something the user does between asking for a copy and the page's answer; act runs while the
// fetch is still under way.
struct Interruption {
    const char* name;
    std::function<void(AppDelegate&)> act;
};

TEST_F(VirtualCopyTest, AFetchStillInFlightIsDroppedWhenWhatItWasForChanged) {
    const std::vector<Interruption> interruptions{
        {"the selection was cleared", [](AppDelegate& app) { app.clearSelection(); }},
        {"the added CSS was asked for", [](AppDelegate& app) { app.showOverrides(); }},
    };
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    controller().replaceCode(".mine { color: red; }", Undo::record);

    // The passes share one page, so the checks at the end of the first are also the starting point
    // of the second: no active copy, nothing cached and the user's own CSS in the editor.
    for (const Interruption& interruption : interruptions) {
        SCOPED_TRACE(interruption.name);
        controller().openVirtual(copyOf(*theme, ".pair"));
        interruption.act(controller());
        waitForSourceAnswers(*theme->key);
        EXPECT_FALSE(controller().tabState().activeSource);
        EXPECT_EQ(editorText(), ".mine { color: red; }");
        EXPECT_FALSE(controller().tabState().virtualCache.count(*theme->key));
        EXPECT_EQ(swappedCopies(), 0);
    }
}

TEST_F(VirtualCopyTest, AFetchStillInFlightStaysWithItsTabWhenAnotherTabIsShown) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    controller().replaceCode(".mine { color: red; }", Undo::record);
    // Stays valid when a tab is added, since the controller's list holds pointers and the tab
    // itself does not move.
    PreviewTab* siteTab = controller().activeTab;

    controller().openVirtual(copyOf(*theme, ".pair"));
    controller().addPreviewTab(std::nullopt);
    ASSERT_NE(controller().activeTab, siteTab);
    // The site's page answers the fetch after the other tab came to the front.
    auto arrived = std::make_shared<bool>(false);
    // Asks the site tab's own view, because waitForSourceAnswers goes through the controller's
    // current view and another tab is in front by now.
    callAsyncFunction(siteTab->view.get(), bridgeWorldName(),
                      "return await window.__quarnet.source(key)", {{"key", *theme->key}},
                      [arrived](ScriptResult) { *arrived = true; });
    ASSERT_TRUE(runUntil([&] { return *arrived; }));
    roundTrip();
    EXPECT_FALSE(controller().tabState().activeSource);
    EXPECT_EQ(editorText(), "") << "the new tab's editor is left alone";

    // Back on the site's tab, the late answer must not have been stored for it either: its editor
    // still holds the user's CSS.
    controller().selectPreviewTab(0);
    ASSERT_EQ(controller().activeTab, siteTab);
    EXPECT_FALSE(controller().tabState().activeSource);
    EXPECT_EQ(editorText(), ".mine { color: red; }");
    EXPECT_EQ(swappedCopies(), 0);
}

TEST_F(VirtualCopyTest, AnAutomaticOpenShowsTheCopyOnlyWhenItsRuleIsInTheText) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);
    controller().replaceCode(".mine { color: red; }", Undo::record);
    // A rule the page has only at run time, not in the stylesheet's text.
    inPage("document.styleSheets[0].insertRule('.runtime-only { color: red; }', "
           "document.styleSheets[0].cssRules.length)");

    controller().openVirtual(copyOf(*theme, ".runtime-only"), VirtualLoad::cacheFirst,
                             VirtualTrigger::automatic);
    // This message is the sign that the answer has been dealt with; without waiting for it, the
    // checks below would pass simply because nothing had happened yet.
    EXPECT_TRUE(
        waitForStatus(L("元の CSS で該当箇所を特定できません。編集中の内容は保持しています。")));
    EXPECT_FALSE(controller().tabState().activeSource);
    EXPECT_EQ(editorText(), ".mine { color: red; }");
    EXPECT_EQ(swappedCopies(), 0);

    // The same kind of open with a rule that is in the text: .pair, occurrence 1 in the media
    // block, which is rule 10.
    controller().openVirtual(copyOf(*theme, ".pair", {mediaBlock}, 1), VirtualLoad::cacheFirst,
                             VirtualTrigger::automatic);
    ASSERT_TRUE(runUntil([&] { return controller().tabState().activeSource == theme->key; }));
    const std::string text = siteFile("theme/style.css");
    EXPECT_EQ(editorText(), text);
    EXPECT_EQ(editorSelection(), ruleRange(text, secondMediaPair));
    EXPECT_EQ(controller().tabState().overrideCSS, ".mine { color: red; }")
        << "kept for the way back";
}

// The user can keep a click from leaving their own CSS; the choice outlives the run, and a
// match chosen from the list still opens its stylesheet.
TEST_F(VirtualCopyTest, WithOpeningOnClickOffAClickLeavesTheEditorOnTheUsersCSS) {
    // Starts from the default, which is on, so the single activation below turns the setting off.
    // A file left by an earlier run would reverse the test.
    std::filesystem::remove(preferencesFile());
    ASSERT_TRUE(openSite());
    controller().replaceCode(".mine { color: red; }", Undo::record);
    application().activate_action("open-page-css-on-click");
    EXPECT_FALSE(controller().opensPageCSS());
    EXPECT_FALSE(opensPageCSSOnClick()) << "kept for the next run";

    inBridge("window.__quarnet.select('#pair', true)");
    // Waits for the matches too, as row 0 is chosen from them further down.
    ASSERT_TRUE(runUntil([&] {
        return controller().tabState().element == "#pair" && !controller().matched.empty();
    }));
    roundTrip();
    EXPECT_FALSE(controller().tabState().activeSource);
    EXPECT_EQ(editorText(), ".mine { color: red; }");

    controller().editorViews.matchTable->selectRow(0);
    controller().selectMatchRow();
    // Asks just for some active source, since which stylesheet row 0 belongs to is not fixed here.
    EXPECT_TRUE(runUntil([&] { return controller().tabState().activeSource.has_value(); }));

    application().activate_action("open-page-css-on-click");
    EXPECT_TRUE(opensPageCSSOnClick());
    std::filesystem::remove(preferencesFile());
}

TEST_F(VirtualCopyTest, ChoosingAMatchOpensItsRuleInTheCopy) {
    ASSERT_TRUE(openSite());
    inBridge("window.__quarnet.select('#pair')");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#pair"; }));
    const auto theme = source("/site/theme/style.css");
    ASSERT_TRUE(theme);

    std::optional<std::size_t> row;
    for (std::size_t index = 0; index < controller().matched.size(); ++index) {
        const MatchRecord& match = controller().matched[index];
        // The key is needed besides the selector's place, because child/style.css has a .pair rule
        // too. Occurrence 1 is the second one in the block.
        if (match.key == theme->key && match.occurrence == 1 &&
            match.context == std::vector<std::string>{mediaBlock}) {
            row = index;
        }
    }
    ASSERT_TRUE(row) << "the page reports the second .pair rule of the media block";
    controller().editorViews.matchTable->selectRow(row);
    controller().selectMatchRow();

    ASSERT_TRUE(runUntil([&] { return controller().tabState().activeSource == theme->key; }));
    const std::string text = siteFile("theme/style.css");
    // Waited for separately from the active source, so the test does not depend on both changing
    // in the same turn of the main loop.
    EXPECT_TRUE(runUntil([&] { return editorSelection() == ruleRange(text, secondMediaPair); }));
    EXPECT_TRUE(controller().code->hasFocus());
}

TEST_F(VirtualCopyTest, ThePagesRefusalIsShownAndChangesNothing) {
    ASSERT_TRUE(openSite());
    controller().replaceCode(".mine { color: red; }", Undo::record);
    const auto imported = source("/site/theme/parts/base.css");
    ASSERT_TRUE(imported && imported->imported);

    struct Case {
        const char* name;
        VirtualRecord record;
        const char* message;
    };
    VirtualRecord unknown;
    // Built on the real page's address, so the key differs from a valid one in the sheet part and
    // the page itself has to refuse it.
    unknown.key = pageURL() + "|sheet:link:nowhere";
    const std::vector<Case> cases{
        {"a stylesheet the page does not have", unknown,
         "CSS ソースが見つかりません。ページを再選択してください。"},
        {"an @import child", copyOf(*imported),
         "@import 子ファイルは関連ルールの参照のみです。個別の仮想編集は未対応です。"
         "親 CSS の @import 条件・layer を維持しています。"},
    };
    // The two messages differ, so the second wait cannot be satisfied by the status the first case
    // left behind.
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        controller().openVirtual(example.record);
        EXPECT_TRUE(waitForStatus(L(example.message)));
        EXPECT_FALSE(controller().tabState().activeSource);
        EXPECT_EQ(editorText(), ".mine { color: red; }");
    }
}

} // namespace
} // namespace quarnet
