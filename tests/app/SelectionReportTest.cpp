// Selection reports: which messages of the page are taken, and how a taken report fills the
// styles pane. Real pages in the real controller, plus reports handed to the controller the
// way the bridge's handler hands them.

#include "app/CSSEditorView.hpp"
#include "app/model/ControlItems.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/LocalPages.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/model/MatchTitles.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using nlohmann::json;
using testing::runUntil;

// Checks which selection reports the controller takes and what a taken one does to its state and
// the styles pane. SelectionReportTest loads real pages, selects through the bridge and delivers
// altered reports through the handler path, where an identifier check makes the outcome
// asynchronous. TakenReportTest calls receivePageMessage directly with made-up records, so its
// results can be read at once. The delivery tests need openAndSelectHero first, because
// currentReport builds on the document identifier and last serial it leaves behind.
constexpr const char* matchesPrompt = "一致 CSS を選択 → ローカルで編集";

// Counts by probing rowWidget from 0 upwards until it returns null, so rows must be numbered
// without gaps and an index past the end must give null.
std::size_t matchTableRows(const AppDelegate& controller) {
    std::size_t rows = 0;
    while (controller.editorViews.matchTable->rowWidget(rows)) {
        ++rows;
    }
    return rows;
}

// Includes a leading prompt entry where the picker has one, which is why callers expect one title
// more than there are records in the matches and sources pickers.
std::vector<std::string> pickerTitles(const ItemPicker& picker) {
    std::vector<std::string> titles;
    for (std::size_t index = 0; index < picker.size(); ++index) {
        titles.push_back(picker.itemTitle(index));
    }
    return titles;
}

class SelectionReportTest : public testing::PreviewFixture {
protected:
    // Opens the fixture page and selects #hero through the page, as a click would.
    void openAndSelectHero() {
        // A failed ASSERT in here leaves only this helper; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(openPage("/page.html"));
        inBridge("window.__quarnet.select('#hero')");
        ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#hero"; }));
        // A missing identifier becomes an empty string, which the next assertion rejects, so later
        // comparisons with it mean something.
        documentIdentifier = documentID().value_or("");
        ASSERT_FALSE(documentIdentifier.empty());
    }

    // A report the current document could have posted, one serial past the last taken one.
    json currentReport(const std::string& selector) {
        // The serial is computed at call time: with a last taken serial of 4 the report carries 5,
        // and a second call gives 5 again unless a report was taken in between.
        return json{{"page", pageURL()},
                    {"documentID", documentIdentifier},
                    {"serial", controller().lastPageReport + 1},
                    {"selector", selector}};
    }

    // Gives a delivered report every chance to be taken: its identifier check is one round
    // trip to the page.
    void letReportArrive() {
        // Tests that expect nothing to happen have no condition to poll for, so they wait here
        // first; checking right after deliver could pass merely because the report was still on
        // its way.
        roundTrip();
        roundTrip();
    }

    // Set once by openAndSelectHero and not refreshed by a navigation, so currentReport goes on
    // naming the document in which #hero was selected.
    std::string documentIdentifier;
};

TEST_F(SelectionReportTest, ATypedSelectorSelectsInThePageAndFillsTheStylesPane) {
    ASSERT_TRUE(openPage("/page.html"));
    // The blanks and the newline around the selector must be trimmed, as the next check expects
    // plain "#hero".
    controller().editorViews.selector->set_text("  #hero \n");
    controller().selectTyped();
    EXPECT_EQ(controller().tabState().selector, "#hero");

    // tabState().selector is set at once by selectTyped, but element follows only when the page
    // has reported back, hence the wait.
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#hero"; }));
    const AppDelegate& app = controller();
    // Stops the test on a short list, since front() is read below.
    ASSERT_GE(app.matched.size(), 3u) << "h1, #hero, .title and the inline .card .title";
    EXPECT_EQ(matchTableRows(app), app.matched.size());

    const auto matchItems = pickerTitles(*app.editorViews.matches);
    // One entry more than the matches: item 0 is the prompt, so match n sits at item n and its
    // title is numbered from 1.
    ASSERT_EQ(matchItems.size(), app.matched.size() + 1);
    EXPECT_EQ(matchItems.front(), L(matchesPrompt));
    EXPECT_EQ(matchItems[1], matchPopupTitle(1, app.matched.front()));

    const auto sourceItems = pickerTitles(*app.sources);
    ASSERT_EQ(sourceItems.size(), app.sourceRecords.size() + 1);
    EXPECT_EQ(sourceItems.front(), L("CSS ファイルを仮想編集…"));
    EXPECT_GE(app.sourceRecords.size(), 2u) << "style.css and the inline style element";

    EXPECT_EQ(std::string(app.editorViews.sourceInfo->get_text()),
              L("一致ルール %@ 件", app.matched.size()) +
                  L(" • ファイル全体の仮想コピーで編集できます。"));
    EXPECT_FALSE(app.previewViews.breadcrumb->get_text().empty());
    // The last ancestor is the selected element itself and is the one preselected. The size check
    // also keeps size() - 1 from wrapping around.
    ASSERT_GT(app.previewViews.ancestorPicker->size(), 1u);
    EXPECT_EQ(app.previewViews.ancestorPicker->selectedIndex(),
              app.previewViews.ancestorPicker->size() - 1);

    // The selector already current is not asked for again.
    const auto revision = app.propertyEditRevision;
    // The same selector typed again must leave the revision alone, because a raised revision would
    // void pending edits for an element that has not changed.
    controller().editorViews.selector->set_text("#hero");
    controller().selectTyped();
    EXPECT_EQ(controller().propertyEditRevision, revision);
}

TEST_F(SelectionReportTest, TheSamplePageShowsTheRulesOfASelectedElement) {
    launch();
    settle();
    ASSERT_TRUE(CSSLocalization::demoURL()) << "the sample page ships with the app";
    // Taken before loadDemo, so that the wait below can tell the sample document from the one that
    // was already loaded.
    const auto before = documentID();
    controller().loadDemo();
    EXPECT_EQ(std::string(controller().previewViews.address->get_text()), L("サンプルページ"));
    ASSERT_TRUE(runUntil([&] {
        // The scheme alone is not enough: the load must also be finished and committed and the
        // identifier must be a new one, or the selection could go to the previous document.
        return pageURL().rfind(std::string(localScheme) + "://", 0) == 0 &&
               controller().activeTab->finished && controller().activeTab->committed &&
               documentID() && documentID() != before;
    }));

    inBridge("window.__quarnet.select('h1')");
    ASSERT_TRUE(runUntil([&] { return !controller().tabState().element.empty(); }));
    const AppDelegate& app = controller();
    ASSERT_FALSE(app.matched.empty());
    EXPECT_EQ(matchTableRows(app), app.matched.size());
    // rfind with position 0 matches only at the start, so this is a prefix check; further notes
    // may follow the rule count.
    EXPECT_EQ(std::string(app.editorViews.sourceInfo->get_text())
                  .rfind(L("一致ルール %@ 件", app.matched.size()), 0),
              0u)
        << std::string(app.editorViews.sourceInfo->get_text());
    EXPECT_GT(app.sourceRecords.size(), 1u);

    // The page's own stylesheets are named by the files they are, never by the scheme that
    // serves them.
    const std::string scheme = std::string(localScheme) + "://";
    const auto demoCSS = std::find_if(app.sourceRecords.begin(), app.sourceRecords.end(),
                                      [](const SourceRecord& record) {
                                          // The name is optional and must be tested before it is
                                          // dereferenced.
                                          return record.name && record.name->ends_with("/demo.css");
                                      });
    ASSERT_NE(demoCSS, app.sourceRecords.end());
    EXPECT_EQ(demoCSS->name->rfind("file:///", 0), 0u) << *demoCSS->name;
    for (const MatchRecord& record : app.matched) {
        // An absent source becomes an empty string and passes; the dereference in the message is
        // evaluated only on failure, when a source is present.
        EXPECT_EQ(record.source.value_or("").find(scheme), std::string::npos) << *record.source;
    }
    for (std::size_t item = 0; item < app.sources->size(); ++item) {
        EXPECT_EQ(app.sources->itemTitle(item).find(scheme), std::string::npos)
            << app.sources->itemTitle(item);
    }
}

TEST_F(SelectionReportTest, ThePageSelectionOfAnElementWithAStyleAttributeWarnsAboutIt) {
    ASSERT_TRUE(openPage("/page.html"));
    inBridge("window.__quarnet.select('#note')");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#note"; }));
    const std::string line = std::string(controller().editorViews.sourceInfo->get_text());
    const std::string note = L(" • style 属性の直接指定あり（優先度に注意）");
    // Guards the unsigned subtraction below: a line shorter than the note would wrap around and
    // make substr throw. The note is compared as a suffix because the rule count comes before it.
    ASSERT_GE(line.size(), note.size());
    EXPECT_EQ(line.substr(line.size() - note.size()), note);
}

// One way to make a report unacceptable. Each case starts from a report that would be taken and
// changes one thing, so a drop can be put down to that change.
struct DroppedReport {
    // Becomes part of the generated test name, so it may hold only letters and digits.
    const char* name;
    // Changes a report the current document could have posted.
    void (*spoil)(json& report);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DroppedReport; without it a failing case would be printed as raw bytes.
void PrintTo(const DroppedReport& testCase, std::ostream* out) {
    *out << testCase.name;
}

class DroppedReportTest : public SelectionReportTest,
                          public ::testing::WithParamInterface<DroppedReport> {};

TEST_P(DroppedReportTest, IsIgnoredWhileTheSameReportUnspoiledIsTaken) {
    openAndSelectHero();
    // Names an element other than #hero, so that a report taken by mistake shows up in
    // tabState().element.
    json report = currentReport("#forged");
    GetParam().spoil(report);
    deliver(report);
    letReportArrive();
    EXPECT_EQ(controller().tabState().element, "#hero");

    // The control half: the same report without the change must be taken. Otherwise the case could
    // pass because of some other mismatch that has every report dropped.
    deliver(currentReport("#forged"));
    EXPECT_TRUE(runUntil([&] { return controller().tabState().element == "#forged"; }));
}

// RepeatedSerial undoes the increment of currentReport: with a last serial of 4 the report holds 5
// and is set back to 4, which counts as already taken. NoObject wraps an otherwise valid report in
// an array, so only the outer JSON type is wrong.
INSTANTIATE_TEST_SUITE_P(
    Reports, DroppedReportTest,
    ::testing::Values(
        DroppedReport{"OldDocument", [](json& report) { report["documentID"] = "old-document"; }},
        DroppedReport{
            "RepeatedSerial",
            [](json& report) { report["serial"] = report["serial"].get<std::int64_t>() - 1; }},
        DroppedReport{"OtherPage",
                      [](json& report) { report["page"] = "https://elsewhere.invalid/page.html"; }},
        DroppedReport{"NoPage", [](json& report) { report.erase("page"); }},
        DroppedReport{"NoDocumentID", [](json& report) { report.erase("documentID"); }},
        DroppedReport{"NumericDocumentID", [](json& report) { report["documentID"] = 7; }},
        DroppedReport{"NoObject", [](json& report) { report = json::array({report}); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionReportTest, ReportsOfABackgroundViewAreIgnored) {
    openAndSelectHero();
    const GObjectPtr<WebKitWebView> background = controller().makePreviewView();
    // The content manager tells which view a report came from. Page, document and serial all match
    // the current document, so the sending view is the only reason left to drop it.
    deliver(webkit_web_view_get_user_content_manager(background.get()), currentReport("#forged"));
    letReportArrive();
    EXPECT_EQ(controller().tabState().element, "#hero");
}

TEST_F(SelectionReportTest, ReportsBetweenANavigationStartAndItsCommitAreIgnored) {
    openAndSelectHero();
    // Limits the handler to one delivery and proves afterwards that it ran; without that proof the
    // test could pass with no report sent.
    bool delivered = false;
    // Runs after the controller's own handler, so the navigation has started for it.
    const SignalConnection started = connectSignal(
        controller().web, "load-changed", [&](WebKitWebView* view, WebKitLoadEvent event) {
            if (event != WEBKIT_LOAD_STARTED || delivered) {
                return;
            }
            delivered = true;
            json report = currentReport("#forged");
            // Uses the view's address at this moment, so that the page field agrees with the view
            // and is not what gets the report dropped.
            report["page"] = webkit_web_view_get_uri(view);
            deliver(report);
        });
    ASSERT_TRUE(navigateTo(server->url("/other.html")));
    ASSERT_TRUE(delivered);
    letReportArrive();
    // The navigation itself may change the element, so only the forged selector is ruled out here.
    EXPECT_NE(controller().tabState().element, "#forged");

    // Once the new document has committed, its own reports are taken again.
    inBridge("window.__quarnet.select('#other')");
    EXPECT_TRUE(runUntil([&] { return controller().tabState().element == "#other"; }));
}

TEST_F(SelectionReportTest, PageScriptsCanNeitherReachTheBridgeNorPostReports) {
    openAndSelectHero();
    // inPage runs as the page's own scripts do, while inBridge reaches window.__quarnet; both
    // checks expect the page to see nothing of the bridge.
    EXPECT_EQ(inPage("typeof window.__quarnet"), json("undefined"));
    EXPECT_EQ(inPage("typeof window.webkit?.messageHandlers?.quarnet"), json("undefined"));
    // The posted report is one that would be taken if it got through. The catch swallows the error
    // of the missing handler, and the closing 0 gives the script a plain result.
    inPage("try { window.webkit.messageHandlers.quarnet.postMessage(" +
           currentReport("#forged").dump() + ") } catch (error) {} 0");
    letReportArrive();
    EXPECT_EQ(controller().tabState().element, "#hero");
}

TEST_F(SelectionReportTest, TheFirstReportOfANewDocumentIsTakenWhateverTheLastSerial) {
    openAndSelectHero();
    // Far above any serial the reloaded document will reach in this test. If serials were compared
    // across documents, its first report would look old and be dropped.
    controller().lastPageReport = 1000;
    const std::string before = documentIdentifier;
    controller().reloadPage();
    // A reload keeps the address, so only the changed identifier shows that the new document is in
    // place.
    ASSERT_TRUE(runUntil([&] {
        return pageSettled(server->url("/page.html")) && documentID() && documentID() != before;
    }));
    inBridge("window.__quarnet.select('#note')");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#note"; }));
    EXPECT_EQ(controller().lastPageReportDocument, documentID());
    // The stored serial now belongs to the new document; the 1000 has been replaced and not kept
    // as a maximum.
    EXPECT_LT(controller().lastPageReport, 1000);
}

// ---- What a taken report does ------------------------------------------------------------

SelectionReport reportFor(const std::string& selector) {
    // Page and document are the same for every report made here, so two reports differ only in
    // what the test sets. Fields not set keep their defaults.
    SelectionReport report;
    report.page = "https://example.com/";
    report.documentID = "document";
    report.selector = selector;
    return report;
}

MatchRecord matchFor(const std::string& selector) {
    // All records share one source and occurrence; the selector alone tells them apart.
    MatchRecord record;
    record.selector = selector;
    record.source = "https://example.com/site.css";
    record.occurrence = 0;
    return record;
}

SourceRecord sourceFor(const std::string& name, bool readable, bool imported) {
    SourceRecord record;
    record.key = "https://example.com/|sheet:" + name;
    record.name = name;
    record.readable = readable;
    record.imported = imported;
    return record;
}

// Starts the app without opening a page.
class TakenReportTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        launch();
    }
};

TEST_F(TakenReportTest, ANewElementVoidsTheLocatedRuleAndPendingEditsTheSameElementKeepsThem) {
    AppDelegate& app = controller();
    // An empty list is still a value: it stands for a located rule with no enclosing conditions,
    // which differs from no context at all.
    app.tabState().context = std::vector<std::string>{};
    const auto revision = app.propertyEditRevision;
    // A changed virtualRequest marks a request already under way as outdated, so comparing it
    // before and after shows whether pending work was voided.
    const std::string request = app.virtualRequest;

    app.receivePageMessage(reportFor("#a"));
    EXPECT_EQ(app.tabState().selector, "#a");
    EXPECT_EQ(std::string(app.editorViews.selector->get_text()), "#a");
    EXPECT_FALSE(app.tabState().context.has_value());
    EXPECT_EQ(app.propertyEditRevision, revision + 1);
    EXPECT_NE(app.virtualRequest, request);

    // Puts a context back after the first report cleared it, so that keeping it for the same
    // element can be seen.
    app.tabState().context = std::vector<std::string>{"@media print"};
    const std::string sameRequest = app.virtualRequest;
    app.receivePageMessage(reportFor("#a"));
    EXPECT_EQ(app.tabState().context, std::vector<std::string>{"@media print"});
    EXPECT_EQ(app.propertyEditRevision, revision + 1);
    EXPECT_EQ(app.virtualRequest, sameRequest);
}

TEST_F(TakenReportTest, InEditModeALateReportOfTheOldStateIsIgnoredInBrowseModeItIsTaken) {
    AppDelegate& app = controller();
    // Segment 1 is edit mode and segment 0 browse mode. The first report is taken even in edit
    // mode, because #a is a new element.
    app.previewViews.mode->selectSegment(1);
    app.receivePageMessage(reportFor("#a"));
    EXPECT_TRUE(app.editorViews.variantPicker->get_sensitive());

    app.previewVariant = "hover"; // the user has just pinned :hover
    SelectionReport late = reportFor("#a");
    // A marker text: the breadcrumb shows it only if this report was applied.
    late.breadcrumbs = "late";
    app.receivePageMessage(late);
    EXPECT_EQ(app.previewVariant, "hover");
    EXPECT_NE(std::string(app.previewViews.breadcrumb->get_text()), "late");

    app.previewViews.mode->selectSegment(0);
    // The very same report is delivered again, so the mode is the only difference. Taking it
    // returns the variant to normal and disables the picker.
    app.receivePageMessage(late);
    EXPECT_EQ(app.previewVariant, "normal");
    EXPECT_EQ(std::string(app.previewViews.breadcrumb->get_text()), "late");
    EXPECT_FALSE(app.editorViews.variantPicker->get_sensitive());
    // With nothing selected GTK returns a very large position, so the range is checked before it
    // is used as an index.
    ASSERT_LT(app.editorViews.variantPicker->get_selected(), previewVariantItems().size());
    EXPECT_EQ(previewVariantItems()[app.editorViews.variantPicker->get_selected()].value, "normal");
}

TEST_F(TakenReportTest, ThePopupsListEveryRecord) {
    AppDelegate& app = controller();
    SelectionReport report = reportFor("#a");
    for (int index = 0; index < 8; ++index) {
        report.matches.push_back(matchFor(".rule-" + std::to_string(index)));
    }
    // The imported sheet is readable too, yet its title must say it is for reference only: being
    // imported outweighs being readable. Record i appears as item i + 1, after the prompt.
    report.sources = {sourceFor("imported.css", true, true), sourceFor("site.css", true, false),
                      sourceFor("cdn.css", false, false)};
    report.ancestors = {AncestorRecord{"html", "html"}, AncestorRecord{"body", "body"},
                        AncestorRecord{"div#a", "#a"}};
    app.receivePageMessage(report);

    const auto matchItems = pickerTitles(*app.editorViews.matches);
    ASSERT_EQ(matchItems.size(), 9u);
    EXPECT_EQ(matchItems.front(), L(matchesPrompt));
    EXPECT_EQ(matchItems.back(), matchPopupTitle(8, report.matches.back()));
    EXPECT_EQ(matchTableRows(app), 8u);

    const auto sourceItems = pickerTitles(*app.sources);
    ASSERT_EQ(sourceItems.size(), 4u);
    EXPECT_NE(sourceItems[1].find(L("@import 参照のみ")), std::string::npos) << sourceItems[1];
    EXPECT_NE(sourceItems[2].find(L("取得可能")), std::string::npos) << sourceItems[2];
    EXPECT_NE(sourceItems[3].find(L("取得不可")), std::string::npos) << sourceItems[3];
    EXPECT_EQ(app.sourceRecords, report.sources);

    EXPECT_EQ(pickerTitles(*app.previewViews.ancestorPicker),
              (std::vector<std::string>{"html", "body", "div#a"}));
    // Ancestors run from the outermost to the element itself, so the last of three, index 2, is
    // preselected.
    EXPECT_EQ(app.previewViews.ancestorPicker->selectedIndex(), 2u);
    EXPECT_EQ(std::string(app.previewViews.breadcrumb->get_text()), "#a")
        << "the selector stands in for breadcrumbs";
}

TEST_F(TakenReportTest, TheSourceLineCountsRestrictedStylesheetsAlsoForAVirtualCopy) {
    AppDelegate& app = controller();
    SelectionReport report = reportFor("#a");
    report.matches = {matchFor("#a")};
    report.sources = {sourceFor("site.css", true, false)};
    // Counted apart from the source list, which holds one readable sheet here, so the 3 in the
    // text can only come from this field.
    report.blocked = 3;
    app.receivePageMessage(report);
    EXPECT_EQ(std::string(app.editorViews.sourceInfo->get_text()),
              L("一致ルール %@ 件", 1) +
                  L(" • 外部 CSS %@ 件はアクセス制限でルールを取得できません。計算済み値と追加 CSS "
                    "は利用できます。",
                    3));

    // An active source turns the line into its virtual copy form; the blocked count has to survive
    // that, in shorter wording.
    app.tabState().activeSource = report.sources.front().key;
    report.inlineStyle = "color: red";
    app.receivePageMessage(report);
    const std::string line = std::string(app.editorViews.sourceInfo->get_text());
    EXPECT_EQ(line.rfind(L("仮想コピー: %@", "site.css"), 0), 0u) << line;
    // The order is fixed: unchanged original, blocked count, then the style attribute warning.
    // Only the start and the end of the line are checked, so the text between them is left open.
    const std::string ending = L(" • 元ファイルは変更しません") + L(" • 取得不可 %@ 件", 3) +
                               L(" • style 属性の直接指定あり（優先度に注意）");
    ASSERT_GE(line.size(), ending.size());
    EXPECT_EQ(line.substr(line.size() - ending.size()), ending);
}

TEST_F(TakenReportTest, AReadinessReportAppliesTheCSSAndKeepsTheSelection) {
    AppDelegate& app = controller();
    app.receivePageMessage(reportFor("#a"));
    // Cleared so that the text checked below can only come from the readiness report.
    app.setStatus("");
    SelectionReport ready;
    ready.page = "https://example.com/";
    ready.documentID = "document";
    ready.ready = true;
    // Must not be adopted: a report with ready set is about the document, not about a selection.
    ready.selector = "#ignored";
    app.receivePageMessage(ready);
    EXPECT_EQ(std::string(app.editorViews.status->get_text()),
              L("ローカル反映中 • 元サイトには保存しません"));
    EXPECT_EQ(app.tabState().element, "#a");
}

} // namespace
} // namespace quarnet
