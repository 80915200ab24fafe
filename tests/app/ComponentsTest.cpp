// Pages built from components: a click inside a component's open shadow root selects the
// element itself, the hierarchy shows the boundary, and the first inspector edit goes where
// the user's CSS can reach the element (a ::part() rule) or says that it cannot.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <string>

namespace quarnet {
namespace {

using testing::runUntil;

// A click at the middle of the element, dispatched by the page and composed, as a real one.
std::string clickOn(const std::string& elementExpression) {
    // The expression is evaluated once and kept in a local constant of an arrow function, so
    // repeated clicks leave no names behind in the page. The position has to be filled in because
    // a constructed event otherwise reports 0, 0. Returning true gives the caller a plain value
    // instead of an element or event.
    return "(() => { const element = " + elementExpression +
           "; const box = element.getBoundingClientRect();"
           " element.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true,"
           " composed: true, view: window, clientX: Math.round(box.left + box.width / 2),"
           " clientY: Math.round(box.top + box.height / 2) })); return true; })()";
}

// These are script texts, not elements: each use looks the element up again in the page. Reading
// shadowRoot works because this component's root is open.
const std::string cardHeading = "document.getElementById('first').shadowRoot.querySelector('h2')";
const std::string cardSpan = "document.getElementById('first').shadowRoot.querySelector('span')";

// Each test clicks by script in the served page, waits for the tab state to name the selected
// element, and then compares the inspector, the code editor and the engine's own computed values.
// In selectors, ">>>" marks the step from a host into its shadow root.
class ComponentsTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        // The server has to be up before openPage requests a page from it.
        server =
            std::make_unique<testing::TestHTTPServer>(std::string(QUARNET_FIXTURES) + "/bridge");
        ASSERT_TRUE(openPage("/components/page.html"));
        // Starting from an empty text lets a test compare the whole code with the one rule that an
        // edit writes.
        controller().replaceCode("", Undo::discardHistory);
    }

    [[nodiscard]] bool click(const std::string& elementExpression, const std::string& selected) {
        inPage(clickOn(elementExpression));
        // The selection comes back from the page after the click script has returned, so it is
        // polled; a false result means that the expected element never became selected in time.
        return runUntil([&] { return controller().tabState().element == selected; });
    }

    [[nodiscard]] std::string engineValue(const std::string& elementExpression,
                                          const std::string& property) {
        // Dumping the name as JSON yields a quoted and escaped script string. No answer, or one
        // that is not a string, becomes an empty string, which fails a comparison with a real
        // value.
        const auto answer = inPage("getComputedStyle(" + elementExpression + ").getPropertyValue(" +
                                   nlohmann::json(property).dump() + ")");
        return answer && answer->is_string() ? answer->get<std::string>() : std::string();
    }

    void typeInto(const std::string& property, const std::string& text) {
        Gtk::Entry& entry = *controller().editorViews.inspector.at(property).field;
        entry.grab_focus();
        entry.set_text(text);
        // The edit is committed by this direct call, after the field holds its full text, instead
        // of by simulated keys.
        controller().editProperty(property);
    }

    [[nodiscard]] std::string code() const { return controller().code->text(); }
};

TEST_F(ComponentsTest, AClickInsideAComponentSelectsItsElementAcrossTheBoundary) {
    ASSERT_TRUE(click(cardHeading, "#first >>> h2"));
    EXPECT_EQ(controller().tabState().selector, "#first >>> h2");
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), "#first >>> h2");
    EXPECT_EQ(controller().previewViews.breadcrumb->get_text().raw(),
              "html › body › x-card#first ▸ #shadow ▸ h2.title");
    // The inspector reads the element's own values, not its host's.
    EXPECT_EQ(controller().computed.at("color"), engineValue(cardHeading, "color"));
    // The comparison above would also hold if both sides read the wrong element, so the expected
    // colour is pinned as well.
    EXPECT_EQ(controller().computed.at("color"), "rgb(0, 0, 200)");

    ItemPicker& ancestors = *controller().previewViews.ancestorPicker;
    // The rows are html, body, the host, #shadow and the heading, at indexes 0 to 4. The shadow
    // root takes a row of its own, which puts the host at 2.
    ASSERT_EQ(ancestors.size(), 5u);
    EXPECT_EQ(ancestors.itemTitle(3), "#shadow");
    EXPECT_EQ(ancestors.selectedIndex(), std::optional<std::size_t>(4));
    // Choosing the host in the hierarchy selects the host.
    ancestors.selectIndex(2);
    controller().pickAncestor();
    EXPECT_TRUE(runUntil([&] { return controller().tabState().element == "#first"; }));
}

TEST_F(ComponentsTest, AnEditTheComponentsStyleDoesNotGiveWritesAPartRule) {
    ASSERT_TRUE(click(cardHeading, "#first >>> h2"));
    // The adopted sheet gives the size: it has no text, and the part reaches the element.
    typeInto("font-size", "40px");
    // The written code is awaited first and the engine's value afterwards, because the page
    // applies the text later than the editor shows it.
    ASSERT_TRUE(runUntil([&] {
        return code() == "#first::part(title) {\n    font-size: 40px;\n}\n";
    })) << code();
    EXPECT_TRUE(runUntil([&] { return engineValue(cardHeading, "font-size") == "40px"; }))
        << "the heading inside the component takes the size";
    // Read only after the heading has changed, so an unchanged span is not just a page that has
    // yet to apply the rule.
    EXPECT_EQ(engineValue(cardSpan, "font-size"), "16px") << "and nothing else does";
    // The working selector has moved from "#first >>> h2" to the part rule, which is where the
    // next edit lands.
    EXPECT_EQ(controller().tabState().selector, "#first::part(title)");

    // The next edit goes into the same rule.
    typeInto("font-weight", "700");
    EXPECT_TRUE(runUntil([&] {
        return code() == "#first::part(title) {\n    font-size: 40px;\n    font-weight: 700;\n}\n";
    }));
}

TEST_F(ComponentsTest, AnEditOfWhatTheComponentsStyleGivesGoesIntoACopyOfIt) {
    ASSERT_TRUE(click(cardHeading, "#first >>> h2"));
    // Taken before the edit, because code() then switches to the copied style block and no longer
    // shows the added CSS.
    const std::string overrides = code();
    typeInto("color", "rgb(0, 99, 0)");
    // Only the end of the source's name is compared: it points at a style block inside the shadow
    // root of #first.
    ASSERT_TRUE(runUntil([&] {
        return controller().tabState().activeSource.value_or("").ends_with(
            "|sheet:shadow:#first|style:1");
    }));
    ASSERT_TRUE(runUntil([&] { return code().starts_with("h2 { color: rgb(0, 99, 0);"); }))
        << code();
    EXPECT_TRUE(runUntil([&] { return engineValue(cardHeading, "color") == "rgb(0, 99, 0)"; }));
    // A second x-card has the same heading rule; its unchanged colour shows that the edit reached
    // only the first card's copy.
    EXPECT_EQ(engineValue("document.querySelector('x-card.plain').shadowRoot.querySelector('h2')",
                          "color"),
              "rgb(0, 0, 200)")
        << "another card's block is its own";
    EXPECT_EQ(controller().tabState().overrideCSS, overrides) << "the added CSS is as it was";
}

// Tried as a new user would: a heading inside a component styled with nesting.
TEST_F(ComponentsTest, AHeadingOfANestedComponentRuleIsSelectedListedAndEditedAlone) {
    const std::string noteHeading =
        "document.getElementById('note').shadowRoot.querySelector('h3')";
    const std::string noteText = "document.getElementById('note').shadowRoot.querySelector('p')";
    ASSERT_TRUE(click(noteHeading, "#note >>> div > h3"));
    bool listed = false;
    for (const MatchRecord& match : controller().matched) {
        // Selector, enclosing rule and host must all fit in the same record, and a hit is kept
        // while the loop goes on. The selector is listed resolved, as ".box h3", although the
        // source writes "& h3" inside .box.
        listed =
            listed || (match.selector == ".box h3" &&
                       match.context == std::vector<std::string>{".box"} && match.host == "#note");
    }
    EXPECT_TRUE(listed) << "the component's nested rule that styles the heading";

    typeInto("color", "rgb(0, 77, 0)");
    ASSERT_TRUE(runUntil([&] { return code().find("rgb(0, 77, 0)") != std::string::npos; }))
        << code();
    // The new value has to stand in the nested rule itself, ahead of its &:hover block, which
    // stays in place.
    EXPECT_NE(code().find("  & h3 {\n    color: rgb(0, 77, 0);\n    &:hover"), std::string::npos)
        << code();
    EXPECT_TRUE(runUntil([&] { return engineValue(noteHeading, "color") == "rgb(0, 77, 0)"; }));
    // The paragraph shares the component with the heading, so its colour would give away an edit
    // that went to the enclosing rule.
    EXPECT_EQ(engineValue(noteText, "color"), "rgb(1, 1, 1)") << "only the heading";
}

TEST_F(ComponentsTest, AnAdoptedSheetsRuleIsForReference) {
    ASSERT_TRUE(click(cardHeading, "#first >>> h2"));
    for (std::size_t index = 0; index < controller().matched.size(); ++index) {
        if (controller().matched[index].adopted) {
            // The picker has one row ahead of the matches, so match 0 is row 1.
            controller().editorViews.matches->selectIndex(index + 1);
            controller().pickMatch();
        }
    }
    // The message appears only if an adopted rule was found and picked, so a list without one
    // fails here.
    EXPECT_TRUE(waitForStatus("adoptedStyleSheets: " +
                              L("スクリプトが作ったスタイルシートで元のテキストがないため、"
                                "参照のみです。コンポーネントの ::part() かカスタムプロパティで"
                                "変更できます。")));
}

TEST_F(ComponentsTest, AnElementWithoutAPartIsOnlyReachedByItsComponent) {
    ASSERT_TRUE(click(cardSpan, "#first >>> span"));
    // Compared after the status has appeared, when the refused edit has been dealt with: the
    // message must be its only effect.
    const std::string before = code();
    typeInto("color", "teal");
    EXPECT_TRUE(waitForStatus(L("この要素はコンポーネント自身のスタイルシートかカスタムプロパティ"
                                "でのみスタイルを変更できます。")));
    EXPECT_EQ(code(), before);
}

TEST_F(ComponentsTest, AClickInsideAClosedRootSelectsItsHostAndSaysSo) {
    // A closed root is not reachable through its host's shadowRoot, which is null, so the page
    // keeps it in a global. The click helper is not used because the status is awaited first, and
    // the selected element is the host instead of the one clicked.
    inPage(clickOn("window.sealedRoot.getElementById('inside')"));
    EXPECT_TRUE(
        waitForStatus(L("コンポーネントの内部は閉じた shadow root にあるため選択できません。"
                        "ホスト要素を選択しました。")));
    EXPECT_EQ(controller().tabState().element, "#sealed");
}

} // namespace
} // namespace quarnet
