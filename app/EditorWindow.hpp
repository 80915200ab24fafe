#pragma once

// The editor window's controls, as app/EditorWindow.cpp and app/InspectorRows.cpp build them.
// The window owns the widgets; these pointers only name them.

#include "app/InspectorRows.hpp"

#include <map>
#include <string>
#include <vector>

namespace Gtk {
class Button;
class Box;
class DropDown;
class Entry;
class InfoBar;
class Label;
class Notebook;
class Paned;
class ScrolledWindow;
class Widget;
} // namespace Gtk

namespace quarnet {

class EditorSearchBar;
class ItemPicker;
class MatchTable;

struct EditorWindowViews {
    // The areas F6 moves between, in the order the window shows them.
    std::vector<Gtk::Widget*> areas;
    // Holds the active tab's code editor.
    Gtk::ScrolledWindow* editorScroll = nullptr;
    // Find and replace in the code editor (Ctrl+F).
    EditorSearchBar* search = nullptr;
    Gtk::Label* editorTitle = nullptr;
    // Offers to format a minified copy (app/FormatOffer.cpp).
    Gtk::InfoBar* formatOffer = nullptr;
    ItemPicker* navigator = nullptr;
    Gtk::Label* braceWarning = nullptr;
    Gtk::Label* status = nullptr;
    Gtk::Paned* editorSplit = nullptr;

    // The styles pane: selector, state, matching rules and the inspector.
    Gtk::Widget* stylesPane = nullptr;
    Gtk::Widget* stylesHeader = nullptr;
    Gtk::Box* stylesBody = nullptr;
    Gtk::Button* stylesButton = nullptr;
    Gtk::Entry* selector = nullptr;
    Gtk::DropDown* variantPicker = nullptr;
    ItemPicker* matches = nullptr;
    MatchTable* matchTable = nullptr;
    Gtk::Label* sourceInfo = nullptr;
    Gtk::Label* inspectorHint = nullptr;
    Gtk::Notebook* propertyTabs = nullptr;
    // The pages of the property tabs, which hold the rows once they are built.
    std::vector<Gtk::Box*> propertyPages;
    // The inspector's rows by CSS property.
    std::map<std::string, InspectorRow> inspector;
};

} // namespace quarnet
