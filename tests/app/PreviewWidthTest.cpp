// The width presets against the visible area of the preview pane: a preset wider or narrower
// than it, then automatic, which must fill the visible width again whatever came before.

#include "app/WindowSizes.hpp"
#include "tests/app/PreviewTestSupport.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/dropdown.h>
#include <gtkmm/scrolledwindow.h>

namespace quarnet {
namespace {

using testing::runUntil;

constexpr unsigned automatic = 0;
constexpr unsigned phone = 1;
constexpr unsigned desktop = 3;

class PreviewWidthTest : public testing::PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        // A size remembered by an earlier test would replace the one each test sets.
        std::filesystem::remove(windowSizesFile());
        // A page of its own: an empty view measures differently and hides the fault.
        ASSERT_TRUE(openPage("/page.html"));
        ASSERT_NE(controller().previewViews.previewHolder, nullptr);
        scroller = dynamic_cast<Gtk::ScrolledWindow*>(
            controller().previewViews.previewHolder->get_ancestor(GTK_TYPE_SCROLLED_WINDOW));
        ASSERT_NE(scroller, nullptr);
    }

    // Where the display does not composite, the header bar's window draws its frame inside
    // the default size.
    void resizePreview(int width) {
        controller().previewWindow->set_default_size(width, 700);
        ASSERT_TRUE(runUntil([&] {
            return std::abs(controller().previewWindow->get_width() - width) <= 12;
        })) << controller().previewWindow->get_width();
    }

    // The user picks a preset in the width popup.
    void choose(unsigned position) {
        controller().previewViews.widthPicker->set_selected(position);
    }

    [[nodiscard]] int viewWidth() const {
        return gtk_widget_get_width(GTK_WIDGET(controller().web));
    }
    [[nodiscard]] int visibleWidth() const { return scroller->get_width(); }
    [[nodiscard]] double viewLeft() const {
        graphene_rect_t bounds;
        return gtk_widget_compute_bounds(GTK_WIDGET(controller().web),
                                         controller().previewViews.previewHolder->gobj(), &bounds)
                   ? bounds.origin.x
                   : -1;
    }
    [[nodiscard]] bool fillsTheVisibleWidth() const {
        return viewWidth() == visibleWidth() &&
               controller().previewViews.previewHolder->get_width() == visibleWidth();
    }

    Gtk::ScrolledWindow* scroller = nullptr;
};

TEST_F(PreviewWidthTest, AutomaticFillsTheVisibleAreaAgainAfterAWiderPreset) {
    resizePreview(760);
    ASSERT_TRUE(runUntil([&] { return fillsTheVisibleWidth(); })) << viewWidth();
    ASSERT_LT(visibleWidth(), 1024);

    choose(desktop);
    ASSERT_TRUE(runUntil([&] { return viewWidth() == 1024; })) << viewWidth();
    EXPECT_EQ(controller().previewViews.previewHolder->get_width(), 1024) << "the pane scrolls";

    choose(automatic);
    EXPECT_TRUE(runUntil([&] { return fillsTheVisibleWidth(); }))
        << viewWidth() << " in " << visibleWidth();

    // And it keeps following the window afterwards, both ways.
    resizePreview(1300);
    EXPECT_TRUE(runUntil([&] { return visibleWidth() > 1024 && fillsTheVisibleWidth(); }))
        << viewWidth() << " in " << visibleWidth();
    resizePreview(700);
    EXPECT_TRUE(runUntil([&] { return visibleWidth() < 760 && fillsTheVisibleWidth(); }))
        << viewWidth() << " in " << visibleWidth();
}

TEST_F(PreviewWidthTest, AutomaticFillsTheVisibleAreaAgainAfterANarrowerCentredPreset) {
    resizePreview(1300);
    ASSERT_TRUE(runUntil([&] { return visibleWidth() > 1024 && fillsTheVisibleWidth(); }));

    choose(phone);
    ASSERT_TRUE(runUntil([&] { return viewWidth() == 390; })) << viewWidth();
    EXPECT_EQ(controller().previewViews.previewHolder->get_width(), visibleWidth())
        << "no scrolling";
    EXPECT_NEAR(viewLeft(), (visibleWidth() - 390) / 2.0, 1.0);
    EXPECT_EQ(gtk_widget_get_height(GTK_WIDGET(controller().web)),
              controller().previewViews.previewHolder->get_height());

    choose(automatic);
    EXPECT_TRUE(runUntil([&] { return fillsTheVisibleWidth(); }))
        << viewWidth() << " in " << visibleWidth();
    EXPECT_NEAR(viewLeft(), 0, 1.0);
}

} // namespace
} // namespace quarnet
