// The inspector on the real windows against a real page: live input and its pause, the
// page's validation and the snapshot it is checked against, the one-declaration rewrite as
// one undo step, units moving between field and menu, and the quick colours.

#include "app/model/ControlItems.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/InspectorTestSupport.hpp"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/colorbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::runUntil;

// The result is unwrapped without a check, so callers must pass a unit that the menu really lists.
std::size_t unitItem(const std::string& unit) {
    return unitMenuPosition(unit).value();
}

// Searches the menu by value and returns the first match, so a test names a colour instead of
// depending on its position. An unknown name gives position 0, which is where the menu shows its
// title.
std::size_t colorItem(const std::string& name) {
    const auto& items = quickColorMenuItems();
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].value == name) {
            return index;
        }
    }
    // ADD_FAILURE marks the test as failed without leaving the function. The fatal ASSERT macros
    // contain a bare return, which a function with a result cannot use.
    ADD_FAILURE() << name;
    return 0;
}

// Longer than the inspector's typing pause and the editor's.
constexpr auto pastThePause = 400ms;

// Each test here starts with the page open, #pair selected and code changes being recorded. Tests
// that need another page or start state use their own fixture.
class InspectorTest : public testing::InspectorFixture {
protected:
    // The base set-up comes first because the page and the editor are used straight after it. A
    // failed assertion leaves early and skips the test body, but TearDown still runs, which is
    // fine with a connection that was never made.
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(openPage("/inspector.html"));
        ASSERT_TRUE(selectInPage("#pair"));
        // Repeated signals for the same text are stored once, so the list counts distinct
        // consecutive states of the code. An edit made through an intermediate text would show up
        // as an extra entry.
        changes = editor().signalTextChanged().connect([this] {
            if (texts.empty() || texts.back() != code()) {
                texts.push_back(code());
            }
        });
    }

    void TearDown() override {
        // The handler captures this fixture and writes to its list, so it is cut off before the
        // base class starts taking things down.
        changes.disconnect();
        InspectorFixture::TearDown();
    }

    // The code as it stood after each change from here on.
    std::vector<std::string> texts;
    sigc::connection changes;
};

// Tests compare the whole code text, so the indentation and line breaks here matter as much as the
// value. It equals withMarginTop("4px").
const std::string marginRule = ".pair {\n    margin-top: 4px;\n}\n";

std::string withMarginTop(const std::string& value) {
    return ".pair {\n    margin-top: " + value + ";\n}\n";
}

TEST_F(InspectorTest, QuickTypingAppliesOnceAfterThePauseWithTheMenusUnit) {
    load(marginRule);
    putCaretAt("4px");
    ASSERT_EQ(field("margin-top").get_text().raw(), "4");
    ASSERT_EQ(controller().editorViews.inspector.at("margin-top").unitPicker->get_selected(),
              unitItem("px"));
    // Drops whatever loading the rule recorded, so that only the edits below are counted.
    texts.clear();

    // Nothing waits between the two entries, so the second replaces the first before the pause has
    // passed. Only 18 is applied, and the menu's px completes it to 18px.
    typeInto("margin-top", "1");
    typeInto("margin-top", "18");
    // A refresh while the user types leaves the field alone.
    controller().refreshFields();
    EXPECT_EQ(field("margin-top").get_text().raw(), "18");

    ASSERT_TRUE(waitForCode(withMarginTop("18px")));
    // Waiting once more gives a late second application time to appear before the list is
    // compared.
    runFor(pastThePause);
    // A single entry shows both that 1px was not written on the way and that the refresh did not
    // trigger another edit.
    EXPECT_EQ(texts, std::vector<std::string>{withMarginTop("18px")});
    EXPECT_EQ(field("margin-top").get_text().raw(), "18");
    EXPECT_TRUE(waitForComputed("#pair", "margin-top", "18px"));
}

TEST_F(InspectorTest, SlowTypingAppliesEachPauseAndTheFieldNeverShowsTheUnit) {
    load(marginRule);
    putCaretAt("4px");
    texts.clear();

    typeInto("margin-top", "1");
    // Waiting for the code here lets the pause run out after the first digit, so 1px becomes an
    // edit of its own, unlike in quick typing.
    ASSERT_TRUE(waitForCode(withMarginTop("1px")));
    EXPECT_EQ(field("margin-top").get_text().raw(), "1");

    typeInto("margin-top", "18");
    ASSERT_TRUE(waitForCode(withMarginTop("18px")));
    EXPECT_EQ(field("margin-top").get_text().raw(), "18");
    EXPECT_EQ(texts, (std::vector<std::string>{withMarginTop("1px"), withMarginTop("18px")}));
}

TEST_F(InspectorTest, ATypedUnitMovesIntoTheUnitMenu) {
    load(withMarginTop("4em"));
    putCaretAt("4em");
    ASSERT_EQ(controller().editorViews.inspector.at("margin-top").unitPicker->get_selected(),
              unitItem("em"));

    // The typed unit wins over the menu's em: the code gets 18px, and the text is then split into
    // 18 for the field and px for the menu.
    typeInto("margin-top", "18px");
    ASSERT_TRUE(waitForCode(withMarginTop("18px")));
    // The field may be redrawn later than the code changes, so its text is polled instead of read
    // once.
    EXPECT_TRUE(runUntil([&] { return field("margin-top").get_text().raw() == "18"; }));
    EXPECT_EQ(controller().editorViews.inspector.at("margin-top").unitPicker->get_selected(),
              unitItem("px"));
}

TEST_F(InspectorTest, NothingIsScheduledWhileAnInputMethodComposes) {
    load(marginRule);
    putCaretAt("4px");
    Gtk::Entry& entry = field("margin-top");
    entry.grab_focus();
    // GtkEntry passes its editing on to an inner text widget, and that widget is the one that
    // emits preedit-changed. Emitting the signal on the entry itself would not reach the same
    // handlers.
    GtkWidget* text = GTK_WIDGET(gtk_editable_get_delegate(GTK_EDITABLE(entry.gobj())));
    ASSERT_NE(text, nullptr);

    // A non-empty preedit string stands for a composition in progress, and the empty one further
    // down ends it. This replaces a real input method.
    g_signal_emit_by_name(text, "preedit-changed", "２");
    typeInto("margin-top", "2");
    runFor(pastThePause);
    EXPECT_EQ(code(), marginRule);
    // Return while composing belongs to the input method.
    controller().editProperty("margin-top");
    // Gives a request that had been sent in spite of the composition time to come back and change
    // the code.
    roundTrip();
    EXPECT_EQ(code(), marginRule);

    // The committed composition is applied after the pause.
    g_signal_emit_by_name(text, "preedit-changed", "");
    // The field is not typed into again: the 2 entered during the composition is still there and
    // is applied with the menu's px once composing ends.
    EXPECT_TRUE(waitForCode(withMarginTop("2px")));
}

TEST_F(InspectorTest, AnAnswerArrivingAfterACodeChangeIsDroppedAndTheNewerCodeSurvives) {
    load(marginRule);
    putCaretAt("4px");
    field("margin-top").set_text("11px");
    controller().editProperty("margin-top");
    // Before the page answers, the user appends a comment.
    editor().select(TextRange{static_cast<std::int64_t>(marginRule.size()), 0});
    typeText("/* later */");
    const std::string typed = marginRule + "/* later */";
    // Besides checking the typing, this shows that the page's answer has not been applied yet,
    // since 11px would otherwise be in the code. The rest of the test depends on that order.
    ASSERT_EQ(code(), typed);

    roundTrip();
    runFor(pastThePause);
    EXPECT_EQ(code(), typed);
    // The page must keep the old margin too, so a dropped answer leaves no trace in either the
    // code or the rendering.
    EXPECT_EQ(computedStyle("#pair", "margin-top"), "4px");
}

TEST_F(InspectorTest, IncompleteCSSDisablesEveryControlAndWritesNothing) {
    const std::string incomplete = marginRule + "\n.unfinished {color:";
    load(incomplete);
    // The navigator still lists the complete rule; choosing it targets that rule.
    controller().editorViews.navigator->selectIndex(1);
    controller().pickRule();
    // Confirms that the chosen list entry is the complete rule. Without this, the disabled
    // controls below could be due to having no target.
    ASSERT_EQ(controller().tabState().selector, ".pair");

    for (const auto& [property, row] : controller().editorViews.inspector) {
        EXPECT_FALSE(row.field->get_sensitive()) << property;
        // Not every row has a unit menu or a colour well, so the pointer is tested first. A row
        // without one counts as disabled.
        EXPECT_FALSE(row.unitPicker && row.unitPicker->get_sensitive()) << property;
        EXPECT_FALSE(row.well && row.well->get_sensitive()) << property;
    }
    EXPECT_EQ(controller().editorViews.inspectorHint->get_text().raw(),
              L("CSS 入力途中のため視覚編集を停止中 • コードは保持"));

    // Setting text and calling the controller directly bypasses the disabled widgets, so this
    // checks that the edit itself is refused and not just hard to reach.
    field("margin-top").set_text("99px");
    controller().editProperty("margin-top");
    roundTrip();
    runFor(pastThePause);
    EXPECT_EQ(code(), incomplete);
}

TEST_F(InspectorTest, AQuickColourKeepsThePriorityAndTheFallbackAndUndoRestoresEverything) {
    // The first declaration wins because of its priority although blue comes later. The caret on
    // red selects that one, so only the word red may change.
    const std::string original = ".pair {\n    color: red !important; color: blue;\n}\n";
    load(original);
    putCaretAt("red");
    ASSERT_TRUE(waitForComputed("#pair", "color", "rgb(255, 0, 0)"));
    EXPECT_EQ(controller().editorViews.inspectorHint->get_text().raw(),
              L("選択規則の値を編集 • 薄字はページの計算値 • 他規則／短縮指定の優先順位に注意"));

    Gtk::DropDown& colors = *controller().editorViews.inspector.at("color").colorPicker;
    colors.set_selected(static_cast<guint>(colorItem("teal")));
    const std::string teal = ".pair {\n    color: teal !important; color: blue;\n}\n";
    ASSERT_TRUE(waitForCode(teal));
    EXPECT_TRUE(waitForComputed("#pair", "color", "rgb(0, 128, 128)"));
    EXPECT_EQ(colors.get_selected(), 0u) << "the menu goes back to its title";
    // The well shows the page's colour once the page has reported it.
    EXPECT_TRUE(runUntil([&] {
        const Gdk::RGBA shown = controller().editorViews.inspector.at("color").well->get_rgba();
        // Teal is rgb(0, 128, 128), so green is 128/255, about 0.502. The tolerance absorbs the
        // rounding of stored colour components.
        return shown.get_red() == 0 && std::abs(shown.get_green() - 128.0 / 255) < 1e-6;
    }));

    // One undo step restores the whole previous text, and the page follows.
    editor().undo();
    EXPECT_EQ(code(), original);
    EXPECT_TRUE(waitForComputed("#pair", "color", "rgb(255, 0, 0)"));
    // Nothing is left to undo, so the colour change was a single step and loading the text added
    // none.
    EXPECT_FALSE(editor().canUndo());
}

// A rule that loses to a more specific one: its field and well show its own colour, the
// placeholder the page's and the rule it comes from; the layout rows show the page's values
// as placeholders too.
TEST_F(InspectorTest, TheWellShowsTheRulesColourAndThePlaceholdersThePagesValues) {
    // The id selector beats the class, so the page shows rgb(10, 20, 30) while the edited rule
    // says crimson. The #pair rule starts on the fifth line, which is the number expected in the
    // placeholder.
    load(".pair {\n    color: crimson;\n    margin-top: 3px;\n}\n#pair { color: rgb(10, 20, 30); "
         "}\n");
    putCaretAt("crimson");
    ASSERT_TRUE(waitForComputed("#pair", "color", "rgb(10, 20, 30)"));
    ASSERT_TRUE(selectInPage("#pair"));
    // The caret is put back after the element has been selected, so that the checks below apply to
    // the crimson rule.
    putCaretAt("crimson");
    const InspectorRow& color = controller().editorViews.inspector.at("color");
    // The page's value names the rule it comes from.
    EXPECT_TRUE(runUntil([&] {
        return color.field->get_placeholder_text().raw() ==
               L("計算値: %@ ← %@", "rgb(10, 20, 30)", "#pair (" + L("追加 CSS") + ":5)");
    })) << color.field->get_placeholder_text().raw();
    EXPECT_EQ(color.field->get_text().raw(), "crimson");
    const Gdk::RGBA well = color.well->get_rgba();
    // Crimson is rgb(220, 20, 60). Red is what tells the two colours apart here, because the
    // page's colour has the same green value of 20.
    EXPECT_NEAR(well.get_red(), 220.0 / 255, 1e-6);
    EXPECT_NEAR(well.get_green(), 20.0 / 255, 1e-6);
    EXPECT_EQ(
        controller().editorViews.inspector.at("margin-top").field->get_placeholder_text().raw(),
        L("計算値: %@ ← %@", "3px", ".pair (" + L("追加 CSS") + ":1)"));
    EXPECT_EQ(
        controller().editorViews.inspector.at("margin-left").field->get_placeholder_text().raw(),
        L("計算値: ") + "0px")
        << "a value no listed rule gives names none";
}

// With the caret in a rule the selected element does not match, the fields show that rule and
// nothing of the element's values beside it.
TEST_F(InspectorTest, BesideARuleTheElementDoesNotMatchItsValuesAreNotShown) {
    load(".pair {\n    color: rgb(1, 2, 3);\n}\n.other {\n    color: blue;\n}\n");
    ASSERT_TRUE(waitForComputed("#pair", "color", "rgb(1, 2, 3)"));
    ASSERT_TRUE(selectInPage("#pair"));
    const InspectorRow& color = controller().editorViews.inspector.at("color");
    const std::string computedPlaceholder = L("計算値: ") + "rgb(1, 2, 3)";

    putCaretAt("rgb(1");
    ASSERT_TRUE(runUntil([&] {
        // Only the start is compared, because the name of the rule the value comes from follows
        // it.
        return color.field->get_placeholder_text().raw().starts_with(computedPlaceholder);
    }));

    putCaretAt("blue");
    EXPECT_EQ(color.field->get_text().raw(), "blue");
    EXPECT_EQ(color.field->get_placeholder_text().raw(), L("指定なし"));
    EXPECT_EQ(controller().editorViews.inspectorHint->get_text().raw(),
              L("この規則は選択中の要素に一致しません • ページの計算値は表示しません"));

    // Returning to the matching rule brings the page's value back without selecting the element
    // again.
    putCaretAt("rgb(1");
    EXPECT_TRUE(color.field->get_placeholder_text().raw().starts_with(computedPlaceholder));
}

TEST_F(InspectorTest, AUnitMenuChangesTheUnitOfANumberButLeavesFunctionsAlone) {
    load(".pair {\n    font-size: 20px;\n}\n");
    putCaretAt("20px");
    ASSERT_EQ(field("font-size").get_text().raw(), "20");
    Gtk::DropDown& units = *controller().editorViews.inspector.at("font-size").unitPicker;

    units.set_selected(static_cast<guint>(unitItem("rem")));
    // The number is kept and not converted: 20px becomes 20rem, which the page computes as 320px
    // with a root font size of 16px.
    ASSERT_TRUE(waitForCode(".pair {\n    font-size: 20rem;\n}\n"));
    EXPECT_TRUE(waitForComputed("#pair", "font-size", "320px"));
    EXPECT_EQ(field("font-size").get_text().raw(), "20");

    const std::string clamped = ".pair {\n    font-size: clamp(16px, 2vw, 32px);\n}\n";
    load(clamped);
    putCaretAt("clamp");
    ASSERT_EQ(field("font-size").get_text().raw(), "clamp(16px, 2vw, 32px)");
    // Position 0 is what the menu shows for a value that has no single unit, and the refused
    // choice below must return to it.
    ASSERT_EQ(units.get_selected(), 0u);
    units.set_selected(static_cast<guint>(unitItem("em")));
    EXPECT_EQ(status(), L("関数・キーワード・複数値は単位を一括変更せず、そのまま保持します。"));
    EXPECT_EQ(units.get_selected(), 0u);
    roundTrip();
    EXPECT_EQ(code(), clamped);
}

TEST_F(InspectorTest, AUnitChosenBeforeTypingWaitsForTheNumber) {
    load(".pair {\n    color: red;\n}\n");
    putCaretAt("red");
    Gtk::DropDown& units = *controller().editorViews.inspector.at("margin-top").unitPicker;
    // The rule has no margin-top yet, so there is no number to attach the unit to. The menu keeps
    // em, and the 3 typed later creates the declaration as 3em.
    units.set_selected(static_cast<guint>(unitItem("em")));
    EXPECT_EQ(status(), L("単位を選択しました。数値を入力してください。"));
    EXPECT_EQ(units.get_selected(), unitItem("em"));

    typeInto("margin-top", "3");
    EXPECT_TRUE(waitForCode(".pair {\n    color: red;\n    margin-top: 3em;\n}\n"));
}

TEST_F(InspectorTest, OnlyTheSecondOfTwoDuplicateRulesInAMediaBlockChanges) {
    const std::string duplicates = ".pair { margin-top: 1px; }\n"
                                   "@media (min-width: 1px) {\n"
                                   "  .pair { margin-top: 2px; }\n"
                                   "  .pair { margin-top: 3px; }\n"
                                   "}\n";
    load(duplicates);
    // All three rules share a selector and a property, so only the caret's position identifies the
    // one to edit.
    putCaretAt("3px");
    ASSERT_EQ(field("margin-top").get_text().raw(), "3");

    field("margin-top").set_text("7");
    controller().editProperty("margin-top");
    std::string expected = duplicates;
    // 3px occurs once in the text, so the expected result differs from the original in that value
    // alone. The field receives a bare 7 and the menu supplies px.
    expected.replace(expected.find("3px"), 3, "7px");
    ASSERT_TRUE(waitForCode(expected));
    EXPECT_TRUE(waitForComputed("#pair", "margin-top", "7px"));
}

TEST_F(InspectorTest, AValueThePageCannotReadIsRefusedWithTheProperty) {
    load(marginRule);
    putCaretAt("4px");
    field("margin-top").set_text("wide");
    controller().editProperty("margin-top");
    EXPECT_TRUE(waitForStatus(
        L("WebKit が解釈できない値です。コード欄ではそのまま保持できます: %@", "margin-top")));
    EXPECT_EQ(code(), marginRule);
    // The refused text stays in the field, so the user can correct it instead of typing it again.
    EXPECT_EQ(field("margin-top").get_text().raw(), "wide");
}

TEST_F(InspectorTest, EmptyingAFieldRemovesItsDeclaration) {
    load(".pair {\n    color: red;\n    margin-top: 4px;\n}\n");
    putCaretAt("red");
    ASSERT_EQ(field("color").get_text().raw(), "red");
    field("color").set_text("");
    controller().editProperty("color");
    // The declaration disappears together with its line, leaving exactly marginRule with no blank
    // line behind.
    EXPECT_TRUE(waitForCode(marginRule));

    // Deleting a number while typing clears it too, after the pause.
    putCaretAt("4px");
    typeInto("margin-top", "");
    // Removing the last declaration leaves an empty rule in place; the rule itself is not deleted.
    EXPECT_TRUE(waitForCode(".pair {\n}\n")) << code();
}

TEST_F(InspectorTest, AnImportantValueWrittenWithASpaceCanBeEdited) {
    load(".pair {\n    color: red ! important;\n}\n");
    putCaretAt("red");
    ASSERT_EQ(field("color").get_text().raw(), "red ! important");
    // CSS allows white space between the exclamation mark and the word. The field holds the
    // priority as written, so the new text carries it along and the spacing survives.
    field("color").set_text("blue ! important");
    controller().editProperty("color");
    EXPECT_TRUE(waitForCode(".pair {\n    color: blue ! important;\n}\n"));
}

TEST_F(InspectorTest, ARuleWithADuplicateSelectorIsNotCreatedTwice) {
    // Two top-level rules and no located rule: the edit cannot tell them apart.
    load(".pair { color: red; }\n.pair { color: blue; }\n");
    // Choosing the rule by its typed selector gives no position in the code, unlike placing the
    // caret, so either rule could be meant.
    controller().editorViews.selector->set_text(".pair");
    controller().selectTyped();
    ASSERT_EQ(controller().tabState().selector, ".pair");
    EXPECT_FALSE(field("color").get_sensitive());
    EXPECT_EQ(controller().editorViews.inspectorHint->get_text().raw(),
              L("対象規則をコード／一覧で選択してください（不完全・入れ子はコードで編集）"));
}

TEST_F(InspectorTest, TheFirstEditOfASelectorWithoutARuleAppendsOne) {
    load("");
    ASSERT_EQ(controller().tabState().selector, "#pair");
    ASSERT_TRUE(field("color").get_sensitive());
    // Components are cut down to whole bytes, not rounded: 0.999 × 255 = 254.7 gives fe, and 0.5 ×
    // 255 = 127.5 gives 7f. Rounding the first would have given ff.
    controller().editorViews.inspector.at("color").well->set_rgba(Gdk::RGBA(0.999, 0.5, 0.0));
    controller().pickColor("color");
    EXPECT_TRUE(waitForCode("#pair {\n    color: #fe7f00;\n}\n"));
    EXPECT_TRUE(waitForComputed("#pair", "color", "rgb(254, 127, 0)"));
}

// The sample page as a new user meets it: every kind of edit on one element, the spacing
// overlay following, a copied selector, then undo step by step with the page following.
class SamplePageInspectorTest : public testing::InspectorFixture {};

TEST_F(SamplePageInspectorTest, EditsOfColourSizeAndMarginUndoStepByStepAndThePageFollows) {
    launch();
    settle();
    const auto before = documentID();
    controller().loadDemo();
    ASSERT_TRUE(runUntil([&] {
        // The new document must exist, differ from the one before and have finished loading.
        // Otherwise the selection below could run against the previous page.
        return documentID() && documentID() != before && controller().activeTab->finished;
    }));
    ASSERT_TRUE(selectInPage("#usage"));
    // Starts from empty code before the page's values are read, so these are the values that the
    // last undo must bring back.
    load("");
    const std::string color = computedStyle("#usage", "color");
    const std::string size = computedStyle("#usage", "font-size");
    const std::string margin = computedStyle("#usage", "margin-top");

    controller().editorViews.inspector.at("color").colorPicker->set_selected(
        static_cast<guint>(colorItem("teal")));
    // Each edit is awaited before the next one starts, so they arrive as separate changes. The
    // three undo calls at the end rely on this.
    ASSERT_TRUE(waitForComputed("#usage", "color", "rgb(0, 128, 128)"));

    // Without a unit a bare number is no length; the user picks px first.
    controller()
        .editorViews.inspector.at("font-size")
        .unitPicker->set_selected(static_cast<guint>(unitItem("px")));
    typeInto("font-size", "22");
    ASSERT_TRUE(waitForComputed("#usage", "font-size", "22px"));

    controller()
        .editorViews.inspector.at("margin-top")
        .unitPicker->set_selected(static_cast<guint>(unitItem("px")));
    typeInto("margin-top", "31");
    ASSERT_TRUE(waitForComputed("#usage", "margin-top", "31px"));
    EXPECT_EQ(code(),
              "#usage {\n    color: teal;\n    font-size: 22px;\n    margin-top: 31px;\n}\n");
    EXPECT_TRUE(runUntil([&] {
        const auto labels =
            inBridge("window.__quarnet.inspectOverlay().labels.map((label) => label.text)");
        // The leading space keeps a longer number such as 131px from matching.
        return labels && labels->dump().find(" 31px") != std::string::npos;
    }));

    controller().copySelector();
    ASSERT_TRUE(controller().tabState().copySelector.has_value());
    EXPECT_EQ(status(), L("セレクタをコピーしました: %@", *controller().tabState().copySelector));

    editor().undo();
    EXPECT_TRUE(waitForComputed("#usage", "margin-top", margin));
    // The size must still be in force after the margin is undone, which shows that one step took
    // back one edit only.
    EXPECT_EQ(computedStyle("#usage", "font-size"), "22px");
    editor().undo();
    EXPECT_TRUE(waitForComputed("#usage", "font-size", size));
    EXPECT_EQ(computedStyle("#usage", "color"), "rgb(0, 128, 128)");
    editor().undo();
    EXPECT_TRUE(waitForComputed("#usage", "color", color));
    // The first edit also created the #usage rule, so undoing it removes the rule along with the
    // colour and leaves the code empty.
    EXPECT_EQ(code(), "");
    EXPECT_FALSE(editor().canUndo());
}

} // namespace
} // namespace quarnet
