/*
 * Builds the window's widgets once and from then on only refills them. Rows of the list and
 * elements of the entries vector go together by index, and that link carries the selection, the
 * tab headings and the commands. show replaces both, picks a row and ends in showSelected, which
 * sets the diff text, the note and the buttons from the selected entry. Commands leave through the
 * Actions callbacks, which may call show again before they return. Two flags keep signals quiet
 * while the list is refilled and while the window is destroyed.
 */
#include "changes/ChangesWindow.hpp"

#include "app/Styles.hpp"
#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GObjectPtr.hpp"
#include "platform/GUniquePtr.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>
#include <gtkmm/paned.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>
#include <gtkmm/window.h>
#include <gtksourceview/gtksource.h>
#include <sigc++/adaptors/track_obj.h>
#include <utility>

namespace quarnet {

namespace {

constexpr int inset = 12;
// Both the starting and the least width of the list: the pane is not allowed to shrink below it.
constexpr int listWidth = 300;

// Which stylesheet of which tab an entry is, whatever its text is now.
bool sameStylesheet(const ChangeEntry& one, const ChangeEntry& other) {
    return one.tabID == other.tabID && one.change.kind == other.change.kind &&
           one.change.key == other.change.key;
}

// The label is managed, so the container it is put into owns it. Breaking within words lets a long
// name without spaces wrap instead of widening the pane.
Gtk::Label& wrappingLabel(const std::string& css) {
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_xalign(0);
    label->set_wrap(true);
    label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label->add_css_class("quarnet-label");
    label->add_css_class(css);
    return *label;
}

// The row keeps no link to its entry, only its position does. Rows must therefore be appended in
// the order of the entries.
Gtk::Widget& entryRow(const ChangeEntry& entry) {
    auto& title = wrappingLabel("quarnet-bold");
    title.set_text(entry.change.title);
    auto& summary = wrappingLabel("quarnet-small");
    summary.set_text(changeSummary(entry));
    summary.add_css_class("dim-label");
    auto* box = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    box->set_margin(6);
    box->append(title);
    box->append(summary);
    auto* row = Gtk::make_managed<Gtk::ListBoxRow>();
    row->set_child(*box);
    // Title and summary are joined so that a screen reader gets the whole row as one name.
    setAccessibleName(*row, entry.change.title + " — " + changeSummary(entry));
    return *row;
}

} // namespace

// Holds the state and the widgets. The pointers are null until the constructor sets them, and the
// widgets behind them belong to the window's tree. Members are destroyed in reverse order, so the
// window goes before the flags, the entries and the actions.
struct ChangesWindow::Private {
    explicit Private(Actions actions) : actions(std::move(actions)) {}

    Actions actions;
    std::vector<ChangeEntry> entries;
    GObjectPtr<GtkSourceBuffer> buffer;
    // The list's selection changes say nothing while it is refilled; and none of the window's
    // signals say anything once it is being destroyed (declared before the window, so that
    // its last signals find them).
    bool filling = false;
    bool closing = false;
    Gtk::Window window;
    Gtk::CheckButton* allTabs = nullptr;
    Gtk::Button* copyPatch = nullptr;
    Gtk::Button* savePatch = nullptr;
    Gtk::ListBox* list = nullptr;
    Gtk::Paned* panes = nullptr;
    Gtk::Label* empty = nullptr;
    Gtk::Label* title = nullptr;
    Gtk::Label* note = nullptr;
    Gtk::Button* copy = nullptr;
    Gtk::Button* revert = nullptr;
    Gtk::Button* rebase = nullptr;

    // The entry a row of the list shows.
    [[nodiscard]] const ChangeEntry* entryAt(Gtk::ListBoxRow* row) const {
        // A null row gives nullptr, and so does a row outside the list, whose index is -1, or one
        // past the end of the entries.
        const int index = row ? row->get_index() : -1;
        return index >= 0 && static_cast<std::size_t>(index) < entries.size()
                   ? &entries[static_cast<std::size_t>(index)]
                   : nullptr;
    }

    // The pointer leads into entries and is good only until the next show.
    [[nodiscard]] const ChangeEntry* selected() const { return entryAt(list->get_selected_row()); }

    // Does nothing without a selection or when the action was left unset.
    void run(const std::function<void(const ChangeEntry&)>& action) const {
        if (const ChangeEntry* entry = selected(); entry && action) {
            // The action may refill the list: it gets an entry of its own.
            action(ChangeEntry(*entry));
        }
    }
};

// Widgets are made and put together first; the closing show needs every one of them to exist.
ChangesWindow::ChangesWindow(Gtk::Window& parent, Actions actions)
    : d(std::make_unique<Private>(std::move(actions))) {
    installApplicationStyles();
    // GtkSourceView has to be initialised before its buffer and language manager are used below.
    gtk_source_init();

    Gtk::Window& window = d->window;
    window.set_title(L("変更点"));
    window.set_default_size(960, 620);
    window.set_transient_for(parent);
    // Closing hides the window and keeps its widgets, selection and all-tabs switch for the next
    // present.
    window.set_hide_on_close(true);
    // The property changes both when the window gains focus and when it loses it; only the gain is
    // passed on.
    window.property_is_active().signal_changed().connect(sigc::track_obj(
        [this] {
            if (!d->closing && d->window.is_active() && d->actions.activated) {
                d->actions.activated();
            }
        },
        *this));

    // The switch and buttons pass their commands on while the window is whole.
    const auto pass = [this](std::function<void()> Actions::*action) {
        return sigc::track_obj(
            [this, action] {
                if (!d->closing && d->actions.*action) {
                    (d->actions.*action)();
                }
            },
            *this);
    };
    d->allTabs = Gtk::make_managed<Gtk::CheckButton>(L("すべてのタブ"));
    d->allTabs->signal_toggled().connect(pass(&Actions::scopeChanged));
    d->copyPatch = &makeButton(L("パッチをコピー"), pass(&Actions::copyPatch));
    d->savePatch = &makeButton(L("パッチを保存…"), pass(&Actions::savePatch));
    auto* top = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    d->allTabs->set_hexpand(true);
    top->append(*d->allTabs);
    top->append(*d->copyPatch);
    top->append(*d->savePatch);

    d->list = Gtk::make_managed<Gtk::ListBox>();
    // In browse mode the user can move the selection but not clear it, so a filled list keeps an
    // entry for the buttons to act on.
    d->list->set_selection_mode(Gtk::SelectionMode::BROWSE);
    setAccessibleName(*d->list, L("変更されたスタイルシート"));
    d->list->signal_selected_rows_changed().connect(sigc::track_obj(
        [this] {
            if (!d->filling && !d->closing) {
                showSelected();
            }
        },
        *this));
    // With every tab listed, the first entry of each tab is headed by the tab.
    d->list->set_header_func(sigc::track_obj(
        [this](Gtk::ListBoxRow* row, Gtk::ListBoxRow* before) {
            if (d->closing) {
                return;
            }
            const ChangeEntry* entry = d->entryAt(row);
            const ChangeEntry* previous = d->entryAt(before);
            if (!entry || !d->allTabs->get_active() ||
                (previous && previous->tabID == entry->tabID)) {
                row->unset_header();
                return;
            }
            auto& heading = wrappingLabel("quarnet-bold");
            heading.set_text(tabHeading(*entry));
            heading.set_margin(6);
            row->set_header(heading);
        },
        *this));
    auto* listScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // No sideways scrolling, so the labels have to wrap within the list's width.
    listScroll->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    listScroll->set_has_frame(true);
    listScroll->set_size_request(listWidth, -1);
    listScroll->set_child(*d->list);

    d->title = &wrappingLabel("quarnet-bold");
    d->title->set_selectable(true);
    d->note = &wrappingLabel("quarnet-small");
    const auto act = [this](std::function<void(const ChangeEntry&)> Actions::*action) {
        // The entry is looked up at the click, not when the button is made, so the command gets
        // whatever is selected by then.
        return sigc::track_obj([this, action] { d->run(d->actions.*action); }, *this);
    };
    d->copy = &makeButton(L("コピー"), act(&Actions::copy));
    d->revert = &makeButton(L("元に戻す"), act(&Actions::revert));
    d->rebase = &makeButton(L("最新の CSS に合わせる"), act(&Actions::rebase));
    auto* commands = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    commands->append(*d->copy);
    commands->append(*d->revert);
    commands->append(*d->rebase);

    // Adopts the reference that the constructor function returns; the view below takes one of its
    // own.
    d->buffer = GObjectPtr<GtkSourceBuffer>::adopt(gtk_source_buffer_new(nullptr));
    gtk_source_buffer_set_language(d->buffer.get(),
                                   gtk_source_language_manager_get_language(
                                       gtk_source_language_manager_get_default(), "diff"));
    // The plain GTK widget starts with a floating reference, which the scrolled window takes over
    // when it becomes the child.
    GtkWidget* diffView = gtk_source_view_new_with_buffer(d->buffer.get());
    gtk_text_view_set_editable(GTK_TEXT_VIEW(diffView), FALSE);
    gtk_text_view_set_monospace(GTK_TEXT_VIEW(diffView), TRUE);
    // Long lines scroll sideways, so each line of the diff stays one line on screen.
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(diffView), GTK_WRAP_NONE);
    gtk_text_view_set_left_margin(GTK_TEXT_VIEW(diffView), 6);
    // The view has no visible label, so assistive technology is given one. The -1 ends the
    // argument list and must stay last.
    gtk_accessible_update_property(GTK_ACCESSIBLE(diffView), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   L("差分").c_str(), -1);
    auto* diffScroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    diffScroll->set_has_frame(true);
    diffScroll->set_vexpand(true);
    diffScroll->set_hexpand(true);
    gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(diffScroll->gobj()), diffView);

    auto* detail = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    detail->set_margin_start(inset);
    detail->append(*d->title);
    detail->append(*d->note);
    detail->append(*commands);
    detail->append(*diffScroll);

    d->panes = Gtk::make_managed<Gtk::Paned>(Gtk::Orientation::HORIZONTAL);
    d->panes->set_start_child(*listScroll);
    d->panes->set_end_child(*detail);
    // Extra width goes to the diff, while the list keeps the width it has.
    d->panes->set_resize_start_child(false);
    d->panes->set_shrink_start_child(false);
    d->panes->set_vexpand(true);

    d->empty = &wrappingLabel("quarnet-label");
    d->empty->set_text(L("変更はありません"));
    d->empty->set_xalign(0.5);
    d->empty->set_vexpand(true);
    d->empty->add_css_class("dim-label");

    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    content->set_margin(inset);
    content->append(*top);
    // The panes and the empty message share this place; show makes exactly one of them visible.
    content->append(*d->panes);
    content->append(*d->empty);
    window.set_child(*content);

    // Escape closes the window from anywhere in it.
    auto shortcuts = Gtk::ShortcutController::create();
    shortcuts->set_scope(Gtk::ShortcutScope::LOCAL);
    shortcuts->add_shortcut(
        Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
                              Gtk::CallbackAction::create(sigc::track_obj(
                                  [this](Gtk::Widget&, const Glib::VariantBase&) {
                                      // Goes through the normal close, which hides the window
                                      // here. Returning true marks the key as handled.
                                      d->window.close();
                                      return true;
                                  },
                                  *this))));
    window.add_controller(shortcuts);

    // Starts in the empty state, with the message visible and the patch buttons off, until the
    // first real fill.
    show({});
}

ChangesWindow::~ChangesWindow() {
    // The trackable base is destroyed only after d, so the slots are still connected while the
    // window is taken down. The flag stops them from reaching the actions or half-destroyed
    // widgets.
    d->closing = true;
}

void ChangesWindow::present() {
    // Read before the window is presented, since it is visible afterwards. A window that was
    // already open keeps its focus where the user left it.
    const bool opening = !d->window.get_visible();
    d->window.present();
    // Opened from the keyboard, the list is where the keys go first.
    if (Gtk::ListBoxRow* row = d->list->get_selected_row(); opening && row) {
        row->grab_focus();
    }
}

bool ChangesWindow::isVisible() const {
    return d->window.get_visible();
}

// Refills the list and selects again. The detail is refreshed even if the same stylesheet stays
// selected, because its diff may have changed.
void ChangesWindow::show(std::vector<ChangeEntry> entries) {
    std::optional<ChangeEntry> before;
    if (const ChangeEntry* selected = d->selected()) {
        // A copy, as the pointer would dangle once the entries are replaced.
        before = *selected;
    }
    {
        // Removing the selected row changes the selection, which would otherwise show details for
        // a half-emptied list.
        d->filling = true;
        while (Gtk::Widget* row = d->list->get_first_child()) {
            d->list->remove(*row);
        }
        // The entries go in before their rows, because the header function looks them up by row
        // index.
        d->entries = std::move(entries);
        for (const ChangeEntry& entry : d->entries) {
            d->list->append(entryRow(entry));
        }
        d->filling = false;
        // Whether a row heads its tab depends on the whole list.
        d->list->invalidate_headers();
    }
    // Row 0 is chosen unless the stylesheet selected before is still listed. If entry 2 of the new
    // list is that stylesheet, chosen becomes 2, even if it stood elsewhere before.
    std::size_t chosen = 0;
    for (std::size_t index = 0; before && index < d->entries.size(); ++index) {
        if (sameStylesheet(d->entries[index], *before)) {
            chosen = index;
        }
    }
    d->panes->set_visible(!d->entries.empty());
    d->empty->set_visible(d->entries.empty());
    d->copyPatch->set_sensitive(!d->entries.empty());
    d->savePatch->set_sensitive(!d->entries.empty());
    // Without rows there is nothing to select, but the old title, diff and buttons still have to
    // be cleared.
    if (d->entries.empty()) {
        showSelected();
    } else {
        selectEntry(chosen);
    }
}

void ChangesWindow::setStyleScheme(GtkSourceStyleScheme* scheme) {
    // A null scheme keeps the colours already set.
    if (scheme) {
        gtk_source_buffer_set_style_scheme(d->buffer.get(), scheme);
    }
}

bool ChangesWindow::allTabs() const {
    return d->allTabs->get_active();
}

const std::vector<ChangeEntry>& ChangesWindow::entries() const {
    return d->entries;
}

std::optional<std::size_t> ChangesWindow::selectedEntry() const {
    const ChangeEntry* entry = d->selected();
    // The entry lies inside the vector, so the distance from its start is the index: the third
    // element gives 2.
    return entry ? std::optional<std::size_t>(static_cast<std::size_t>(entry - d->entries.data()))
                 : std::nullopt;
}

void ChangesWindow::selectEntry(std::size_t index) {
    // An index past the last row leaves the selection as it is.
    if (Gtk::ListBoxRow* row = d->list->get_row_at_index(static_cast<int>(index))) {
        d->list->select_row(*row);
    }
    // Selecting the row already selected emits nothing; the detail follows the entry anyway.
    showSelected();
}

std::string ChangesWindow::shownText() const {
    GtkTextIter start;
    GtkTextIter end;
    GtkTextBuffer* buffer = GTK_TEXT_BUFFER(d->buffer.get());
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // GTK returns a newly allocated string, which the pointer frees.
    const GUniquePtr<char> text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return text ? text.get() : "";
}

// Brings the detail side in line with the selection. With nothing selected, the title and text are
// empty, the note and the rebase button are hidden, and copy and revert are off.
void ChangesWindow::showSelected() {
    const ChangeEntry* entry = d->selected();
    // Excerpts of a failed rebase take the place of the diff, so the user sees where both sides
    // changed.
    const std::string shown = !entry             ? std::string()
                              : entry->conflicts ? *entry->conflicts
                                                 : entry->change.diff;
    gtk_text_buffer_set_text(GTK_TEXT_BUFFER(d->buffer.get()), shown.data(),
                             static_cast<int>(shown.size()));
    d->title->set_text(entry ? entry->change.title : "");
    const std::string note = entry ? changeNote(*entry) : "";
    d->note->set_text(note);
    // An empty note is hidden so that it leaves no gap above the buttons.
    d->note->set_visible(!note.empty());
    // Depends on the diff even while conflict excerpts are shown, since the diff is what gets
    // copied.
    d->copy->set_sensitive(entry && !entry->change.diff.empty());
    d->revert->set_sensitive(entry && canRevert(*entry));
    d->rebase->set_visible(entry && entry->upstreamChanged);
    // An outdated copy of another tab shows the rebase button greyed out; one that is up to date
    // does not show it at all.
    d->rebase->set_sensitive(entry && entry->actionable);
}

Gtk::Window& ChangesWindow::window() const {
    return d->window;
}

// This and the following accessors hand out widgets that belong to the window, so the references
// last no longer than this object.
Gtk::CheckButton& ChangesWindow::allTabsSwitch() const {
    return *d->allTabs;
}

Gtk::ListBox& ChangesWindow::list() const {
    return *d->list;
}

Gtk::Label& ChangesWindow::note() const {
    return *d->note;
}

Gtk::Button& ChangesWindow::copyButton() const {
    return *d->copy;
}

Gtk::Button& ChangesWindow::revertButton() const {
    return *d->revert;
}

Gtk::Button& ChangesWindow::rebaseButton() const {
    return *d->rebase;
}

Gtk::Button& ChangesWindow::copyPatchButton() const {
    return *d->copyPatch;
}

Gtk::Button& ChangesWindow::savePatchButton() const {
    return *d->savePatch;
}

} // namespace quarnet
