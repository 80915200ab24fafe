// What each named invalidation voids, against the real page: work started just before it
// never lands, while the same work without it does.

#include "app/CSSEditorView.hpp"
#include "platform/ScriptEvaluation.hpp"
#include "tests/app/InspectorTestSupport.hpp"
#include "tests/app/StylesheetTestSupport.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/scrolledwindow.h>
#include <memory>
#include <string>

namespace quarnet {
namespace {

using namespace std::chrono_literals;
using testing::runFor;
using testing::runUntil;

// Longer than the inspector's typing pause and the editor's.
constexpr auto pastThePause = 400ms;

// The dropped-edit checks compare the whole text with this, so its spaces and line breaks count as
// much as the value.
const std::string marginRule = ".pair {\n    margin-top: 4px;\n}\n";

// Each test starts with #pair selected, its rule loaded and the caret just before the 4 of "4px",
// so typed digits go in front of the 4.
class InvalidationTest : public testing::InspectorFixture {
protected:
    void SetUp() override {
        InspectorFixture::SetUp();
        ASSERT_TRUE(openPage("/inspector.html"));
        ASSERT_TRUE(selectInPage("#pair"));
        load(marginRule);
        putCaretAt("4px");
    }
};

// Drops one edit at each of its two stages, first waiting for the pause, then out at the page, and
// then repeats it undisturbed to show that the edit itself was acceptable.
TEST_F(InvalidationTest, ForgettingFieldEditsDropsATypedValueAndThePagesCheckOfIt) {
    // Still waiting for the typing pause.
    typeInto("margin-top", "18");
    // This has to come before the typing pause ends; the wait after it outlasts the pause, so a
    // timer that survived would have changed the code by then.
    controller().forgetFieldEdits();
    runFor(pastThePause);
    EXPECT_EQ(code(), marginRule);

    // Already sent to the page for its check.
    field("margin-top").set_text("11px");
    controller().editProperty("margin-top");
    controller().forgetFieldEdits();
    roundTrip();
    EXPECT_EQ(code(), marginRule);
    EXPECT_EQ(computedStyle("#pair", "margin-top"), "4px");

    // The same edit, left alone, lands.
    controller().editProperty("margin-top");
    // The field still holds "11px" from the dropped attempt, so the repeated call sends the same
    // value.
    EXPECT_TRUE(waitForCode(".pair {\n    margin-top: 11px;\n}\n"));
}

TEST_F(InvalidationTest, ForgettingPageAnswersDropsEveryBridgeCallStillOnItsWay) {
    // The callback shares ownership of the flag, so a late answer can still write to it after the
    // test body has returned.
    auto forgotten = std::make_shared<bool>(false);
    controller().eval("0", [forgotten](const ScriptResult&) { *forgotten = true; });
    controller().forgetPageAnswers();
    auto answered = std::make_shared<bool>(false);
    controller().eval("0", [answered](const ScriptResult&) { *answered = true; });
    // Answers come back in the order the calls went out.
    ASSERT_TRUE(runUntil([&] { return *answered; }));
    // The second call went out after the forgetting, so its answer marks the point by which the
    // first would have arrived; false here means dropped, not merely late.
    EXPECT_FALSE(*forgotten);
}

TEST_F(InvalidationTest, ForgettingTheTabsWorkDropsTypingNotYetApplied) {
    typeText("1");
    controller().forgetTabWork();
    runFor(pastThePause);
    EXPECT_EQ(computedStyle("#pair", "margin-top"), "4px");
    EXPECT_EQ(code(), ".pair {\n    margin-top: 14px;\n}\n") << "the text stays";

    typeText("2");
    // Typing 1 and then 2 turns "4px" into "14px" and "124px". The page goes from 4px straight to
    // 124px, because the next application carries the whole text, including the digit whose own
    // application was dropped.
    EXPECT_TRUE(waitForComputed("#pair", "margin-top", "124px"));
}

TEST_F(InvalidationTest, ForgettingARuleRevealLeavesTheEditorWhereItIs) {
    std::string text;
    for (int line = 0; line < 400; ++line) {
        text += ".filler" + std::to_string(line) + " { color: red; }\n";
    }
    load(text);
    // The text ends in "}" and a line break, so size minus 2 is the offset of the last closing
    // brace, far below the visible part.
    const auto end = static_cast<std::int64_t>(text.size()) - 2;
    Glib::RefPtr<Gtk::Adjustment> scroll = controller().editorViews.editorScroll->get_vadjustment();
    // Until layout has made the content taller than the view there is nothing to scroll, and the
    // expected position of 0 would prove nothing.
    ASSERT_TRUE(runUntil([&] { return scroll->get_upper() > scroll->get_page_size(); }));

    controller().setEditorSelection(TextRange{end, 1}, Reveal::yes);
    controller().forgetRuleReveal();
    runFor(pastThePause);
    EXPECT_EQ(scroll->get_value(), 0);

    controller().setEditorSelection(TextRange{end - 1, 1}, Reveal::yes);
    EXPECT_TRUE(runUntil([&] { return scroll->get_value() > 0; }));
}

class ElementWorkTest : public testing::StylesheetFixture {};

TEST_F(ElementWorkTest, ForgettingTheElementsWorkDropsAVirtualCopyOnItsWay) {
    ASSERT_TRUE(openSite());
    const auto theme = source("/theme/style.css");
    ASSERT_TRUE(theme);
    controller().replaceCode(".mine { color: red; }", Undo::record);

    controller().openVirtual(copyOf(*theme, ".pair"));
    controller().forgetElementWork();
    // The page answers the same fetch once the first one has been answered too.
    auto arrived = std::make_shared<bool>(false);
    callAsyncFunction(controller().web, bridgeWorldName(),
                      "return await window.__quarnet.source(key)", {{"key", *theme->key}},
                      [arrived](ScriptResult) { *arrived = true; });
    // The flag is set whatever the result holds, because only the moment of the answer matters
    // here.
    ASSERT_TRUE(runUntil([&] { return *arrived; }));
    roundTrip();
    EXPECT_FALSE(controller().tabState().activeSource);
    EXPECT_EQ(controller().editorText(), ".mine { color: red; }");

    // The same copy opens when nothing is forgotten, so the earlier absence of an active source
    // came from forgetElementWork.
    controller().openVirtual(copyOf(*theme, ".pair"));
    EXPECT_TRUE(runUntil([&] { return controller().tabState().activeSource == theme->key; }));
}

} // namespace
} // namespace quarnet
