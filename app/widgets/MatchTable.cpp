#include "app/widgets/MatchTable.hpp"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/listbox.h>
#include <gtkmm/listboxrow.h>
#include <vector>

namespace quarnet {

namespace {

constexpr int wideRowHeight = 24;
constexpr int compactRowHeight = 38;
// The row's padding and the list's frame, above the rows' own height.
constexpr int rowPadding = 4;
constexpr int frameHeight = 4;
constexpr int compactMinimumRows = 2;

void setUpCell(Gtk::Label& label, const char* sizeClass, Pango::EllipsizeMode cut) {
    label.set_xalign(0);
    label.add_css_class(sizeClass);
    label.set_ellipsize(cut);
    label.set_single_line_mode(true);
}

void setTextIfChanged(Gtk::Label& label, const std::string& text) {
    if (label.get_text().raw() != text) {
        label.set_text(text);
    }
}

// One rule: where, what, in which context and the notes.
class MatchRow : public Gtk::ListBoxRow {
public:
    MatchRow() {
        setUpCell(location, "quarnet-small", Pango::EllipsizeMode::NONE);
        setUpCell(selector, "quarnet-small", Pango::EllipsizeMode::MIDDLE);
        setUpCell(context, "quarnet-tiny", Pango::EllipsizeMode::END);
        setUpCell(notes, "quarnet-tiny", Pango::EllipsizeMode::END);
        location.add_css_class("quarnet-bold");
        // The selector and context give way to where the rule is; their tooltip has them whole.
        selector.set_hexpand(true);
        selector.set_max_width_chars(1);
        context.set_max_width_chars(24);
        context.add_css_class("dim-label");
        notes.set_max_width_chars(22);
        grid.set_column_spacing(8);
        grid.set_valign(Gtk::Align::CENTER);
        set_child(grid);
        arrange(false);
    }

    void show(const MatchRowText& text, bool compact) {
        setTextIfChanged(location, text.location);
        setTextIfChanged(selector, text.selector);
        setTextIfChanged(context, text.context);
        setTextIfChanged(notes, text.notes);
        context.set_visible(!text.context.empty());
        notes.set_visible(!text.notes.empty());
        if (get_tooltip_text().raw() != text.tooltip) {
            set_tooltip_text(text.tooltip);
        }
        if (text.dimmed) {
            grid.add_css_class("dim-label");
        } else {
            grid.remove_css_class("dim-label");
        }
        if (text.accessibleLabel != accessibleLabel ||
            text.accessibleDescription != accessibleDescription) {
            accessibleLabel = text.accessibleLabel;
            accessibleDescription = text.accessibleDescription;
            gtk_accessible_update_property(
                GTK_ACCESSIBLE(gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, accessibleLabel.c_str(),
                GTK_ACCESSIBLE_PROPERTY_DESCRIPTION, accessibleDescription.c_str(), -1);
        }
        arrange(compact);
    }

    void arrange(bool compact) {
        if (arranged == compact) {
            return;
        }
        arranged = compact;
        for (Gtk::Widget* cell : {&location, &selector, &context, &notes}) {
            if (cell->get_parent()) {
                grid.remove(*cell);
            }
        }
        if (compact) {
            grid.attach(location, 0, 0);
            grid.attach(notes, 1, 0);
            grid.attach(selector, 0, 1);
            grid.attach(context, 1, 1);
            location.set_hexpand(true);
        } else {
            grid.attach(location, 0, 0);
            grid.attach(selector, 1, 0);
            grid.attach(context, 2, 0);
            grid.attach(notes, 3, 0);
            location.set_hexpand(false);
        }
        set_size_request(-1, compact ? compactRowHeight : wideRowHeight);
    }

private:
    // The row owns its cells, so that they survive moving between the two arrangements.
    Gtk::Grid grid;
    Gtk::Label location;
    Gtk::Label selector;
    Gtk::Label context;
    Gtk::Label notes;
    std::optional<bool> arranged;
    std::string accessibleLabel;
    std::string accessibleDescription;
};

bool isTabKey(guint key) {
    return key == GDK_KEY_Tab || key == GDK_KEY_ISO_Left_Tab || key == GDK_KEY_KP_Tab;
}

} // namespace

struct MatchTable::Private {
    DataSource source;
    bool compact = false;
    sigc::signal<void()> action;
    Gtk::ListBox list;
    // Rows are kept and refilled: a report after every edit reloads the list.
    std::vector<MatchRow*> rows;

    // Tab leaves the list from any row, as it would leave a single control.
    bool leave(Gtk::DirectionType direction);
    void resize(std::size_t count);
};

MatchTable::MatchTable(DataSource source) : d(std::make_unique<Private>()) {
    d->source = std::move(source);
    d->list.set_selection_mode(Gtk::SelectionMode::SINGLE);
    d->list.set_activate_on_single_click(true);
    d->list.add_css_class("quarnet-match-table");
    d->list.signal_row_activated().connect([this](Gtk::ListBoxRow* row) {
        if (row) {
            d->list.select_row(*row);
            d->action.emit();
        }
    });
    auto keys = Gtk::EventControllerKey::create();
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [this](guint key, guint, Gdk::ModifierType modifiers) {
            if (!isTabKey(key) ||
                (modifiers & (Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK)) !=
                    Gdk::ModifierType{}) {
                return false;
            }
            const bool backward =
                key == GDK_KEY_ISO_Left_Tab ||
                (modifiers & Gdk::ModifierType::SHIFT_MASK) != Gdk::ModifierType{};
            return d->leave(backward ? Gtk::DirectionType::TAB_BACKWARD
                                     : Gtk::DirectionType::TAB_FORWARD);
        },
        false);
    d->list.add_controller(keys);

    set_child(d->list);
    set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    set_has_frame(true);
    setCompact(false);
}

MatchTable::~MatchTable() = default;

bool MatchTable::Private::leave(Gtk::DirectionType direction) {
    GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(list.gobj()));
    if (!root) {
        return false;
    }
    // With the list closed to focus, the window's focus chain goes on from the list as a
    // whole; the row keeps its place for the next time the focus comes back.
    list.set_can_focus(false);
    const auto gtkDirection = static_cast<GtkDirectionType>(direction);
    if (!gtk_widget_child_focus(GTK_WIDGET(root), gtkDirection)) {
        // Past the window's last control the focus wraps round, as Tab does elsewhere.
        gtk_root_set_focus(root, nullptr);
        gtk_widget_child_focus(GTK_WIDGET(root), gtkDirection);
    }
    list.set_can_focus(true);
    return true;
}

void MatchTable::Private::resize(std::size_t count) {
    while (rows.size() > count) {
        list.remove(*rows.back());
        rows.pop_back();
    }
    while (rows.size() < count) {
        auto* row = Gtk::make_managed<MatchRow>();
        list.append(*row);
        rows.push_back(row);
    }
}

void MatchTable::reloadData() {
    const std::size_t count = d->source.numberOfRows ? d->source.numberOfRows() : 0;
    d->list.unselect_all();
    d->resize(count);
    for (std::size_t index = 0; index < count; ++index) {
        const std::optional<MatchRowText> text =
            d->source.row ? d->source.row(index) : std::nullopt;
        d->rows[index]->show(text.value_or(MatchRowText{}), d->compact);
    }
}

void MatchTable::setCompact(bool compact) {
    d->compact = compact;
    for (MatchRow* row : d->rows) {
        row->arrange(compact);
    }
    // Beside the tabs the list takes the header's free height, which on a low screen holds
    // fewer rows; above them it asks for its rows itself.
    const int rowHeight = (compact ? compactRowHeight : wideRowHeight) + rowPadding;
    set_min_content_height((compact ? compactMinimumRows : visibleRows) * rowHeight + frameHeight);
}

std::optional<std::size_t> MatchTable::selectedRow() const {
    const Gtk::ListBoxRow* row = d->list.get_selected_row();
    if (!row) {
        return std::nullopt;
    }
    const int index = row->get_index();
    if (index < 0 || static_cast<std::size_t>(index) >= d->rows.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(index);
}

void MatchTable::selectRow(std::optional<std::size_t> row) {
    if (row && *row < d->rows.size()) {
        d->list.select_row(*d->rows[*row]);
    } else {
        d->list.unselect_all();
    }
}

sigc::signal<void()>& MatchTable::signalAction() {
    return d->action;
}

void MatchTable::setAccessibleName(const std::string& name) {
    // The list is where the focus lands; the scrolled window around it is what holds it.
    for (GtkWidget* widget : {GTK_WIDGET(gobj()), GTK_WIDGET(d->list.gobj())}) {
        gtk_accessible_update_property(GTK_ACCESSIBLE(widget), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                       name.c_str(), -1);
    }
}

Gtk::Widget* MatchTable::rowWidget(std::size_t row) const {
    return row < d->rows.size() ? d->rows[row] : nullptr;
}

} // namespace quarnet
