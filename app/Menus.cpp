// The primary menu of both windows' header bars and the application actions behind it. Its
// sections are the application's menus (the application, ファイル, ウインドウ, 編集), each
// built once here.

#include "app/App.hpp"
#include "app/EditorActions.hpp"
#include "app/EditorMenu.hpp"
#include "app/FocusMemory.hpp"
#include "app/Preferences.hpp"
#include "localization/CSSLocalization.hpp"

#include <giomm/menu.h>
#include <giomm/menuitem.h>
#include <giomm/simpleaction.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>
#include <vector>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// An Edit command acts on the widget the user works in in the active window (the one that
// had the focus before the menu took it): text widgets through their own actions, the page
// through WebKit's editing commands. The menu items show the usual keys but do not bind
// them, so the widgets keep handling the keys themselves.
struct EditCommand {
    // The action's name without its group: undo is registered as it stands and reached from the
    // menu as app.undo.
    const char* name;
    // A key for L, looked up when the menu is built; the array itself holds no translated text.
    const char* title;
    const char* accelerator;
    // Must be an action that GTK text widgets install themselves, as performEdit activates it on
    // the widget by this name.
    const char* widgetAction;
    const char* pageCommand;
};

// The actions made in setupMenu keep references to these entries, so the array must outlive that
// function, as it does at namespace scope.
constexpr EditCommand editCommands[] = {
    {"undo", "取り消す", "<Control>z", "text.undo", WEBKIT_EDITING_COMMAND_UNDO},
    {"redo", "やり直す", "<Shift><Control>z", "text.redo", WEBKIT_EDITING_COMMAND_REDO},
    {"cut", "切り取り", "<Control>x", "clipboard.cut", WEBKIT_EDITING_COMMAND_CUT},
    {"copy", "コピー", "<Control>c", "clipboard.copy", WEBKIT_EDITING_COMMAND_COPY},
    {"paste", "ペースト", "<Control>v", "clipboard.paste", WEBKIT_EDITING_COMMAND_PASTE},
    {"select-all", "すべて選択", "<Control>a", "selection.select-all",
     WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

// Does nothing when no window is active or no working widget is remembered for it.
void performEdit(Gtk::Application& application, const EditCommand& command) {
    Gtk::Window* active = application.get_active_window();
    const GObjectPtr<GtkWidget> target = active ? workingFocus(active->gobj()) : nullptr;
    if (!target) {
        return;
    }
    // The search starts at the widget itself and climbs to the root, so focus on something inside
    // a web view still reaches the page. Only when no web view is found does the widget's own
    // action run.
    for (GtkWidget* widget = target.get(); widget; widget = gtk_widget_get_parent(widget)) {
        if (WEBKIT_IS_WEB_VIEW(widget)) {
            webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(widget), command.pageCommand);
            return;
        }
    }
    // GTK looks for the action on the widget and then on its ancestors. The result is ignored:
    // where nobody has the action, the command has no effect.
    gtk_widget_activate_action(target.get(), command.widgetAction, nullptr);
}

// For actions registered on the application only: quit becomes app.quit. Actions of a window or a
// view need their full name and must not go through here.
Glib::RefPtr<Gio::MenuItem> menuItem(const std::string& title, const std::string& action) {
    return Gio::MenuItem::create(title, "app." + action);
}

// Makes a new item at each call, one for the context menu and one for the primary menu. The accel
// attribute only displays the key; addEditorWindowActions binds it.
Glib::RefPtr<Gio::MenuItem> formatItem() {
    auto item = Gio::MenuItem::create(L("整形"), formatCSSAction);
    item->set_attribute_value("accel", Glib::Variant<Glib::ustring>::create(formatCSSAccelerator));
    return item;
}

} // namespace

// Built at the first call and shared by later ones, so the titles keep the language in use at that
// moment. The static reference owns the menu; a caller gets a borrowed pointer and must not
// release it.
GMenuModel* editorContextMenu() {
    static const Glib::RefPtr<Gio::Menu> menu = [] {
        auto commands = Gio::Menu::create();
        commands->append_item(formatItem());
        // The editor view's own commands, in the action group each view holds.
        auto writing = Gio::Menu::create();
        auto comment = Gio::MenuItem::create(L("コメントの切り替え"), toggleCommentAction);
        comment->set_attribute_value(
            "accel", Glib::Variant<Glib::ustring>::create(toggleCommentAccelerator));
        writing->append_item(comment);
        writing->append(L("色を選択…"), chooseColorAction);
        auto section = Gio::Menu::create();
        section->append_section(commands);
        section->append_section(writing);
        return section;
    }();
    return G_MENU_MODEL(menu->gobj());
}

// Needs the editor window to exist: without it neither the actions nor their keys are set up.
void AppDelegate::addEditorWindowActions() {
    if (!window) {
        return;
    }
    // The editor window's: in the preview window the same keys stay the page's.
    window->add_action("format-css", sigc::mem_fun(*this, &AppDelegate::formatCSS));
    // The key is registered with the application but the action lives in the editor window, so the
    // key finds it only while that window has the focus.
    application.set_accels_for_action(formatCSSAction, {formatCSSAccelerator});
    // Find and replace in the code editor, from anywhere in its window.
    struct SearchCommand {
        const char* name;
        sigc::slot<void()> action;
        const char* accelerator;
    };
    // Control+H without Shift belongs to the hide action in setupMenu, so a change of keys here
    // has to be checked against that table too.
    const SearchCommand searchCommands[] = {
        {"find", [this] { openSearch(SearchMode::find); }, "<Control>f"},
        {"replace", [this] { openSearch(SearchMode::replace); }, "<Shift><Control>h"},
        {"find-next", [this] { findAgain(Direction::forward); }, "<Control>g"},
        {"find-previous", [this] { findAgain(Direction::backward); }, "<Shift><Control>g"},
    };
    for (const SearchCommand& command : searchCommands) {
        // The lambdas capture this, which sigc cannot see by itself. Tracking the controller
        // empties the slot when the controller goes away, so a late activation does not reach a
        // destroyed object.
        window->add_action(command.name, sigc::track_obj(command.action, *this));
        application.set_accels_for_action(std::string("win.") + command.name,
                                          {command.accelerator});
    }
}

void AppDelegate::setupMenu() {
    struct Command {
        const char* name;
        sigc::slot<void()> action;
        // Several keys may lead to one action, as F5 and Control+R do for reload-page; an empty
        // list leaves the action without a key.
        std::vector<Glib::ustring> accelerators;
    };
    const Command commands[] = {
        {"about", sigc::mem_fun(*this, &AppDelegate::about), {}},
        {"shortcuts", sigc::mem_fun(*this, &AppDelegate::showShortcuts), {"<Control>question"}},
        {"clear-preview-cache", sigc::mem_fun(*this, &AppDelegate::clearPreviewCache), {}},
        {"hide", sigc::mem_fun(*this, &AppDelegate::hideApplication), {"<Control>h"}},
        {"quit", sigc::mem_fun(application, &Gtk::Application::quit), {"<Control>q"}},
        {"open-html", sigc::mem_fun(*this, &AppDelegate::openHTML), {"<Control>o"}},
        {"open-css", sigc::mem_fun(*this, &AppDelegate::openCSS), {}},
        {"save-css", sigc::mem_fun(*this, &AppDelegate::saveCSS), {"<Control>s"}},
        {"save-css-as", sigc::mem_fun(*this, &AppDelegate::saveAs), {}},
        {"reload-css", sigc::mem_fun(*this, &AppDelegate::reloadCSS), {}},
        {"copy-css", sigc::mem_fun(*this, &AppDelegate::copyCSS), {}},
        {"show-changes", sigc::mem_fun(*this, &AppDelegate::showChanges), {"<Shift><Control>d"}},
        {"new-preview-tab", sigc::mem_fun(*this, &AppDelegate::newPreviewTab), {"<Control>t"}},
        {"close-preview-tab",
         sigc::mem_fun(*this, &AppDelegate::closeActivePreviewTab),
         {"<Control>w"}},
        {"show-preview", sigc::mem_fun(*this, &AppDelegate::showPreview), {"<Control>1"}},
        {"show-editor", sigc::mem_fun(*this, &AppDelegate::showEditor), {"<Control>2"}},
        // The keys a browser has for its pages.
        {"focus-address", sigc::mem_fun(*this, &AppDelegate::focusAddress), {"<Control>l"}},
        {"reload-page", sigc::mem_fun(*this, &AppDelegate::reloadPage), {"F5", "<Control>r"}},
        {"next-preview-tab",
         sigc::track_obj([this] { selectNeighbourTab(1); }, *this),
         {"<Control>Page_Down", "<Control>Tab"}},
        {"previous-preview-tab",
         sigc::track_obj([this] { selectNeighbourTab(-1); }, *this),
         {"<Control>Page_Up", "<Shift><Control>Tab", "<Shift><Control>ISO_Left_Tab"}},
    };
    // add_action keeps its own copy of the slot, so the local table may end with this function.
    for (const Command& command : commands) {
        application.add_action(command.name, command.action);
        if (!command.accelerators.empty()) {
            application.set_accels_for_action(std::string("app.") + command.name,
                                              command.accelerators);
        }
    }
    // A choice the user keeps: the check item shows the action's state.
    openPageCSSAction = application.add_action_bool("open-page-css-on-click",
                                                    sigc::track_obj(
                                                        [this] {
                                                            // Activating the action does not flip its state,
                                                            // because this handler takes the place of the
                                                            // default behaviour. It reads the state, sets the
                                                            // opposite and stores that same value: from true,
                                                            // both the state and the kept choice become false.
                                                            bool opens = false;
                                                            openPageCSSAction->get_state(opens);
                                                            openPageCSSAction->change_state(!opens);
                                                            rememberOpensPageCSSOnClick(!opens);
                                                        },
                                                        *this),
                                                    opensPageCSSOnClick());
    // The entry is captured by reference, which holds only because editCommands is not a local
    // array. No keys are registered here, so the shortcuts stay with the widgets.
    for (const EditCommand& command : editCommands) {
        application.add_action(
            command.name,
            sigc::track_obj([this, &command] { performEdit(application, command); }, *this));
    }
    // restoreSession calls this function before setupWindow, so windows can still be added later.
    // The loop covers those already there and the signal below covers the rest; a window missed by
    // both would have no remembered widget for the Edit commands.
    for (Gtk::Window* existing : application.get_windows()) {
        rememberFocusOutsideMenus(existing->gobj());
    }
    application.signal_window_added().connect(sigc::track_obj(
        [](Gtk::Window* added) { rememberFocusOutsideMenus(added->gobj()); }, *this));

    // Separators of a GMenu are the boundaries of its sections.
    auto applicationMenu = Gio::Menu::create();
    // Each call appends one untitled section, so the order of the calls is the order on screen and
    // a separator falls between two calls.
    const auto section = [&](std::initializer_list<Glib::RefPtr<Gio::MenuItem>> items) {
        auto part = Gio::Menu::create();
        for (const auto& item : items) {
            part->append_item(item);
        }
        applicationMenu->append_section(part);
    };
    section({menuItem(L("キーボードショートカット"), "shortcuts"),
             menuItem(L("Quarnet について"), "about")});
    section({menuItem(L("プレビューのキャッシュを消去"), "clear-preview-cache")});
    section({menuItem(L("Quarnet を隠す"), "hide")});
    section({menuItem(L("Quarnet を終了"), "quit")});

    // The names must match those registered above exactly: GTK shows an item whose action it
    // cannot find as disabled, without any error at build time.
    auto fileMenu = Gio::Menu::create();
    fileMenu->append_item(menuItem(L("HTML を開く…"), "open-html"));
    fileMenu->append_item(menuItem(L("CSS を読み込む…"), "open-css"));
    fileMenu->append_item(menuItem(L("CSS を保存"), "save-css"));
    fileMenu->append_item(menuItem(L("CSS を別名で保存…"), "save-css-as"));
    fileMenu->append_item(menuItem(L("CSS を再読込"), "reload-css"));
    fileMenu->append_item(menuItem(L("CSS をコピー"), "copy-css"));
    fileMenu->append_item(menuItem(L("変更点…"), "show-changes"));
    fileMenu->append_item(menuItem(L("新規プレビュータブ"), "new-preview-tab"));
    fileMenu->append_item(menuItem(L("現在のタブを閉じる"), "close-preview-tab"));

    auto windowMenu = Gio::Menu::create();
    windowMenu->append_item(menuItem(L("プレビューを表示"), "show-preview"));
    windowMenu->append_item(menuItem(L("CSS エディタを表示"), "show-editor"));

    auto editMenu = Gio::Menu::create();
    // One table feeds both the actions and these items, so a new entry in editCommands gets its
    // action and its menu line together.
    for (const EditCommand& command : editCommands) {
        auto item = menuItem(L(command.title), command.name);
        item->set_attribute_value("accel",
                                  Glib::Variant<Glib::ustring>::create(command.accelerator));
        editMenu->append_item(item);
    }

    auto styleMenu = Gio::Menu::create();
    styleMenu->append_item(formatItem());
    styleMenu->append_item(menuItem(L("クリックでページの CSS を開く"), "open-page-css-on-click"));

    // The menus in the order a menu bar would show them, each a titled section.
    primaryMenu = Gio::Menu::create();
    // Appended without a title, unlike the sections after it.
    primaryMenu->append_section(applicationMenu);
    primaryMenu->append_section(L("ファイル"), fileMenu);
    primaryMenu->append_section(L("ウインドウ"), windowMenu);
    primaryMenu->append_section(L("編集"), editMenu);
    primaryMenu->append_section(L("スタイル"), styleMenu);
}

// Once setupMenu has run, the action's state is what counts, so a toggle takes effect at the next
// call. Before that there is no action and the answer is true, whatever choice was kept.
bool AppDelegate::opensPageCSS() const {
    bool opens = true;
    if (openPageCSSAction) {
        openPageCSSAction->get_state(opens);
    }
    return opens;
}

} // namespace quarnet
