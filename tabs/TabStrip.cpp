// The preview window's tab strip and the tab commands. The strip is an AdwTabBar over an
// AdwTabView holding one page per tab, so it looks, scrolls, reorders and reads to screen
// readers as GNOME's tabs do. The tabs stay the one record of what is open: every change
// goes through the tab commands, and refreshTabBar brings the pages in line with the tabs.
//
// The web views stay in the preview pane's one holder, which gives the shown page its width
// preset and horizontal scrolling; each tab's page in the tab view holds an empty
// placeholder, and the view itself is never shown.

#include "app/App.hpp"
#include "app/Dialogs.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/TabLabel.hpp"

#include <adwaita.h>
#include <algorithm>
#include <functional>
#include <glibmm/main.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>
#include <memory>
#include <utility>

namespace quarnet {

namespace {

// While the strip is being brought in line with the tabs, its own notices are not the user's.
struct StripSync {
    explicit StripSync(bool& flag) : flag(flag), before(std::exchange(flag, true)) {}
    ~StripSync() { flag = before; }
    bool& flag;
    bool before;
};

std::optional<std::size_t> tabIndex(const AppDelegate& controller, AdwTabPage* page) {
    const auto found = std::find_if(
        controller.tabs.begin(), controller.tabs.end(),
        [&](const std::unique_ptr<PreviewTab>& tab) { return tab->stripPage.get() == page; });
    if (found == controller.tabs.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - controller.tabs.begin());
}

// libadwaita 1.2 gives its tabs no accessible role: screen readers would read them as plain
// widgets. GTK takes a role until it has realised the widget's accessibility context, which
// it does once an assistive technology asks for the widget; the bar makes the tab of a new
// page before refreshTabBar gets here, so the role is there before anyone asks. Names and the
// selected state follow every refresh.
// The close button inside a tab of the bar (the one with the tab's close style class).
GtkWidget* closeButtonOf(GtkWidget* tab) {
    if (GTK_IS_BUTTON(tab) && gtk_widget_has_css_class(tab, "tab-close-button")) {
        return tab;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(tab); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (GtkWidget* found = closeButtonOf(child)) {
            return found;
        }
    }
    return nullptr;
}

// `closeText` names the close button of a page's tab.
void describeForScreenReaders(GtkWidget* root, AdwTabPage* selected,
                              const std::function<std::string(AdwTabPage*)>& closeText) {
    const auto setRole = [](GtkWidget* widget, GtkAccessibleRole role) {
        if (gtk_accessible_get_accessible_role(GTK_ACCESSIBLE(widget)) != role) {
            g_object_set(widget, "accessible-role", role, nullptr);
        }
    };
    const std::string type = G_OBJECT_TYPE_NAME(root);
    if (type == "AdwTabBox") {
        setRole(root, GTK_ACCESSIBLE_ROLE_TAB_LIST);
    } else if (type == "AdwTab") {
        setRole(root, GTK_ACCESSIBLE_ROLE_TAB);
        AdwTabPage* page = nullptr;
        g_object_get(root, "page", &page, nullptr);
        const GObjectPtr<AdwTabPage> owned = GObjectPtr<AdwTabPage>::adopt(page);
        if (page) {
            gtk_accessible_update_property(GTK_ACCESSIBLE(root), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                           adw_tab_page_get_title(page), -1);
            gtk_accessible_update_state(GTK_ACCESSIBLE(root), GTK_ACCESSIBLE_STATE_SELECTED,
                                        page == selected, -1);
            if (GtkWidget* close = closeButtonOf(root)) {
                const std::string text = closeText(page);
                gtk_widget_set_tooltip_text(close, text.c_str());
                gtk_accessible_update_property(GTK_ACCESSIBLE(close), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                               text.c_str(), -1);
            }
        }
        return;
    }
    for (GtkWidget* child = gtk_widget_get_first_child(root); child;
         child = gtk_widget_get_next_sibling(child)) {
        describeForScreenReaders(child, selected, closeText);
    }
}

std::string escapedMarkup(const std::string& text) {
    GUniquePtr<char> markup(g_markup_escape_text(text.c_str(), -1));
    return markup.get();
}

} // namespace

Gtk::Widget* AppDelegate::makeTabBar() {
    AdwTabView* view = adw_tab_view_new();
    previewViews.tabView = view;
    AdwTabBar* bar = adw_tab_bar_new();
    adw_tab_bar_set_view(bar, view);
    adw_tab_bar_set_autohide(bar, FALSE);
    previewViews.tabBar = bar;

    auto& add = makeButton("", sigc::mem_fun(*this, &AppDelegate::newPreviewTab));
    add.set_icon_name("tab-new-symbolic");
    add.add_css_class("flat");
    setAccessibleName(add, L("新規プレビュータブ"));
    add.set_tooltip_text(L("新規プレビュータブ"));
    adw_tab_bar_set_end_action_widget(bar, GTK_WIDGET(add.gobj()));
    previewViews.addTabButton = &add;

    // Choosing a tab in the strip (pointer, keyboard, Ctrl+Page_Down…) is selecting it.
    connectSignal(view, "notify::selected-page",
                  TrackedCallback<void(AdwTabView*, GParamSpec*)>(
                      *this,
                      [this](AdwTabView* changed, GParamSpec*) {
                          if (stripSyncing) {
                              return;
                          }
                          AdwTabPage* page = adw_tab_view_get_selected_page(changed);
                          const auto index = page ? tabIndex(*this, page) : std::nullopt;
                          selectPreviewTab(index ? static_cast<int>(*index) : -1);
                      }))
        .release();
    // A page's close button asks the tab command, which may ask the user first; the page goes
    // when its tab does.
    connectSignal(view, "close-page",
                  TrackedCallback<bool(AdwTabView*, AdwTabPage*)>(
                      *this,
                      [this](AdwTabView* closing, AdwTabPage* page) {
                          if (stripSyncing) {
                              return false;
                          }
                          adw_tab_view_close_page_finish(closing, page, FALSE);
                          const auto index = tabIndex(*this, page);
                          if (!index) {
                              return true;
                          }
                          // After the view's own handling of the click has ended.
                          Glib::signal_idle().connect_once(sigc::track_obj(
                              [this, id = tabs[*index]->state.id] {
                                  const auto found =
                                      std::find_if(tabs.begin(), tabs.end(), [&](const auto& tab) {
                                          return tab->state.id == id;
                                      });
                                  if (found != tabs.end()) {
                                      requestClosePreviewTab(**found);
                                  }
                              },
                              *this));
                          return true;
                      }))
        .release();
    // Dragging a tab or Ctrl+Shift+Page_Down reorders the tabs themselves.
    connectSignal(view, "page-reordered",
                  TrackedCallback<void(AdwTabView*, AdwTabPage*, int)>(
                      *this,
                      [this](AdwTabView*, AdwTabPage* page, int position) {
                          const auto index = tabIndex(*this, page);
                          if (stripSyncing || !index || position < 0 ||
                              static_cast<std::size_t>(position) >= tabs.size()) {
                              return;
                          }
                          auto moved = std::move(tabs[*index]);
                          tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(*index));
                          tabs.insert(tabs.begin() + position, std::move(moved));
                          persistPreviewWorkspace();
                          refreshTabBar();
                      }))
        .release();

    describeForScreenReaders(GTK_WIDGET(bar), nullptr, [](AdwTabPage*) { return std::string(); });

    auto& strip = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
    strip.append(*Glib::wrap(GTK_WIDGET(bar)));
    Gtk::Widget& pages = *Glib::wrap(GTK_WIDGET(view));
    pages.set_visible(false);
    strip.append(pages);
    return &strip;
}

void AppDelegate::refreshTabBar() {
    AdwTabView* view = previewViews.tabView;
    if (!view || !previewViews.addTabButton) {
        return;
    }
    const StripSync syncing(stripSyncing);
    // Pages of tabs that are gone go first.
    for (int position = adw_tab_view_get_n_pages(view) - 1; position >= 0; --position) {
        AdwTabPage* page = adw_tab_view_get_nth_page(view, position);
        if (!tabIndex(*this, page)) {
            adw_tab_view_close_page(view, page);
        }
    }
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        PreviewTab& tab = *tabs[index];
        const int position = static_cast<int>(index);
        if (!tab.stripPage) {
            auto& placeholder = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 0);
            tab.stripPage = GObjectPtr<AdwTabPage>::ref(
                adw_tab_view_insert(view, GTK_WIDGET(placeholder.gobj()), position));
        } else if (adw_tab_view_get_page_position(view, tab.stripPage.get()) != position) {
            adw_tab_view_reorder_page(view, tab.stripPage.get(), position);
        }
        const std::string title = tabTitle(tab.state, tab.pageTitle);
        adw_tab_page_set_title(tab.stripPage.get(), tabLabel(title).c_str());
        adw_tab_page_set_tooltip(tab.stripPage.get(),
                                 escapedMarkup(tabTooltip(tab.state, title)).c_str());
    }
    if (activeTab && activeTab->stripPage) {
        adw_tab_view_set_selected_page(view, activeTab->stripPage.get());
    }
    previewViews.addTabButton->set_sensitive(tabs.size() < maxPreviewTabs);
    if (previewViews.tabBar) {
        describeForScreenReaders(
            GTK_WIDGET(previewViews.tabBar), adw_tab_view_get_selected_page(view),
            [this](AdwTabPage* page) {
                const auto index = tabIndex(*this, page);
                return index
                           ? closeTabTooltip(tabTitle(tabs[*index]->state, tabs[*index]->pageTitle))
                           : std::string();
            });
    }
}

void AppDelegate::newPreviewTab() {
    const std::size_t before = tabs.size();
    addPreviewTab(std::nullopt);
    if (tabs.size() <= before) {
        return;
    }
    showPreview();
    if (previewViews.address) {
        previewViews.address->grab_focus();
        previewViews.address->select_region(0, -1);
    }
}

void AppDelegate::selectPreviewTab(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < tabs.size() && !isShowingDialog()) {
        activateTab(*tabs[static_cast<std::size_t>(index)], SaveOutgoing::yes);
        return;
    }
    // The strip must not go on showing a tab that was not selected.
    refreshTabBar();
}

void AppDelegate::selectNeighbourTab(int step) {
    const auto found =
        std::find_if(tabs.begin(), tabs.end(), [&](const std::unique_ptr<PreviewTab>& each) {
            return each.get() == activeTab;
        });
    if (found == tabs.end() || tabs.size() < 2) {
        return;
    }
    const auto count = static_cast<int>(tabs.size());
    const int index = static_cast<int>(found - tabs.begin());
    selectPreviewTab(((index + step) % count + count) % count);
}

void AppDelegate::closeActivePreviewTab() {
    if (activeTab) {
        requestClosePreviewTab(*activeTab);
    }
}

void AppDelegate::closePreviewTab(int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < tabs.size()) {
        requestClosePreviewTab(*tabs[static_cast<std::size_t>(index)]);
    }
}

void AppDelegate::requestClosePreviewTab(PreviewTab& tab) {
    if (isShowingDialog()) {
        return;
    }
    if (&tab == activeTab) {
        snapshotActiveTab();
    }
    if (!holdsEdits(tab.state)) {
        removePreviewTab(tab);
        return;
    }
    if (!previewWindow) {
        return;
    }
    // The tab is found again by its identity: the answer comes later.
    confirm(*this, *previewWindow,
            {L("編集中のタブを閉じますか？"),
             L("このタブの下書きは失われます。必要なら先に CSS を保存してください。"),
             L("タブを閉じる"), Gtk::MessageType::WARNING},
            TrackedCallback<void()>(*this, [this, id = tab.state.id] {
                const auto closing = std::find_if(
                    tabs.begin(), tabs.end(),
                    [&](const std::unique_ptr<PreviewTab>& each) { return each->state.id == id; });
                if (closing != tabs.end()) {
                    removePreviewTab(**closing);
                }
            }));
}

} // namespace quarnet
