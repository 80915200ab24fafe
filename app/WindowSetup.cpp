// Builds the two windows once at start-up: their first sizes, their contents and the
// first tab's views.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/Styles.hpp"
#include "app/WindowSizes.hpp"
#include "app/model/WindowPlacement.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "tabs/PreviewTab.hpp"

#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif
#include <adwaita.h>
#include <giomm/listmodel.h>
#include <giomm/menu.h>
#include <gtkmm/application.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>
#include <sigc++/adaptors/track_obj.h>

namespace quarnet {

namespace {

constexpr const char* editorAutosaveName = "Quarnet.editor.v04";
constexpr const char* previewAutosaveName = "Quarnet.preview";

// GTK knows no "main screen": the first monitor stands for it. Its work area (without the
// desktop's panels) where the windowing system tells it, as X11 does; else all of it.
std::optional<ScreenRect> mainScreenFrame() {
    auto display = Gdk::Display::get_default();
    if (!display) {
        return std::nullopt;
    }
    auto monitors = display->get_monitors();
    if (!monitors || monitors->get_n_items() == 0) {
        return std::nullopt;
    }
    auto monitor = std::dynamic_pointer_cast<Gdk::Monitor>(monitors->get_object(0));
    if (!monitor) {
        return std::nullopt;
    }
    Gdk::Rectangle geometry;
#ifdef GDK_WINDOWING_X11
    if (GDK_IS_X11_MONITOR(monitor->gobj())) {
        GdkRectangle area;
        gdk_x11_monitor_get_workarea(monitor->gobj(), &area);
        geometry = Gdk::Rectangle(&area);
    } else
#endif
    {
        monitor->get_geometry(geometry);
    }
    return ScreenRect{geometry.get_x(), geometry.get_y(), geometry.get_width(),
                      geometry.get_height()};
}

// A header bar with the window's title and the primary menu, as GNOME applications have.
Gtk::Widget& makeHeaderBar(const Glib::RefPtr<Gio::Menu>& primaryMenu) {
    auto& menuButton = *Gtk::make_managed<Gtk::MenuButton>();
    menuButton.set_icon_name("open-menu-symbolic");
    menuButton.set_menu_model(primaryMenu);
    // F10 opens it, as it opens a menu bar.
    menuButton.set_primary(true);
    menuButton.set_tooltip_text(L("メインメニュー"));
    setAccessibleName(menuButton, L("メインメニュー"));
    GtkWidget* header = adw_header_bar_new();
    adw_header_bar_pack_end(ADW_HEADER_BAR(header), GTK_WIDGET(menuButton.gobj()));
    return *Glib::wrap(header);
}

std::unique_ptr<Gtk::ApplicationWindow> makeWindow(Gtk::Application& application,
                                                   const Glib::RefPtr<Gio::Menu>& primaryMenu,
                                                   const std::string& title, WindowSize minimum) {
    auto made = std::make_unique<Gtk::ApplicationWindow>();
    // Not Gtk::Application::add_window: gtkmm forgets a window there as soon as it is
    // hidden, and closing only hides the editor window.
    gtk_window_set_application(GTK_WINDOW(made->gobj()), application.gobj());
    made->set_show_menubar(false);
    made->set_titlebar(makeHeaderBar(primaryMenu));
    made->set_title(title);
    made->set_size_request(minimum.width, minimum.height);
    made->set_hide_on_close(false);
    return made;
}

// The height of the window's header bar, which GTK counts in the window's size.
int headerHeight(Gtk::ApplicationWindow& target) {
    Gtk::Widget* titlebar = target.get_titlebar();
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    if (titlebar) {
        titlebar->measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
    }
    return natural;
}

// `placed` is the content's size: the window also holds its header bar, within the screen.
void applySize(Gtk::ApplicationWindow& target, const std::string& autosaveName, WindowSize placed,
               const std::optional<ScreenRect>& screen) {
    placed.height = windowHeightWithHeader(placed.height, headerHeight(target), screen);
    if (const std::optional<RememberedSize> remembered = rememberedWindowSize(autosaveName)) {
        target.set_default_size(remembered->width, remembered->height);
        if (remembered->maximized) {
            target.maximize();
        }
        return;
    }
    target.set_default_size(placed.width, placed.height);
}

RememberedSize currentSize(Gtk::ApplicationWindow& target) {
    RememberedSize size;
    target.get_default_size(size.width, size.height);
    size.maximized = target.is_maximized();
    return size;
}

} // namespace

void AppDelegate::setupWindow() {
    installApplicationStyles();

    const std::optional<ScreenRect> screen = mainScreenFrame();
    const WindowPlacement placement = windowPlacement(screen);
    window = makeWindow(application, primaryMenu, L("Quarnet — CSS エディタ"),
                        editorMinimumSize(screen));
    editorWindowTitle = window->get_title();
    previewWindow = makeWindow(application, primaryMenu, L("Quarnet — プレビュー"), {600, 500});
    // Windows cannot be moved under GTK; the placement's sizes are what remains of it, and
    // a size remembered under the autosave name wins over them.
    applySize(*previewWindow, previewAutosaveName, placement.previewContent, screen);
    applySize(*window, editorAutosaveName, placement.editorContent, screen);

    // The windows show the active tab's views; without tabs, the first tab comes with them.
    if (tabs.empty()) {
        tabs.push_back(makePreviewTab(std::nullopt));
        activeTab = tabs.front().get();
    }
    web = activeTab->view.get();
    code = activeTab->editor.get();

    previewWindow->set_child(buildPreviewContents());
    window->set_child(buildEditorContents());
    // The header bars come first in F6's order, as they are shown.
    previewViews.areas.insert(previewViews.areas.begin(), previewWindow->get_titlebar());
    editorViews.areas.insert(editorViews.areas.begin(), window->get_titlebar());
    addEditorWindowActions();
    attachCodeEditor();

    connectWindow(*window);
    connectWindow(*previewWindow);
    // Escape stops the page's load, as in a browser; otherwise it is the focused widget's.
    auto stopping = Gtk::ShortcutController::create();
    stopping->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
        Gtk::CallbackAction::create(sigc::track_obj(
            [this](Gtk::Widget&, const Glib::VariantBase&) { return stopLoading(); }, *this))));
    previewWindow->add_controller(stopping);
    application.signal_shutdown().connect(sigc::mem_fun(*this, &AppDelegate::saveWindowSizes));

    updateEditorLayout(ForceLayout::yes);
}

void AppDelegate::connectWindow(Gtk::ApplicationWindow& target) {
    // F6 before any widget sees it: GtkPaned would move only between its own two panes.
    auto areaKeys = Gtk::ShortcutController::create();
    areaKeys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    for (const auto& [keys, direction] :
         {std::pair{"F6", Direction::forward}, std::pair{"<Shift>F6", Direction::backward}}) {
        areaKeys->add_shortcut(Gtk::Shortcut::create(
            Gtk::ShortcutTrigger::parse_string(keys),
            Gtk::CallbackAction::create(sigc::track_obj(
                [this, &target, direction = direction](Gtk::Widget&, const Glib::VariantBase&) {
                    focusNextArea(target, direction);
                    return true;
                },
                *this))));
    }
    target.add_controller(areaKeys);
    // Closing only hides; windowShouldClose also remembers the sizes.
    target.signal_close_request().connect(
        sigc::track_obj([this, &target] { return windowShouldClose(target); }, *this), false);
    if (&target == window.get()) {
        target.property_default_width().signal_changed().connect(
            sigc::mem_fun(*this, &AppDelegate::windowDidResize));
        target.property_default_height().signal_changed().connect(
            sigc::mem_fun(*this, &AppDelegate::windowDidResize));
        target.property_maximized().signal_changed().connect(
            sigc::mem_fun(*this, &AppDelegate::windowDidResize));
        target.property_fullscreened().signal_changed().connect(
            sigc::mem_fun(*this, &AppDelegate::windowDidResize));
    }
}

void AppDelegate::saveWindowSizes() {
    if (!window || !previewWindow) {
        return;
    }
    rememberWindowSizes({{editorAutosaveName, currentSize(*window)},
                         {previewAutosaveName, currentSize(*previewWindow)}});
}

} // namespace quarnet
