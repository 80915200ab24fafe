// A stylesheet written with nesting: the rule that styles the element is the nested rule
// itself, opened in a virtual copy of its stylesheet, located there by the caret and the
// navigator alike, and an inspector edit rewrites only its declarations.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <gtest/gtest.h>
#include <gtkmm/entry.h>
#include <string>

namespace quarnet {
namespace {

using testing::runUntil;

class NestedRulesTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        server =
            std::make_unique<testing::TestHTTPServer>(std::string(QUARNET_FIXTURES) + "/bridge");
        ASSERT_TRUE(openPage("/components/page.html"));
        inBridge("window.__quarnet.select('#nested-title')");
        ASSERT_TRUE(runUntil([&] { return controller().tabState().element == "#nested-title"; }));
    }

    [[nodiscard]] std::string code() const { return controller().code->text(); }

    // Opens the match of the nested stylesheet with this chain, as choosing it in the list does.
    [[nodiscard]] bool openMatch(const std::vector<std::string>& context) {
        const auto& matched = controller().matched;
        for (std::size_t index = 0; index < matched.size(); ++index) {
            if (matched[index].context == context &&
                matched[index].source.value_or("").ends_with("nested.css")) {
                controller().editorViews.matches->selectIndex(index + 1);
                controller().pickMatch();
                return runUntil([&] { return controller().tabState().activeSource.has_value(); });
            }
        }
        return false;
    }
};

TEST_F(NestedRulesTest, TheNestedRuleIsTargetedInItsCopyAndEditedInPlace) {
    ASSERT_TRUE(openMatch({".card"}));
    const std::string original = code();
    ASSERT_TRUE(runUntil([&] { return controller().targetRule().has_value(); }));
    const CSSRule rule = *controller().targetRule();
    EXPECT_EQ(rule.selector, u".card .title");
    EXPECT_EQ(controller().tabState().selector, ".card .title");
    EXPECT_EQ(controller().code->selection(), CSSDocument(toUtf16(original)).editingRange(rule))
        << "the nested rule itself is selected in the code";

    Gtk::Entry& color = *controller().editorViews.inspector.at("color").field;
    EXPECT_TRUE(color.get_sensitive());
    EXPECT_EQ(color.get_text().raw(), "rgb(0, 128, 128)");
    color.set_text("rgb(1, 2, 3)");
    controller().editProperty("color");

    std::string expected = original;
    const std::string old = "    color: rgb(0, 128, 128);";
    expected.replace(expected.find(old), old.size(), "    color: rgb(1, 2, 3);");
    ASSERT_TRUE(runUntil([&] { return code() == expected; })) << code();
    EXPECT_TRUE(
        runUntil([&] { return computedStyle("#nested-title", "color") == "rgb(1, 2, 3)"; }));
    EXPECT_EQ(computedStyle("#nested", "color"), "rgb(0, 0, 128)") << "the outer rule is as it was";
}

TEST_F(NestedRulesTest, TheCaretAndTheNavigatorNameTheNestedRule) {
    ASSERT_TRUE(openMatch({".card"}));
    const std::string text = code();
    const auto hover = text.find("color: rgb(255, 165, 0)");
    ASSERT_NE(hover, std::string::npos);
    controller().code->grabFocus();
    controller().code->select(TextRange{static_cast<std::int64_t>(hover), 0});
    ASSERT_TRUE(runUntil([&] { return controller().tabState().selector == ".card .title:hover"; }));
    EXPECT_EQ(controller().tabState().context,
              std::optional<std::vector<std::string>>({".card", "& .title"}));

    // The navigator lists the nested rules among the others, in document order.
    ItemPicker& navigator = *controller().editorViews.navigator;
    std::vector<std::string> titles;
    for (std::size_t index = 1; index < navigator.size(); ++index) {
        titles.push_back(navigator.itemTitle(index));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{
                          "[1] .card",
                          "[2] .card › .card .title",
                          "[3] .card › & .title › .card .title:hover",
                          "[4] .card › .card > .list",
                          "[5] .card › @media (min-width: 1px) › .card",
                          "[6] .card › @media (min-width: 1px) › .card .title",
                      }));
    EXPECT_EQ(navigator.selectedIndex(), std::optional<std::size_t>(3));
    navigator.selectIndex(5);
    controller().pickRule();
    EXPECT_EQ(controller().tabState().selector, ".card");
    EXPECT_EQ(controller().tabState().context,
              std::optional<std::vector<std::string>>({".card", "@media (min-width: 1px)"}));
    EXPECT_EQ(controller().editorViews.inspector.at("padding-top").field->get_text().raw(), "6");
}

} // namespace
} // namespace quarnet
