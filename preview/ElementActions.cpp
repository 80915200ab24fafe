// Actions on the element selected in the preview: the element menu at the pointer, copying
// its selectors, bringing its CSS into view, clearing the selection, leaving edit mode, and
// choosing an enclosing element.

#include "app/App.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/SegmentedControl.hpp"
#include "localization/CSSLocalization.hpp"
#include "preview/model/BridgeScripts.hpp"
#include "preview/model/ElementMenu.hpp"

#include <gdkmm/clipboard.h>
#include <gdkmm/display.h>
#include <giomm/menu.h>
#include <giomm/simpleactiongroup.h>
#include <gtk/gtk.h>
#include <gtkmm/applicationwindow.h>
#include <map>
#include <optional>
#include <sigc++/adaptors/track_obj.h>
#include <string>
#include <webkit/webkit.h>

namespace quarnet {

namespace {

// Marks the popovers put on the view here, so that closeElementMenus can tell them from the view's
// other children; only its presence is tested.
constexpr const char* elementMenuKey = "quarnet-element-menu";
// The menu items and the inserted action group must share this prefix: the item for copySelector
// activates "element.copySelector".
constexpr const char* actionPrefix = "element";
constexpr int browseSegment = 0;

using Action = void (AppDelegate::*)();

// The keys have to equal the action names MenuText::contextActions() gives; an entry with no match
// here is left out of the menu.
const std::map<std::string, Action>& elementActions() {
    static const std::map<std::string, Action> actions = {
        {"copySelector", &AppDelegate::copySelector},
        {"copyElementPath", &AppDelegate::copyElementPath},
        {"focusRelatedCSS", &AppDelegate::focusRelatedCSS},
        {"clearElement", &AppDelegate::clearElement},
        {"exitEditMode", &AppDelegate::exitEditMode},
    };
    return actions;
}

// A new menu replaces one still open on the view.
void closeElementMenus(GtkWidget* view) {
    // Popping a menu down only schedules its unparenting (see menuClosed), so the sibling chain
    // stays intact during this walk.
    for (GtkWidget* child = gtk_widget_get_first_child(view); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (g_object_get_data(G_OBJECT(child), elementMenuKey)) {
            gtk_popover_popdown(GTK_POPOVER(child));
        }
    }
}

// Reached both from the idle callback and from the view's destruction, in either order; the parent
// check makes a second run do nothing. The return value makes the idle source run once.
gboolean unparentMenu(gpointer data) {
    GtkWidget* menu = GTK_WIDGET(data);
    if (gtk_widget_get_parent(menu)) {
        gtk_widget_unparent(menu);
    }
    return G_SOURCE_REMOVE;
}

// The chosen item's action runs as the menu closes; the menu leaves its view after that.
void menuClosed(GtkPopover* menu, gpointer) {
    // The extra reference keeps the menu alive until the idle callback has run, even if its view
    // drops it first; the source releases it when it is removed.
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, unparentMenu, g_object_ref(menu), g_object_unref);
}

// A view that goes away first (its tab closed, the controller torn down) takes its menu along.
void viewDestroyed(GtkWidget*, gpointer menu) {
    unparentMenu(menu);
}

} // namespace

void AppDelegate::showElementMenu(const SelectionReport& report) {
    if (!web) {
        return;
    }
    GtkWidget* view = GTK_WIDGET(web);
    closeElementMenus(view);

    auto actions = Gio::SimpleActionGroup::create();
    auto items = Gio::Menu::create();
    for (const MenuText::ContextAction& entry : MenuText::contextActions()) {
        const auto handler = elementActions().find(entry.action);
        if (handler == elementActions().end()) {
            continue;
        }
        // track_obj disconnects the slot when this AppDelegate is destroyed, so an action that
        // outlives it calls nothing.
        actions->add_action(
            entry.action,
            sigc::track_obj([this, run = handler->second] { (this->*run)(); }, *this));
        items->append(L(entry.title), std::string(actionPrefix) + "." + entry.action);
    }
    // GTK menus have no title; a labelled section stands in for it.
    auto menuModel = Gio::Menu::create();
    menuModel->append_section(L("要素の編集"), items);

    GtkWidget* menu = gtk_popover_menu_new_from_model(G_MENU_MODEL(menuModel->gobj()));
    g_object_set_data(G_OBJECT(menu), elementMenuKey, GINT_TO_POINTER(1));
    gtk_widget_insert_action_group(menu, actionPrefix, G_ACTION_GROUP(actions->gobj()));
    gtk_popover_set_has_arrow(GTK_POPOVER(menu), FALSE);
    gtk_widget_set_halign(menu, GTK_ALIGN_START);
    // The view becomes the menu's owner here, so unparenting later drops that reference. The
    // popover needs its parent before it can be pointed at a spot and popped up.
    gtk_widget_set_parent(menu, view);
    g_signal_connect(menu, "closed", G_CALLBACK(menuClosed), nullptr);
    // Tied to the menu's lifetime: once the menu is finalized the handler is gone, so a later
    // destruction of the view never passes a dangling pointer.
    g_signal_connect_object(view, "destroy", G_CALLBACK(viewDestroyed), menu, GConnectFlags(0));

    // The reported position is resolved against the view's size at this moment. The casts drop any
    // fraction, so 10.8 becomes 10, and the popover points at a one-pixel square there.
    const MenuPoint point = elementMenuPoint(report.x, report.y, gtk_widget_get_width(view),
                                             gtk_widget_get_height(view));
    const GdkRectangle at{static_cast<int>(point.x), static_cast<int>(point.y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(menu), &at);
    gtk_popover_popup(GTK_POPOVER(menu));
}

void AppDelegate::copySelector() {
    // The element path stands in only when copySelector holds no value; an empty string in it is
    // passed on, and copyElementSelector then copies nothing.
    copyElementSelector(tabState().copySelector.value_or(tabState().element));
}

void AppDelegate::copyElementPath() {
    copyElementSelector(tabState().element);
}

void AppDelegate::copyElementSelector(const std::string& text) {
    // With no element selected the clipboard and the status stay untouched, even if a selector
    // text is still at hand.
    if (tabState().element.empty() || text.empty()) {
        return;
    }
    Glib::RefPtr<Gdk::Clipboard> clipboard =
        window ? window->get_clipboard() : Gdk::Display::get_default()->get_clipboard();
    clipboard->set_text(text);
    setStatus(L("セレクタをコピーしました: %@", text));
}

// toggleStyles() flips the state, so it is called only while the styles are hidden. The matches
// list takes the focus last, after the editor and styles have been asked to show.
void AppDelegate::focusRelatedCSS() {
    showEditor();
    if (!stylesVisible) {
        toggleStyles();
    }
    if (editorViews.matches) {
        editorViews.matches->grab_focus();
    }
    setStatus(
        L("スタイル内の一致 CSS 一覧から選択してください。完全なセレクタは編集欄に表示します。"));
}

void AppDelegate::clearElement() {
    eval(clearScript());
    clearSelection();
}

// changeMode() runs even when there is no mode control; when there is one, its segment is switched
// first.
void AppDelegate::exitEditMode() {
    if (previewViews.mode) {
        previewViews.mode->selectSegment(browseSegment);
    }
    changeMode();
}

void AppDelegate::pickAncestor() {
    const std::optional<std::size_t> index =
        previewViews.ancestorPicker ? previewViews.ancestorPicker->selectedIndex() : std::nullopt;
    // The picker's index and ancestorRecords are separate, so the index is checked first: with
    // three records, 3 is refused. A record without a selector cannot be chosen either.
    if (!index || *index >= ancestorRecords.size() || !ancestorRecords[*index].selector) {
        return;
    }
    eval(selectScript(*ancestorRecords[*index].selector, UserAsked::yes));
}

// The user's own rules and style attributes are dealt with inside the switch. Rules of the page
// and of a virtual copy leave it and share the steps below.
void AppDelegate::openContextRule(const MatchRecord& record) {
    switch (record.origin) {
    case MatchOrigin::override:
        if (!revealOverrideRule(record)) {
            setStatus(L("追加 CSS でこの規則を特定できません。コードを確認してください。"));
        }
        return;
    case MatchOrigin::styleAttribute:
        setStatus(L("style 属性の指定はページの HTML にあり、ここでは編集できません。追加 CSS "
                    "の規則で上書きできます。"));
        return;
    case MatchOrigin::page:
    case MatchOrigin::virtualCopy:
        break;
    }
    // Tested before a virtual copy is tried. A scripted rule without cssText falls through to the
    // attempt below, and if VirtualRecord::from() gives none, nothing opens.
    if (record.scripted && record.cssText) {
        // No text of the page holds it, so no copy of a text can show it.
        offerRuleCopy(*record.cssText);
        return;
    }
    if (const auto opening = VirtualRecord::from(record)) {
        openVirtual(*opening, VirtualLoad::cacheFirst, VirtualTrigger::user);
    }
}

} // namespace quarnet
