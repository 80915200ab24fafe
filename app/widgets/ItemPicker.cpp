/*
 * Keeps a list of titles with an optional selection and shows the selected title on the button's
 * face. The titles vector is the authority: it serves every query, and the GTK string model is a
 * second copy made when the popover is first built. From then on each change of the items goes to
 * both, because a row's position in the list is used directly as an index into the titles. The
 * list's own highlight is not kept up to date in between; it is set from the stored selection
 * before each popup.
 */
#include "app/widgets/ItemPicker.hpp"

#include "app/widgets/ViewHelpers.hpp"

#include <algorithm>
#include <cstddef>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/listitem.h>
#include <gtkmm/listview.h>
#include <gtkmm/popover.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/singleselection.h>
#include <gtkmm/stringlist.h>

namespace quarnet {

namespace {

std::vector<Glib::ustring> toUstrings(const std::vector<std::string>& titles) {
    return {titles.begin(), titles.end()};
}

// The span of `before` that differs from `after` once their common start and end are set
// aside: {position, removed count, added count}.
struct Difference {
    std::size_t position = 0;
    std::size_t removed = 0;
    std::size_t added = 0;
};

// Walks in from the front, then from the back. {a, b, c} against {a, x, c} gives prefix 1 and
// suffix 1, so {1, 1, 1}: one row replaced at position 1. Equal lists give nothing removed and
// nothing added.
Difference differingMiddle(const std::vector<std::string>& before,
                           const std::vector<std::string>& after) {
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t prefix = 0;
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    // The suffix may not reach into the prefix, or repeated titles would be counted twice. For {a,
    // a} against {a} the prefix is 1 and the bound 0, giving {1, 1, 0}; without the bound the
    // added count would wrap below zero.
    while (suffix < shorter - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return {prefix, before.size() - prefix - suffix, after.size() - prefix - suffix};
}

} // namespace

struct ItemPicker::Private {
    std::vector<std::string> titles;
    // Empty or a valid index into titles; selectIndex restores this after the titles change.
    std::optional<std::size_t> selected;
    Gtk::Label* title = nullptr;
    sigc::signal<void(std::size_t)> chosen;

    // Built on the first popup; until then only `titles` holds the items.
    Glib::RefPtr<Gtk::StringList> model;
    Glib::RefPtr<Gtk::SingleSelection> selection;
    Gtk::ListView* list = nullptr;
    // Null until the first popup, which is how the popup function knows that the list still has to
    // be built.
    Gtk::Popover* popover = nullptr;

    void buildPopover(ItemPicker& picker);
    void preparePopover();
    void showSelectedTitle();
};

ItemPicker::ItemPicker() : d(std::make_unique<Private>()) {
    // Like a pop-up button: the chosen title on the left, the arrow on the right.
    d->title = Gtk::make_managed<Gtk::Label>();
    d->title->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    d->title->set_xalign(0);
    d->title->set_hexpand(true);
    auto& arrow = *Gtk::make_managed<Gtk::Image>();
    arrow.set_from_icon_name("pan-down-symbolic");
    auto& face = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    face.append(*d->title);
    face.append(arrow);
    face.set_hexpand(true);
    face.set_halign(Gtk::Align::FILL);
    set_child(face);
    // GtkMenuButton centres what it shows; a pop-up button's title starts at its left edge.
    if (Gtk::Widget* button = get_first_child()) {
        if (Gtk::Widget* content = button->get_first_child()) {
            content->set_halign(Gtk::Align::FILL);
        }
    }
    set_valign(Gtk::Align::CENTER);
    // Runs before each popup: the first one builds the list, and every one brings its highlight in
    // line with the selection.
    set_create_popup_func([this] {
        if (!d->popover) {
            d->buildPopover(*this);
        }
        d->preparePopover();
    });
}

// Defined here because destroying the unique_ptr needs the complete Private.
ItemPicker::~ItemPicker() = default;

void ItemPicker::Private::buildPopover(ItemPicker& picker) {
    model = Gtk::StringList::create(toUstrings(titles));
    selection = Gtk::SingleSelection::create(model);
    // With autoselect on, the list would pick an item itself, and a picker with nothing selected
    // could not show that.
    selection->set_autoselect(false);
    selection->set_can_unselect(true);

    auto factory = Gtk::SignalListItemFactory::create();
    // Setup makes one label for each row widget, and bind fills it whenever the row takes on
    // another item, so a long list needs few widgets.
    factory->signal_setup().connect([](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto& label = *Gtk::make_managed<Gtk::Label>();
        label.set_xalign(0);
        label.set_ellipsize(Pango::EllipsizeMode::END);
        label.set_max_width_chars(80);
        item->set_child(label);
    });
    factory->signal_bind().connect(&showStringItem);

    list = Gtk::make_managed<Gtk::ListView>(selection, factory);
    // A menu-like list: the row under the pointer is highlighted and one click chooses it.
    list->set_single_click_activate(true);
    list->signal_activate().connect([&picker](guint position) {
        // The position indexes the titles, so one beyond them is dropped.
        if (position >= picker.d->titles.size()) {
            return;
        }
        picker.selectIndex(position);
        picker.popdown();
        // Emitted last, so handlers already find the new selection. Since selectIndex does not
        // emit, choosing the shown item again is reported too.
        picker.d->chosen.emit(position);
    });

    auto& scroller = *Gtk::make_managed<Gtk::ScrolledWindow>();
    // With no horizontal scrolling the rows set the width; the labels' limit of 80 characters
    // keeps long titles from stretching the popover.
    scroller.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller.set_propagate_natural_height(true);
    scroller.set_propagate_natural_width(true);
    scroller.set_max_content_height(480);
    scroller.set_child(*list);

    popover = Gtk::make_managed<Gtk::Popover>();
    popover->set_child(scroller);
    picker.set_popover(*popover);
}

void ItemPicker::Private::preparePopover() {
    // The invalid position clears the highlight when nothing is selected.
    const guint position = selected ? static_cast<guint>(*selected) : GTK_INVALID_LIST_POSITION;
    selection->set_selected(position);
    if (selected) {
        gtk_widget_activate_action(GTK_WIDGET(list->gobj()), "list.scroll-to-item", "u", position);
    }
}

void ItemPicker::Private::showSelectedTitle() {
    title->set_text(selected ? titles[*selected] : std::string());
}

void ItemPicker::removeAll() {
    setItems({});
}

void ItemPicker::addItem(const std::string& title) {
    // With nothing selected, the first item becomes selected, which is not necessarily the one
    // just added.
    d->titles.push_back(title);
    if (d->model) {
        d->model->append(title);
    }
    if (!d->selected) {
        selectIndex(0);
    }
}

void ItemPicker::setItems(std::vector<std::string> titles) {
    if (d->model) {
        // Only the differing middle reaches the list: after an edit of one selector in a
        // stylesheet of thousands of rules, the shown list changes one row, not all of them.
        const Difference changed = differingMiddle(d->titles, titles);
        const auto first = titles.begin() + static_cast<std::ptrdiff_t>(changed.position);
        d->model->splice(
            static_cast<guint>(changed.position), static_cast<guint>(changed.removed),
            std::vector<Glib::ustring>(first, first + static_cast<std::ptrdiff_t>(changed.added)));
    }
    d->titles = std::move(titles);
    d->selected.reset();
    // The selection returns to the first item, even if the previously selected title is still
    // present.
    selectIndex(d->titles.empty() ? std::nullopt : std::optional<std::size_t>(0));
}

void ItemPicker::spliceItems(std::size_t position, std::size_t removed,
                             std::vector<std::string> added) {
    // Position is clamped first, since the room left for removal is computed from it: with 4
    // items, position 3 and removed 5 become 3 and 1.
    position = std::min(position, d->titles.size());
    removed = std::min(removed, d->titles.size() - position);
    // The model is updated first, because the moves below empty the strings in added.
    if (d->model) {
        d->model->splice(static_cast<guint>(position), static_cast<guint>(removed),
                         toUstrings(added));
    }
    const auto first = d->titles.begin() + static_cast<std::ptrdiff_t>(position);
    const std::size_t common = std::min(removed, added.size());
    std::move(added.begin(), added.begin() + static_cast<std::ptrdiff_t>(common), first);
    // Overlapping items are overwritten in place, then the rest is erased or inserted. On {a, b,
    // c, d} at 1 with 2 removed, {x} gives {a, x, d} and {x, y, z} gives {a, x, y, z, d}.
    if (common < removed) {
        d->titles.erase(first + static_cast<std::ptrdiff_t>(common),
                        first + static_cast<std::ptrdiff_t>(removed));
    } else {
        d->titles.insert(
            first + static_cast<std::ptrdiff_t>(common),
            std::make_move_iterator(added.begin() + static_cast<std::ptrdiff_t>(common)),
            std::make_move_iterator(added.end()));
    }
    // The index is kept, not the title, so the button may show another item now. An index past the
    // new end clears the selection.
    selectIndex(d->selected);
}

std::size_t ItemPicker::size() const {
    return d->titles.size();
}

// An index out of range gives a shared empty string. Otherwise the reference points into the
// titles and holds only until they change.
const std::string& ItemPicker::itemTitle(std::size_t index) const {
    static const std::string none;
    return index < d->titles.size() ? d->titles[index] : none;
}

std::optional<std::size_t> ItemPicker::selectedIndex() const {
    return d->selected;
}

void ItemPicker::selectIndex(std::optional<std::size_t> index) {
    // An index out of range counts as no selection, which lets showSelectedTitle index the titles
    // unchecked.
    d->selected = index && *index < d->titles.size() ? index : std::nullopt;
    d->showSelectedTitle();
}

sigc::signal<void(std::size_t)>& ItemPicker::signalChosen() {
    return d->chosen;
}

} // namespace quarnet
