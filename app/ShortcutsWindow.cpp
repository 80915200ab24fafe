// The keyboard shortcuts window (Ctrl+? and the primary menu): every item of the primary menu
// that has keys, under its menu's title, and the keys of the editor, the tabs and the windows
// that no menu item shows.

#include "app/App.hpp"
#include "app/model/ShortcutList.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"

#include <giomm/menu.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>

namespace quarnet {

namespace {

// A missing attribute and one that is not a string both come back as an empty string, which the
// callers below take as no value.
std::string stringAttribute(GMenuModel* menu, int index, const char* name) {
    // A variadic out-argument: a plain pointer, owned right after.
    char* text = nullptr;
    if (!g_menu_model_get_item_attribute(menu, index, name, "s", &text)) {
        return {};
    }
    // GLib hands over an allocated copy; the returned string is built from it before this owner
    // frees it.
    const GUniquePtr<char> value(text);
    return value.get();
}

// Puts a single space between an action's accelerators and none before the first: F3 and F5 become
// "F3 F5". An action without accelerators gives an empty string.
std::string joinedAccelerators(Gtk::Application& application, const std::string& action) {
    std::string joined;
    for (const Glib::ustring& accelerator : application.get_accels_for_action(action)) {
        joined += (joined.empty() ? "" : " ") + accelerator.raw();
    }
    return joined;
}

// The items of a menu and of its sections, in order, that have keys.
void collectShortcuts(Gtk::Application& application, GMenuModel* menu,
                      std::vector<Shortcut>& shortcuts) {
    for (int index = 0; index < g_menu_model_get_n_items(menu); ++index) {
        // The link arrives with a reference of its own, which adopt takes over. A nested section's
        // items are collected at the place where it stands, so the list keeps the menu's order.
        if (GObjectPtr<GMenuModel> section = GObjectPtr<GMenuModel>::adopt(
                g_menu_model_get_item_link(menu, index, G_MENU_LINK_SECTION))) {
            collectShortcuts(application, section.get(), shortcuts);
            continue;
        }
        const std::string action = stringAttribute(menu, index, G_MENU_ATTRIBUTE_ACTION);
        std::string keys = stringAttribute(menu, index, "accel");
        // An accel written on the menu item wins; the application's bindings are asked when it is
        // missing or empty. An item that gets keys from neither is left out.
        if (keys.empty() && !action.empty()) {
            keys = joinedAccelerators(application, action);
        }
        if (!keys.empty()) {
            shortcuts.push_back({stringAttribute(menu, index, G_MENU_ATTRIBUTE_LABEL), keys});
        }
    }
}

} // namespace

// The menu's groups come first, then four fixed ones, which are there even without a primary menu.
std::vector<ShortcutGroup> AppDelegate::shortcutGroups() {
    std::vector<ShortcutGroup> groups;
    if (primaryMenu) {
        GMenuModel* menu = G_MENU_MODEL(primaryMenu->gobj());
        for (int index = 0; index < g_menu_model_get_n_items(menu); ++index) {
            const GObjectPtr<GMenuModel> section = GObjectPtr<GMenuModel>::adopt(
                g_menu_model_get_item_link(menu, index, G_MENU_LINK_SECTION));
            // A top-level item that is not a section is passed over, even if it has keys of its
            // own.
            if (!section) {
                continue;
            }
            std::string title = stringAttribute(menu, index, G_MENU_ATTRIBUTE_LABEL);
            ShortcutGroup group{title.empty() ? "Quarnet" : title, {}};
            collectShortcuts(application, section.get(), group.shortcuts);
            groups.push_back(std::move(group));
        }
    }
    groups.push_back({L("コードエディタ"),
                      {{L("検索"), "<Control>f"},
                       {L("次を検索"), "<Control>g"},
                       {L("前を検索"), "<Shift><Control>g"},
                       {L("置換"), "<Shift><Control>h"},
                       {L("検索を閉じる"), "Escape"},
                       {L("コメントの切り替え"), "<Control>slash"}}});
    // The browser's keys of the preview window, as the application binds them.
    const auto keysOf = [this](const char* action) {
        return joinedAccelerators(application, action);
    };
    // The keys of the two actions are read from the application, so they match its bindings at the
    // time of the call. Escape is written out because setupWindow binds it in a shortcut
    // controller of the preview window, not as an application accelerator.
    groups.push_back({L("プレビュー"),
                      {{L("ページのアドレス"), keysOf("app.focus-address")},
                       {L("ページを再読込"), keysOf("app.reload-page")},
                       {L("読み込みを中止"), "Escape"}}});
    groups.push_back({L("タブ"),
                      {{L("次のタブ"), keysOf("app.next-preview-tab")},
                       {L("前のタブ"), keysOf("app.previous-preview-tab")}}});
    // F6 and Shift+F6 are bound by the controllers of connectWindow, and F10 by the primary menu
    // button. None is looked up here, so a change there has to be repeated in this list.
    groups.push_back({L("移動"),
                      {{L("ウインドウの次の領域へ"), "F6"},
                       {L("ウインドウの前の領域へ"), "<Shift>F6"},
                       {L("次のコントロールへ"), "Tab"},
                       {L("前のコントロールへ"), "<Shift>Tab"},
                       {L("メインメニューを開く"), "F10"}}});
    return groups;
}

void AppDelegate::showShortcuts() {
    Gtk::Window* parent = application.get_active_window();
    // With no active window the preview window is preferred, then the editor window; the result
    // can still be null, hence the check before it is used.
    if (!parent) {
        parent = previewWindow ? previewWindow.get() : window.get();
    }
    // Built on the first call and then kept, so its labels and keys stay as they were at that
    // moment.
    if (!shortcutsWindow) {
        // GTK ends the program on a description it cannot parse, so the text must be well formed;
        // the lookup below also needs an object with the id "shortcuts" in it.
        const GObjectPtr<GtkBuilder> builder = GObjectPtr<GtkBuilder>::adopt(
            gtk_builder_new_from_string(shortcutsWindowDescription(shortcutGroups()).c_str(), -1));
        GtkWindow* made = GTK_WINDOW(gtk_builder_get_object(builder.get(), "shortcuts"));
        gtk_window_set_hide_on_close(made, TRUE);
        // The builder only lends the window and is released at the end of this block; the
        // reference taken here keeps it alive.
        shortcutsWindow = GObjectPtr<GtkWindow>::ref(made);
    }
    if (parent) {
        // Set again at each call, as the window may have been shown over a different parent
        // before.
        gtk_window_set_transient_for(shortcutsWindow.get(), parent->gobj());
    }
    gtk_window_present(shortcutsWindow.get());
}

} // namespace quarnet
