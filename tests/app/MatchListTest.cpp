// The match list on a page with three stylesheets, as a new user meets it: every rule that
// matches the clicked element with its file and line, the user's own rule first when it
// wins, the rule an edit should change opened by the click, and the inspector naming where
// the value in force comes from.

#include "app/CSSEditorView.hpp"
#include "app/InspectorRows.hpp"
#include "app/widgets/MatchTable.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/entry.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using testing::runUntil;

class MatchListTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        ASSERT_TRUE(openPage("/rules/page.html"));
    }

    // Clicks the element in edit mode, as the page's click handler reports it, and waits for
    // the report.
    void click(const std::string& selector) {
        const auto serial = controller().lastPageReport;
        inBridge(selectScript(selector, UserAsked::yes));
        ASSERT_TRUE(runUntil([&] {
            return controller().lastPageReport > serial &&
                   controller().tabState().element == selector;
        }));
    }

    // The rows as the match list shows them: where, then what.
    std::vector<std::string> rows() const {
        std::vector<std::string> shown;
        for (const MatchRecord& record : controller().matched) {
            const MatchRowText row = matchRowText(record);
            shown.push_back(row.location + " " + row.selector);
        }
        return shown;
    }

    // The user's text as the override CSS, applied to the page.
    void writeOverride(const std::string& css) {
        controller().replaceCode(css, Undo::record);
        roundTrip();
    }

    std::string placeholder(const std::string& property) const {
        return controller().editorViews.inspector.at(property).field->get_placeholder_text();
    }

    std::string selectedText() const {
        const TextRange range = controller().code->selection();
        return toUtf8(controller().editorText16().substr(range.location, range.length));
    }
};

TEST_F(MatchListTest, AClickOpensTheRuleThatWinsNotTheUniversalRuleOfTheLastStylesheet) {
    click("#go");
    EXPECT_EQ(rows(), (std::vector<std::string>{"deck.css:4 .button", "deck.css:3 .button",
                                                "reset.css:1 *, *:before, *:after"}));
    // The later .button sets only the cursor, which the inspector does not edit.
    ASSERT_TRUE(runUntil(
        [&] { return controller().tabState().activeSource == controller().matched[1].key; }));
    ASSERT_TRUE(runUntil([&] { return controller().tabState().context.has_value(); }));
    EXPECT_EQ(controller().tabState().selector, ".button");
    EXPECT_EQ(controller().tabState().occurrence, 0);
    EXPECT_EQ(selectedText().rfind(".button { padding-left: 7px;", 0), 0u) << selectedText();

    click("#title");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().selector == ".reveal h3"; }));
    EXPECT_EQ(rows(), (std::vector<std::string>{"theme.css:2 .reveal h3", "deck.css:1 h3",
                                                "reset.css:1 *, *:before, *:after"}));
    EXPECT_EQ(placeholder("color"),
              L("計算値: %@ ← %@", "rgb(1, 1, 1)", ".reveal h3 (theme.css:2)"));
    EXPECT_EQ(placeholder("margin-top"), L("計算値: %@ ← %@", "4px", "h3 (deck.css:1)"));
    EXPECT_EQ(placeholder("box-sizing"),
              L("計算値: %@ ← %@", "border-box", "*, *:before, *:after (reset.css:1)"));
}

TEST_F(MatchListTest, TheUsersRuleIsListedFirstWhenItWinsAndChoosingItLocatesIt) {
    writeOverride("/* mine */\n.reveal h3 {\n    color: rgb(3, 3, 3);\n}\n");
    inBridge(selectScript("#title", UserAsked::no));
    ASSERT_TRUE(runUntil([&] {
        return !controller().matched.empty() &&
               controller().matched.front().origin == MatchOrigin::override;
    }));
    EXPECT_EQ(rows(),
              (std::vector<std::string>{L("追加 CSS") + ":2 .reveal h3", "theme.css:2 .reveal h3",
                                        "deck.css:1 h3", "reset.css:1 *, *:before, *:after"}));
    EXPECT_EQ(placeholder("color"),
              L("計算値: %@ ← %@", "rgb(3, 3, 3)", ".reveal h3 (" + L("追加 CSS") + ":2)"));
    EXPECT_EQ(placeholder("font-size"), L("計算値: %@ ← %@", "20px", ".reveal h3 (theme.css:2)"));

    // A screen reader reads each row as where it is and what it selects.
    MatchTable& table = *controller().editorViews.matchTable;
    ASSERT_NE(table.rowWidget(1), nullptr);
    for (const auto& [row, label] : std::vector<std::pair<std::size_t, std::string>>{
             {0, L("追加 CSS") + ":2, .reveal h3"}, {1, "theme.css:2, .reveal h3"}}) {
        char* problem =
            gtk_test_accessible_check_property(GTK_ACCESSIBLE(table.rowWidget(row)->gobj()),
                                               GTK_ACCESSIBLE_PROPERTY_LABEL, label.c_str());
        EXPECT_EQ(problem ? std::string(problem) : std::string(), "") << row;
        g_free(problem);
    }

    // Choosing the page's rule opens its stylesheet; choosing the user's comes back to the
    // override CSS with the rule selected.
    table.selectRow(1);
    controller().selectMatchRow();
    ASSERT_TRUE(runUntil([&] { return controller().tabState().activeSource.has_value(); }));
    EXPECT_EQ(selectedText().rfind(".reveal h3 {", 0), 0u) << selectedText();
    table.selectRow(0);
    controller().selectMatchRow();
    EXPECT_FALSE(controller().tabState().activeSource);
    EXPECT_EQ(controller().editorText(), "/* mine */\n.reveal h3 {\n    color: rgb(3, 3, 3);\n}\n");
    EXPECT_EQ(controller().tabState().context, std::vector<std::string>{});
    EXPECT_EQ(controller().tabState().selector, ".reveal h3");
    EXPECT_EQ(selectedText(), ".reveal h3 {\n    color: rgb(3, 3, 3);\n}");

    // The click on the element itself now lands in the user's rule, which wins.
    click("#go");
    click("#title");
    EXPECT_TRUE(runUntil([&] {
        return !controller().tabState().activeSource &&
               controller().tabState().selector == ".reveal h3" &&
               controller().tabState().context.has_value();
    }));
}

} // namespace
} // namespace quarnet
