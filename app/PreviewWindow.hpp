#pragma once

// The preview window's controls, as app/PreviewWindow.cpp and the tab strip build them. The
// window owns the widgets; these pointers only name them.

#include <vector>

typedef struct _AdwTabBar AdwTabBar;
typedef struct _AdwTabView AdwTabView;

namespace Gtk {
class Box;
class Button;
class CheckButton;
class DropDown;
class Entry;
class InfoBar;
class Label;
class Paned;
class ScrolledWindow;
class ToggleButton;
class Widget;
} // namespace Gtk

namespace quarnet {

class ItemPicker;
class SegmentedControl;

struct PreviewWindowViews {
    // The areas F6 moves between, in the order the window shows them.
    std::vector<Gtk::Widget*> areas;
    Gtk::Entry* address = nullptr;
    // Reloads, or stops the load under way.
    Gtk::Button* reloadButton = nullptr;
    // Holds the active tab's web view at the chosen width.
    Gtk::Widget* previewHolder = nullptr;

    // The tab strip: a tab bar over a tab view with one page per tab, in the tabs' order.
    AdwTabView* tabView = nullptr;
    AdwTabBar* tabBar = nullptr;
    Gtk::Button* addTabButton = nullptr;

    SegmentedControl* mode = nullptr;
    Gtk::CheckButton* spacing = nullptr;
    Gtk::CheckButton* compare = nullptr;
    Gtk::DropDown* widthPicker = nullptr;
    Gtk::Label* breadcrumb = nullptr;
    ItemPicker* ancestorPicker = nullptr;
    Gtk::Paned* split = nullptr;
    // Tells what became of the address the user asked for (app/PageNotice.cpp).
    Gtk::InfoBar* pageNotice = nullptr;
    Gtk::Label* pageNoticeText = nullptr;
    Gtk::Button* pageNoticeButton = nullptr;
    // Tells about a workspace file kept aside at start-up.
    Gtk::InfoBar* workspaceNotice = nullptr;
    Gtk::Label* workspaceNoticeText = nullptr;
};

} // namespace quarnet
