// The code editor's colours follow whether the windows are dark: libadwaita's style manager
// (the desktop's colour scheme), also when it changes while Quarnet runs, and GTK_THEME's
// dark variant, which the style manager does not see.

#include "app/CSSEditorView.hpp"
#include "tabs/PreviewTab.hpp"
#include "tests/support/AppFixture.hpp"
#include "tests/support/MainLoop.hpp"

#include <adwaita.h>
#include <gtest/gtest.h>
#include <gtkmm/textview.h>
#include <gtksourceview/gtksource.h>

namespace quarnet {
namespace {

// A buffer without a scheme gives "", so a comparison fails instead of dereferencing null.
std::string schemeOf(const CSSEditorView& editor) {
    GtkSourceBuffer* buffer =
        GTK_SOURCE_BUFFER(gtk_text_view_get_buffer(GTK_TEXT_VIEW(editor.widget().gobj())));
    GtkSourceStyleScheme* scheme = gtk_source_buffer_get_style_scheme(buffer);
    return scheme ? gtk_source_style_scheme_get_id(scheme) : "";
}

class AppearanceTest : public testing::AppFixture {
protected:
    // The colour scheme and GTK_THEME belong to the whole process, so both are reset here or they
    // would leak into the tests that run next.
    void TearDown() override {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(),
                                           ADW_COLOR_SCHEME_DEFAULT);
        g_unsetenv("GTK_THEME");
        AppFixture::TearDown();
    }

    static void chooseScheme(AdwColorScheme scheme) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
    }
};

// The light scheme is forced before launch so the starting point does not depend on the desktop.
// The second tab makes the loops cover an added editor as well as the first one.
TEST_F(AppearanceTest, EveryTabsEditorFollowsTheColourSchemeWhileRunning) {
    chooseScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
    launch();
    controller().addPreviewTab(std::nullopt);
    ASSERT_EQ(controller().tabs.size(), 2u);
    for (const auto& tab : controller().tabs) {
        EXPECT_EQ(schemeOf(*tab->editor), "Adwaita");
    }

    // No editor is created after this point, so the existing ones must change by themselves.
    chooseScheme(ADW_COLOR_SCHEME_FORCE_DARK);
    for (const auto& tab : controller().tabs) {
        EXPECT_EQ(schemeOf(*tab->editor), "Adwaita-dark");
    }
    chooseScheme(ADW_COLOR_SCHEME_PREFER_LIGHT);
    for (const auto& tab : controller().tabs) {
        EXPECT_EQ(schemeOf(*tab->editor), "Adwaita");
    }
}

// The style manager is held at light, so the dark result can only come from GTK_THEME. Each editor
// is constructed after the variable is set: this covers the choice made for a new editor, not a
// change while one exists.
TEST_F(AppearanceTest, ADarkThemeForcedThroughGTK_THEMEDarkensTheEditor) {
    chooseScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
    g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
    const CSSEditorView editor;
    EXPECT_EQ(schemeOf(editor), "Adwaita-dark");
    g_setenv("GTK_THEME", "Adwaita", TRUE);
    const CSSEditorView light;
    EXPECT_EQ(schemeOf(light), "Adwaita");
}

} // namespace
} // namespace quarnet
