// The preview window's tab strip and the tab commands. The strip is rebuilt whole after every
// change, so the index a button was made with is always its tab's current index.

#include "app/App.hpp"
#include "app/Dialogs.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/TrackedCallback.hpp"
#include "tabs/PreviewTab.hpp"
#include "tabs/model/PreviewWorkspace.hpp"
#include "tabs/model/TabLabel.hpp"

#include <algorithm>
#include <gtk/gtk.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/togglebutton.h>
#include <memory>
#include <utility>

namespace quarnet {

namespace {

constexpr int tabItemSpacing = 4;
constexpr int tabButtonSpacing = 2;
constexpr int stripHeight = 35;
constexpr int itemsHeight = 31;
constexpr int addButtonWidth = 30;
constexpr int closeButtonWidth = 18;

constexpr const char* revealKey = "quarnet-strip-reveal";

std::optional<graphene_rect_t> boundsIn(Gtk::Widget& widget, Gtk::Widget& target) {
    graphene_rect_t bounds;
    if (!gtk_widget_compute_bounds(widget.gobj(), target.gobj(), &bounds)) {
        return std::nullopt;
    }
    return bounds;
}

// Scrolls the strip so that the active tab's item is visible; the last tab brings the "+"
// button along.
void revealActiveTab(AppDelegate& controller) {
    Gtk::ScrolledWindow* scroll = controller.previewViews.previewTabScroll;
    Gtk::Box* items = controller.previewViews.previewTabs;
    const auto active = std::find_if(
        controller.tabs.begin(), controller.tabs.end(),
        [&](const std::unique_ptr<PreviewTab>& tab) { return tab.get() == controller.activeTab; });
    const auto index = static_cast<std::size_t>(active - controller.tabs.begin());
    if (!scroll || !items || index >= controller.previewViews.previewTabButtons.size()) {
        return;
    }
    Gtk::Widget* item = controller.previewViews.previewTabButtons[index]->get_parent();
    auto bounds = item ? boundsIn(*item, *items) : std::nullopt;
    if (!bounds) {
        return;
    }
    double start = bounds->origin.x;
    double end = start + bounds->size.width;
    if (index + 1 == controller.tabs.size() && controller.previewViews.addTabButton) {
        if (const auto add = boundsIn(*controller.previewViews.addTabButton, *items)) {
            end = std::max(end, static_cast<double>(add->origin.x + add->size.width));
        }
    }
    const auto adjustment = scroll->get_hadjustment();
    const double page = adjustment->get_page_size();
    double value = adjustment->get_value();
    if (end - start >= page || start < value) {
        value = start;
    } else if (end > value + page) {
        value = end - page;
    }
    adjustment->set_value(value);
}

// Item positions exist only after the strip's next layout, so the scroll to the active tab
// waits for the end of that frame. Kept with the strip's scroll view, which it serves.
struct StripReveal {
    bool pending = false;
    GdkFrameClock* clock = nullptr;
    SignalConnection afterPaint;
};

StripReveal& stripReveal(Gtk::ScrolledWindow& scroll) {
    GObject* object = G_OBJECT(scroll.gobj());
    auto* reveal = static_cast<StripReveal*>(g_object_get_data(object, revealKey));
    if (!reveal) {
        reveal = new StripReveal;
        g_object_set_data_full(object, revealKey, reveal,
                               [](gpointer data) { delete static_cast<StripReveal*>(data); });
    }
    return *reveal;
}

// A strip out of sight has no frames; it is scrolled once it is shown (see makeTabBar).
void revealActiveTabAfterLayout(AppDelegate& controller) {
    Gtk::ScrolledWindow* scroll = controller.previewViews.previewTabScroll;
    if (!scroll) {
        return;
    }
    StripReveal& reveal = stripReveal(*scroll);
    reveal.pending = true;
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(scroll->gobj()));
    if (!clock) {
        return;
    }
    if (reveal.clock != clock || !reveal.afterPaint.isConnected()) {
        reveal.clock = clock;
        reveal.afterPaint = connectSignal(clock, "after-paint",
                                          TrackedCallback<void(GdkFrameClock*)>(
                                              controller, [&controller, &reveal](GdkFrameClock*) {
                                                  if (std::exchange(reveal.pending, false)) {
                                                      revealActiveTab(controller);
                                                  }
                                              }));
    }
    gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_LAYOUT);
}

} // namespace

Gtk::Widget* AppDelegate::makeTabBar() {
    auto& items = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, tabItemSpacing);
    items.set_valign(Gtk::Align::CENTER);
    items.set_size_request(1, itemsHeight);
    previewViews.previewTabs = &items;

    auto& scroll = *Gtk::make_managed<Gtk::ScrolledWindow>();
    scroll.set_policy(Gtk::PolicyType::AUTOMATIC, Gtk::PolicyType::NEVER);
    scroll.set_has_frame(false);
    scroll.set_propagate_natural_height(true);
    scroll.set_size_request(-1, stripHeight);
    scroll.set_hexpand(true);
    scroll.set_child(items);
    scroll.signal_map().connect(
        sigc::track_obj([this] { revealActiveTabAfterLayout(*this); }, *this));
    previewViews.previewTabScroll = &scroll;

    auto& add = makeButton("+", sigc::mem_fun(*this, &AppDelegate::newPreviewTab));
    setAccessibleName(add, L("新規プレビュータブ"));
    add.set_tooltip_text(L("新規プレビュータブ"));
    add.set_size_request(addButtonWidth, -1);
    items.append(add);
    previewViews.addTabButton = &add;

    return &makeStack(Gtk::Orientation::HORIZONTAL, {&scroll});
}

void AppDelegate::refreshTabBar() {
    if (!previewViews.addTabButton || !previewViews.previewTabs) {
        return;
    }
    // Every item but the "+" button goes; the button stays the strip's last child.
    for (Gtk::Widget* child = previewViews.previewTabs->get_first_child(); child;) {
        Gtk::Widget* next = child->get_next_sibling();
        if (child != previewViews.addTabButton) {
            previewViews.previewTabs->remove(*child);
        }
        child = next;
    }
    previewViews.previewTabButtons.clear();
    previewViews.previewTabCloseButtons.clear();

    Gtk::Widget* previous = nullptr;
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        const PreviewTab& tab = *tabs[index];
        const std::string title = tabTitle(tab.state, tab.pageTitle);
        const int tag = static_cast<int>(index);

        auto& button = *Gtk::make_managed<Gtk::ToggleButton>(tabLabel(title));
        button.set_active(&tab == activeTab);
        button.set_tooltip_text(tabTooltip(tab.state, title));
        button.set_valign(Gtk::Align::CENTER);
        button.signal_clicked().connect(
            sigc::track_obj([this, tag] { selectPreviewTab(tag); }, *this));

        auto& close = *Gtk::make_managed<Gtk::Button>("\u00D7");
        close.add_css_class("flat");
        close.set_size_request(closeButtonWidth, -1);
        close.set_valign(Gtk::Align::CENTER);
        const std::string closeText = closeTabTooltip(title);
        close.set_tooltip_text(closeText);
        setAccessibleName(close, closeText);
        close.signal_clicked().connect(
            sigc::track_obj([this, tag] { closePreviewTab(tag); }, *this));

        auto& item = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, tabButtonSpacing);
        item.append(button);
        item.append(close);
        // In tab order, all before the "+" button, which stays last.
        if (previous) {
            previewViews.previewTabs->insert_child_after(item, *previous);
        } else {
            previewViews.previewTabs->prepend(item);
        }
        previous = &item;
        previewViews.previewTabButtons.push_back(&button);
        previewViews.previewTabCloseButtons.push_back(&close);
    }
    previewViews.addTabButton->set_sensitive(tabs.size() < maxPreviewTabs);
    previewViews.previewTabs->queue_resize();
    revealActiveTabAfterLayout(*this);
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
    // The clicked button must not stay on for a tab that was not selected.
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
