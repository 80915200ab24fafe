/*
 * Builds a modal dialog over a fixed set of stylesheet records and reports one choice, or none,
 * through `finish`. An edit of the search field runs filter, which recomputes the visible records,
 * replaces the list rows and hands over to selectRow; the key, selection and activation handlers
 * work on those same rows. `filtered` and the caption model must stay parallel, because a list
 * position serves directly as an index into `filtered`. Confirming and cancelling both end in
 * closeWith, which hides the window before it calls `finish`.
 */
#include "stylesheets/CSSSourcePicker.hpp"

#include "app/Styles.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/SignalConnection.hpp"
#include "stylesheets/model/SourcePickerModel.hpp"

#include <gdk/gdkkeysyms.h>
#include <glibmm/variant.h>
#include <gtk/gtk.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/label.h>
#include <gtkmm/listitem.h>
#include <gtkmm/listview.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/singleselection.h>
#include <gtkmm/stringlist.h>
#include <gtkmm/window.h>
#include <sigc++/adaptors/track_obj.h>
#include <utility>

namespace quarnet {

namespace {

constexpr int contentWidth = 600;
constexpr int contentHeight = 390;
constexpr int inset = 12;
constexpr int rowHeight = 44;

// Turns GTK's "no position" value into none, so that the rest of the class never does arithmetic
// or indexing with that sentinel.
std::optional<std::size_t> rowOf(guint position) {
    if (position == GTK_INVALID_LIST_POSITION) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(position);
}

// The ellipsis goes in the middle so that a caption too long for two lines keeps both its
// beginning and its end. The label is managed: the list item that takes it as its child owns it.
Gtk::Label& makeCaptionLabel() {
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_xalign(0);
    label->set_wrap(true);
    label->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    label->set_lines(2);
    label->set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    // A width of -1 sets no minimum, leaving the width to the list; the height is a minimum, so
    // one-line captions get rows as tall as this too.
    label->set_size_request(-1, rowHeight);
    label->add_css_class("quarnet-label");
    return *label;
}

} // namespace

// The raw widget pointers do not own anything: the widgets are managed and belong to the tree
// under `window`, so they are usable from their creation in the constructor for as long as that
// tree stands.
struct CSSSourcePicker::Private {
    explicit Private(std::vector<SourceRecord> records) : records(std::move(records)) {}

    const std::vector<SourceRecord> records;
    // The records behind the rows: entry n belongs to caption n in `captions`. Replace the two
    // together, as filter does.
    std::vector<SourceRecord> filtered;

    Gtk::Window window;
    Gtk::SearchEntry* search = nullptr;
    Gtk::ListView* list = nullptr;
    Gtk::Label* detail = nullptr;
    Gtk::Button* open = nullptr;
    Gtk::Button* cancel = nullptr;
    // Must be declared before `selection`, whose initializer wraps this model; members are
    // initialized in declaration order.
    Glib::RefPtr<Gtk::StringList> captions = Gtk::StringList::create({});
    Glib::RefPtr<Gtk::SingleSelection> selection = Gtk::SingleSelection::create(captions);

    // Set while the rows are replaced, whose selection changes say nothing yet.
    bool reloading = false;
    // An input method is composing in the search field: its keys are the input method's.
    bool composing = false;
    SignalConnection preeditChanged;
};

// The order matters towards the end: connectKeys needs the search field, and filter, which fills
// the list for the first time, also touches the list and the detail label, so it runs last.
CSSSourcePicker::CSSSourcePicker(std::vector<SourceRecord> records, Gtk::Window& parent)
    : d(std::make_unique<Private>(std::move(records))) {
    installApplicationStyles();

    Gtk::Window& window = d->window;
    window.set_title(L("CSS ファイル — 仮想コピーを開く"));
    window.set_default_size(contentWidth, contentHeight);
    window.set_modal(true);
    window.set_transient_for(parent);
    window.set_hide_on_close(true);
    // Closing from the window frame counts as a cancel, so `finish` is called for it as well. The
    // handler is connected ahead of the default one and returns true to stop it, since closeWith
    // has already hidden the window.
    window.signal_close_request().connect(sigc::track_obj(
                                              [this] {
                                                  cancel();
                                                  return true;
                                              },
                                              *this),
                                          false);

    d->search = Gtk::make_managed<Gtk::SearchEntry>();
    d->search->property_placeholder_text() = L("ファイル名・パス・オリジンを検索");
    // A placeholder is no name: it goes away with the first letter typed.
    gtk_accessible_update_property(GTK_ACCESSIBLE(d->search->gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   L("ファイル名・パス・オリジンを検索").c_str(), -1);
    d->search->set_search_delay(0);
    d->search->set_hexpand(true);
    // "changed" rather than "search-changed": the list follows every edit at once, also the
    // ones the program makes.
    d->search->signal_changed().connect(sigc::mem_fun(*this, &CSSSourcePicker::filter));

    auto* heading = Gtk::make_managed<Gtk::Label>(L("CSS ソース（元サイトには書き込みません）"));
    heading->set_xalign(0);
    heading->add_css_class("quarnet-label");
    heading->add_css_class("quarnet-bold");

    // Both settings are needed for a state without a selection: otherwise the model would pick a
    // row by itself when rows arrive, and would refuse to give up the selected one.
    d->selection->set_autoselect(false);
    d->selection->set_can_unselect(true);
    // Reacts to selections the user makes in the list. Changes made by filter and selectRow are
    // masked with `reloading`, and selectRow refreshes the detail itself once they are done.
    d->selection->signal_selection_changed().connect(sigc::track_obj(
        [this](guint, guint) {
            if (!d->reloading) {
                updateDetail();
            }
        },
        *this));

    auto factory = Gtk::SignalListItemFactory::create();
    // Setup creates a label for a list item, which the view reuses for different rows as it
    // scrolls; bind must therefore set both the text and the tooltip anew for the row at hand.
    factory->signal_setup().connect(
        [](const Glib::RefPtr<Gtk::ListItem>& item) { item->set_child(makeCaptionLabel()); });
    factory->signal_bind().connect(sigc::track_obj(
        [this](const Glib::RefPtr<Gtk::ListItem>& item) {
            auto* label = dynamic_cast<Gtk::Label*>(item->get_child());
            const guint position = item->get_position();
            // The position comes from the caption model but indexes `filtered`, so it is checked
            // against that vector before use.
            if (!label || position >= d->filtered.size()) {
                return;
            }
            const SourceRecord& record = d->filtered[position];
            label->set_text(SourcePicker::title(record));
            label->set_tooltip_text(SourcePicker::searchable(record));
        },
        *this));

    d->list = Gtk::make_managed<Gtk::ListView>(d->selection, factory);
    // The heading becomes the list's accessible name. The -1 ends the variable argument list and
    // must stay last.
    gtk_accessible_update_relation(GTK_ACCESSIBLE(d->list->gobj()),
                                   GTK_ACCESSIBLE_RELATION_LABELLED_BY, heading->gobj(), nullptr,
                                   -1);
    // The activated row is selected explicitly first, because confirm takes its record from the
    // selection and not from the activation's position.
    d->list->signal_activate().connect(sigc::track_obj(
        [this](guint position) {
            selectRow(rowOf(position));
            confirm();
        },
        *this));

    auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
    // Without horizontal scrolling the rows get the width of the viewport, which is what makes the
    // captions wrap and shorten.
    scroll->set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroll->set_has_frame(true);
    scroll->set_vexpand(true);
    scroll->set_child(*d->list);

    d->detail = Gtk::make_managed<Gtk::Label>();
    d->detail->set_xalign(0);
    d->detail->set_wrap(true);
    d->detail->set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    d->detail->set_lines(2);
    d->detail->set_ellipsize(Pango::EllipsizeMode::END);
    d->detail->set_selectable(true);
    d->detail->add_css_class("quarnet-small");

    d->cancel = Gtk::make_managed<Gtk::Button>(L("キャンセル"));
    d->cancel->signal_clicked().connect(sigc::mem_fun(*this, &CSSSourcePicker::cancel));
    d->open = Gtk::make_managed<Gtk::Button>(L("開く"));
    d->open->add_css_class("suggested-action");
    d->open->signal_clicked().connect(sigc::mem_fun(*this, &CSSSourcePicker::confirm));

    auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    buttons->set_halign(Gtk::Align::END);
    buttons->append(*d->cancel);
    buttons->append(*d->open);

    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    content->set_margin(inset);
    content->append(*d->search);
    content->append(*heading);
    content->append(*scroll);
    content->append(*d->detail);
    content->append(*buttons);
    window.set_child(*content);
    // Return in a widget that activates the default then presses the open button; in the search
    // field the key handler of connectKeys gets it first.
    window.set_default_widget(*d->open);

    // Escape closes from anywhere in the dialog; Return confirms through the default button
    // or, in the list, through its activation.
    auto shortcuts = Gtk::ShortcutController::create();
    shortcuts->set_scope(Gtk::ShortcutScope::LOCAL);
    shortcuts->add_shortcut(
        Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(GDK_KEY_Escape),
                              Gtk::CallbackAction::create(sigc::track_obj(
                                  [this](Gtk::Widget&, const Glib::VariantBase&) {
                                      cancel();
                                      return true;
                                  },
                                  *this))));
    window.add_controller(shortcuts);

    connectKeys();
    filter();
}

CSSSourcePicker::~CSSSourcePicker() {
    // The rows go with the window; their selection changes are no news to anyone.
    d->reloading = true;
}

void CSSSourcePicker::connectKeys() {
    // Composition keys belong to the input method: Return commits a preedit, it does not
    // open anything.
    if (GtkEditable* text = gtk_editable_get_delegate(GTK_EDITABLE(d->search->gobj()))) {
        d->preeditChanged =
            connectSignal(text, "preedit-changed", [this](GtkText*, const char* preedit) {
                // An empty preedit string means that the composition was committed or dropped, so
                // the keys go back to the picker.
                d->composing = preedit && *preedit;
            });
    }

    // The capture phase sees the keys before the field's own text handling does, which would
    // take Up, Down and Return for itself.
    auto keys = Gtk::EventControllerKey::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(sigc::track_obj(
                                           [this](guint keyval, guint, Gdk::ModifierType state) {
                                               // Returning false lets the key travel on to the text
                                               // field and its input method.
                                               if (d->composing) {
                                                   return false;
                                               }
                                               // Only these three modifiers count. Lock states such
                                               // as Caps Lock are masked out and do not disable the
                                               // keys, while Shift+Up or Ctrl+Return is left to the
                                               // field.
                                               const auto modifiers =
                                                   state & (Gdk::ModifierType::CONTROL_MASK |
                                                            Gdk::ModifierType::ALT_MASK |
                                                            Gdk::ModifierType::SHIFT_MASK);
                                               if (modifiers != Gdk::ModifierType{}) {
                                                   return false;
                                               }
                                               switch (keyval) {
                                               case GDK_KEY_Escape:
                                                   cancel();
                                                   return true;
                                               case GDK_KEY_Return:
                                               case GDK_KEY_KP_Enter:
                                               case GDK_KEY_ISO_Enter:
                                                   confirm();
                                                   return true;
                                               case GDK_KEY_Down:
                                               case GDK_KEY_KP_Down:
                                                   moveSelection(1);
                                                   return true;
                                               case GDK_KEY_Up:
                                               case GDK_KEY_KP_Up:
                                                   moveSelection(-1);
                                                   return true;
                                               default:
                                                   return false;
                                               }
                                           },
                                           *this),
                                       false);
    d->search->add_controller(keys);
}

void CSSSourcePicker::present() {
    d->window.present();
    d->search->grab_focus();
}

// Carries the selection over by key rather than by row, since the same stylesheet can sit at
// another row after filtering: with rows A, B, C and B selected, a query that leaves B and C
// should move the selection from row 1 to row 0.
void CSSSourcePicker::filter() {
    // Must be read before `filtered` is replaced, as the selected row is only meaningful for the
    // old vector.
    const std::optional<std::string> previousKey =
        SourcePicker::selectedKey(d->filtered, selectedRow());
    SourcePicker::FilterResult result =
        SourcePicker::filterRecords(d->records, d->search->get_text().raw(), previousKey);

    std::vector<Glib::ustring> titles;
    titles.reserve(result.filtered.size());
    // The titles are collected before the records are moved out of the result below.
    for (const SourceRecord& record : result.filtered) {
        titles.emplace_back(SourcePicker::title(record));
    }
    {
        // The new records go in before the captions are spliced, because the splice can make the
        // list bind rows, which read `filtered`. Clearing the selection first keeps the old
        // position from carrying over to an unrelated record, and `reloading` silences the detail
        // while the two are out of step.
        d->reloading = true;
        d->filtered = std::move(result.filtered);
        d->selection->set_selected(GTK_INVALID_LIST_POSITION);
        d->captions->splice(0, d->captions->get_n_items(), titles);
        d->reloading = false;
    }
    // Restores the selection, or leaves none, and brings the detail text in line with the new
    // rows.
    selectRow(result.selectedRow);
}

// The bound is the number of filtered rows, not of all records, so the arrow keys stay within what
// is listed.
void CSSSourcePicker::moveSelection(int delta) {
    selectRow(SourcePicker::moveSelection(selectedRow(), delta, d->filtered.size()));
}

// A row past the end is treated as no row: with three rows listed, 3 clears the selection while 2
// selects the last.
void CSSSourcePicker::selectRow(std::optional<std::size_t> row) {
    if (row && *row >= d->filtered.size()) {
        row.reset();
    }
    const guint position = row ? static_cast<guint>(*row) : GTK_INVALID_LIST_POSITION;
    // The model is touched only when the position differs, with `reloading` set so that its signal
    // does not refresh the detail a second time.
    if (d->selection->get_selected() != position) {
        d->reloading = true;
        d->selection->set_selected(position);
        d->reloading = false;
    }
    // Scrolling goes through the list's own action, whose "u" parameter is the unsigned position.
    // It runs even if the row was already selected, since it may be out of view.
    if (row) {
        gtk_widget_activate_action(GTK_WIDGET(d->list->gobj()), "list.scroll-to-item", "u",
                                   position);
    }
    // Not tied to a change of position: after filter the same position, or none, can stand for
    // different contents.
    updateDetail();
}

// A returned row is within `filtered`, which lets confirm index it without another check.
std::optional<std::size_t> CSSSourcePicker::selectedRow() const {
    const std::optional<std::size_t> row = rowOf(d->selection->get_selected());
    if (row && *row >= d->filtered.size()) {
        return std::nullopt;
    }
    return row;
}

void CSSSourcePicker::updateDetail() {
    d->detail->set_text(SourcePicker::detailText(d->filtered, selectedRow()));
}

void CSSSourcePicker::confirm() {
    // With no row selected the dialog stays open and `finish` is not used up.
    if (const auto row = selectedRow()) {
        closeWith(d->filtered[*row]);
    }
}

void CSSSourcePicker::cancel() {
    closeWith(std::nullopt);
}

// Takes the record by value, so the copy made from `filtered` in confirm outlives the rows if the
// callback ends the picker. A second call finds `finish` empty and merely hides the window again.
void CSSSourcePicker::closeWith(std::optional<SourceRecord> record) {
    d->window.hide();
    // Taken out first, so that nothing can answer twice; the callback may end this picker,
    // so nothing of it is touched afterwards.
    if (Finish done = std::exchange(finish, nullptr)) {
        done(std::move(record));
    }
}

// The references returned here and by the accessors below point into the picker's own state and
// end with it; the one from filtered() also changes contents with each filter call.
const std::vector<SourceRecord>& CSSSourcePicker::records() const {
    return d->records;
}

const std::vector<SourceRecord>& CSSSourcePicker::filtered() const {
    return d->filtered;
}

Gtk::Window& CSSSourcePicker::window() const {
    return d->window;
}

Gtk::SearchEntry& CSSSourcePicker::searchField() const {
    return *d->search;
}

Gtk::ListView& CSSSourcePicker::list() const {
    return *d->list;
}

Gtk::Label& CSSSourcePicker::detail() const {
    return *d->detail;
}

Gtk::Button& CSSSourcePicker::openButton() const {
    return *d->open;
}

Gtk::Button& CSSSourcePicker::cancelButton() const {
    return *d->cancel;
}

} // namespace quarnet
