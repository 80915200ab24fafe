// Pinned states, the mode switch, the spacing overlay with the compare switch, and the width
// presets: the real controller and windows against real pages.

#include "app/model/ControlItems.hpp"
#include "app/widgets/PreviewHolder.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "css/CSSDocument.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "tests/app/InspectorTestSupport.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>
#include <map>
#include <string>
#include <vector>

namespace quarnet {
namespace {

using nlohmann::json;
using testing::runUntil;

const std::vector<std::string> hoverContext{"@media (hover: hover)"};

class PreviewStatesTest : public testing::InspectorFixture {
protected:
    // The user chooses an item of the state popup.
    void chooseState(const std::string& value) {
        const auto& items = previewVariantItems();
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index].value == value) {
                controller().editorViews.variantPicker->set_selected(static_cast<guint>(index));
                return;
            }
        }
        FAIL() << value;
    }

    // The user clicks a segment of the mode switch.
    void chooseMode(int segment) {
        Gtk::Widget* button = controller().previewViews.mode->get_first_child();
        for (int index = 0; index < segment && button; ++index) {
            button = button->get_next_sibling();
        }
        auto* toggle = dynamic_cast<Gtk::ToggleButton*>(button);
        ASSERT_NE(toggle, nullptr);
        toggle->set_active(true);
    }

    [[nodiscard]] bool pageHasStateMarkers() {
        return inPage(
                   "[...document.querySelectorAll('*')].some((element) => [...element.attributes]"
                   ".some((attribute) => attribute.name.startsWith('data-quarnet-state-')))") ==
               json(true);
    }

    // The overlay's labels by kind and side ("margin top" …), each its text.
    std::map<std::string, std::string> overlayLabels() {
        std::map<std::string, std::string> labels;
        const auto overlay = inBridge("window.__quarnet.inspectOverlay()");
        if (!overlay || !overlay->is_object() || !overlay->contains("labels")) {
            return labels;
        }
        for (const json& label : overlay->at("labels")) {
            labels[label.value("kind", "") + " " + label.value("side", "")] =
                label.value("text", "");
        }
        return labels;
    }

    // The label texts end in a space and the used value.
    static std::map<std::string, std::string>
    values(const std::map<std::string, std::string>& labels) {
        std::map<std::string, std::string> found;
        for (const auto& [place, text] : labels) {
            const auto space = text.rfind(' ');
            found[place] = space == std::string::npos ? text : text.substr(space + 1);
        }
        return found;
    }

    [[nodiscard]] bool overlayShows(const std::map<std::string, std::string>& expected) {
        return runUntil([&] { return values(overlayLabels()) == expected; });
    }

    // The editor's selected text.
    [[nodiscard]] std::string selectedCode() const {
        const std::u16string text = toUtf16(code());
        const TextRange range = editor().selection();
        return toUtf8(text.substr(static_cast<std::size_t>(range.location),
                                  static_cast<std::size_t>(range.length)));
    }
};

TEST_F(PreviewStatesTest, TheStatePopupFollowsTheSelectionAndTheMode) {
    ASSERT_TRUE(openPage("/states.html"));
    EXPECT_FALSE(controller().editorViews.variantPicker->get_sensitive());
    ASSERT_TRUE(selectInPage("#child"));
    EXPECT_TRUE(controller().editorViews.variantPicker->get_sensitive());

    chooseMode(0);
    EXPECT_FALSE(controller().editorViews.variantPicker->get_sensitive());
    EXPECT_EQ(status(), L("ブラウズモード • リンクを操作できます"));
    EXPECT_EQ(controller().tabState().element, "#child") << "browse mode keeps the selection";

    chooseMode(1);
    EXPECT_TRUE(controller().editorViews.variantPicker->get_sensitive());
    EXPECT_EQ(status(), L("編集モード • クリックで要素を選択"));
}

TEST_F(PreviewStatesTest, HoverShowsThePagesHoverRuleInsideItsMediaBlock) {
    ASSERT_TRUE(openPage("/states.html"));
    ASSERT_EQ(inPage("matchMedia('(hover: hover)').matches"), json(true))
        << "the display has a pointer";
    ASSERT_TRUE(selectInPage("#child"));

    chooseState("hover");
    ASSERT_TRUE(runUntil([&] {
        return controller().tabState().activeSource.has_value() &&
               controller().tabState().selector == "#menu:hover > #child";
    }));
    EXPECT_EQ(controller().tabState().context, hoverContext);
    EXPECT_EQ(selectedCode(), "#menu:hover > #child { color: rgb(1, 2, 3); }");
    EXPECT_TRUE(waitForComputed("#child", "color", "rgb(1, 2, 3)"));
}

TEST_F(PreviewStatesTest, WithoutAHoverRuleTheFirstEditWritesAGuardedOneThatHoverFindsAgain) {
    ASSERT_TRUE(openPage("/states.html"));
    load("");
    ASSERT_TRUE(selectInPage("#third"));
    const std::string normalColor = computedStyle("#third", "color");

    chooseState("hover");
    ASSERT_TRUE(waitForStatus(L("この状態の編集を追加 CSS に保存します。")));
    EXPECT_EQ(controller().tabState().selector, "#third:hover");
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), "#third:hover");
    EXPECT_EQ(code(), "") << "nothing is written before the first edit";
    ASSERT_TRUE(field("color").get_sensitive());

    field("color").set_text("teal");
    controller().editProperty("color");
    const std::string hoverRule =
        "@media (hover: hover) {\n    #third:hover {\n        color: teal;\n    }\n}\n";
    ASSERT_TRUE(waitForCode(hoverRule));
    EXPECT_EQ(controller().tabState().context, hoverContext);
    EXPECT_EQ(controller().tabState().occurrence, 0);
    EXPECT_TRUE(waitForComputed("#third", "color", "rgb(0, 128, 128)"));

    // Back to normal: the page's own colour, the edit kept.
    chooseState("normal");
    EXPECT_TRUE(waitForComputed("#third", "color", normalColor));
    EXPECT_EQ(code(), hoverRule);

    chooseState("hover");
    ASSERT_TRUE(runUntil([&] {
        return controller().tabState().selector == "#third:hover" &&
               controller().tabState().context == hoverContext;
    }));
    EXPECT_FALSE(controller().tabState().activeSource.has_value());
    EXPECT_EQ(selectedCode(), "#third:hover {\n        color: teal;\n    }");
    EXPECT_EQ(field("color").get_text().raw(), "teal");
}

TEST_F(PreviewStatesTest, BackToNormalFromAStateEditsTheElementsOwnRuleAgain) {
    ASSERT_TRUE(openPage("/states.html"));
    load("#third { color: red; }\n");
    ASSERT_TRUE(selectInPage("#third"));
    chooseState("hover");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().selector == "#third:hover"; }));

    chooseState("normal");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().selector == "#third"; }));
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), "#third");
    EXPECT_EQ(selectedCode(), "#third { color: red; }");
    EXPECT_TRUE(field("color").get_sensitive());
}

TEST_F(PreviewStatesTest, BrowseModeRemovesEveryStateMarkerAndResetsTheState) {
    ASSERT_TRUE(openPage("/states.html"));
    ASSERT_TRUE(selectInPage("#child"));
    chooseState("focus-within");
    // The page has pinned the state and reported in it.
    ASSERT_TRUE(
        runUntil([&] { return controller().tabState().selector == "#child:focus-within"; }));
    ASSERT_TRUE(pageHasStateMarkers());

    chooseMode(0);
    EXPECT_TRUE(runUntil([&] { return !pageHasStateMarkers(); }));
    EXPECT_EQ(controller().previewVariant, "normal");
    EXPECT_EQ(controller().editorViews.variantPicker->get_selected(), 0u);
    EXPECT_FALSE(controller().editorViews.variantPicker->get_sensitive());
    EXPECT_EQ(controller().tabState().selector, "#child");
    EXPECT_EQ(controller().tabState().context, std::nullopt);
}

TEST_F(PreviewStatesTest, SelectingAnotherElementInAPinnedStateTargetsThatElement) {
    ASSERT_TRUE(openPage("/states.html"));
    ASSERT_TRUE(selectInPage("#child"));
    chooseState("focus");
    ASSERT_TRUE(runUntil([&] { return controller().tabState().selector == "#child:focus"; }));

    ASSERT_TRUE(selectInPage("#third"));
    roundTrip();
    EXPECT_EQ(controller().tabState().selector, "#third");
    EXPECT_EQ(controller().editorViews.selector->get_text().raw(), "#third");
    EXPECT_TRUE(controller().editorViews.variantPicker->get_sensitive());
}

TEST_F(PreviewStatesTest, AStateChosenWithoutASelectionIsIgnored) {
    ASSERT_TRUE(openPage("/states.html"));
    const auto revision = controller().propertyEditRevision;
    chooseState("hover");
    EXPECT_EQ(controller().previewVariant, "normal");
    EXPECT_EQ(controller().propertyEditRevision, revision);
    roundTrip();
    EXPECT_FALSE(pageHasStateMarkers());
}

TEST_F(PreviewStatesTest, TheSpacingOverlayShowsTheUsedValuesAndThePagesOwnWithCompareOff) {
    ASSERT_TRUE(openPage("/spacing.html"));
    ASSERT_TRUE(controller().previewViews.spacing->get_active());
    ASSERT_TRUE(selectInPage("#box"));
    std::map<std::string, std::string> original{
        {"margin top", "16px"},     {"margin right", "17px"}, {"margin bottom", "18px"},
        {"margin left", "19px"},    {"padding top", "8px"},   {"padding right", "9px"},
        {"padding bottom", "10px"}, {"padding left", "11px"}};
    ASSERT_TRUE(overlayShows(original)) << json(overlayLabels()).dump();

    load("#box { margin-top: 30px; padding-left: 12.5px; }\n");
    std::map<std::string, std::string> changed = original;
    changed["margin top"] = "30px";
    changed["padding left"] = "12.5px";
    EXPECT_TRUE(overlayShows(changed)) << json(overlayLabels()).dump();

    controller().previewViews.compare->set_active(false);
    EXPECT_TRUE(overlayShows(original)) << json(overlayLabels()).dump();
    EXPECT_FALSE(controller().tabState().enabled);
    controller().previewViews.compare->set_active(true);
    EXPECT_TRUE(overlayShows(changed)) << json(overlayLabels()).dump();

    // Without the spacing switch only the outline remains.
    controller().previewViews.spacing->set_active(false);
    EXPECT_TRUE(overlayShows({})) << json(overlayLabels()).dump();
}

TEST_F(PreviewStatesTest, WidthPresetsNarrowAndCentreThePreviewAndAutomaticFillsIt) {
    ASSERT_TRUE(openPage("/states.html"));
    GtkWidget* view = GTK_WIDGET(controller().web);
    GtkWidget* holder = controller().previewViews.previewHolder->gobj();
    const auto viewBounds = [&] {
        graphene_rect_t bounds;
        return gtk_widget_compute_bounds(view, holder, &bounds) ? bounds : graphene_rect_t{};
    };
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_width(holder) > 800; }))
        << "the preview is wide enough";

    controller().previewViews.widthPicker->set_selected(2);
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_width(view) == 768; }));
    const double holderWidth = gtk_widget_get_width(holder);
    EXPECT_NEAR(viewBounds().origin.x, (holderWidth - 768) / 2, 1.0);
    EXPECT_EQ(dynamic_cast<PreviewHolder&>(*controller().previewViews.previewHolder).viewWidth(),
              768);

    controller().previewViews.widthPicker->set_selected(0);
    EXPECT_TRUE(
        runUntil([&] { return gtk_widget_get_width(view) == gtk_widget_get_width(holder); }));
    EXPECT_NEAR(viewBounds().origin.x, 0, 1.0);

    // A preset wider than the visible area scrolls.
    controller().previewWindow->set_default_size(760, 700);
    auto* scroller =
        dynamic_cast<Gtk::ScrolledWindow*>(controller().previewViews.previewHolder->get_parent());
    if (!scroller) {
        scroller = dynamic_cast<Gtk::ScrolledWindow*>(
            controller().previewViews.previewHolder->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
    }
    ASSERT_NE(scroller, nullptr);
    ASSERT_TRUE(runUntil([&] { return scroller->get_width() < 1024; }));
    controller().previewViews.widthPicker->set_selected(3);
    ASSERT_TRUE(runUntil([&] { return gtk_widget_get_width(view) == 1024; }));
    const auto adjustment = scroller->get_hadjustment();
    EXPECT_GE(adjustment->get_upper(), 1024);
    EXPECT_LT(adjustment->get_page_size(), adjustment->get_upper());
}

} // namespace
} // namespace quarnet
