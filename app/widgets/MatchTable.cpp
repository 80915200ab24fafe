#include "app/widgets/MatchTable.hpp"

#include <array>
#include <gtk/gtk.h>
#include <gtkmm/columnview.h>
#include <gtkmm/columnviewcolumn.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>
#include <gtkmm/listitem.h>
#include <gtkmm/signallistitemfactory.h>
#include <gtkmm/singleselection.h>
#include <gtkmm/stringlist.h>

namespace quarnet {

namespace {

constexpr int wideRowHeight = 24;
constexpr int compactRowHeight = 38;
constexpr int sourceColumnWidth = 170;
// A double click reports its first click; the activation that follows it is not a second
// choice.
constexpr gint64 doubleClickWindowMicroseconds = 500'000;

struct Column {
    const char* identifier;
    const char* title;
};
// Column titles read the same in every language.
constexpr std::array<Column, 2> columns{{{"source", "CSS file"}, {"rule", "Selector / Context"}}};

} // namespace

struct MatchTable::Private {
    DataSource source;
    bool compact = false;
    sigc::signal<void()> action;
    // One placeholder item per row: cells ask the data source by position when bound, so a
    // reload is a splice of the whole list and no record is ever copied into the model.
    Glib::RefPtr<Gtk::StringList> rows;
    Glib::RefPtr<Gtk::SingleSelection> selection;
    Gtk::ColumnView* view = nullptr;
    Glib::RefPtr<Gtk::ColumnViewColumn> sourceColumn;
    std::optional<guint> lastClickedRow;
    gint64 lastClickTime = 0;

    Glib::RefPtr<Gtk::SignalListItemFactory> makeFactory(const std::string& column);
    void bind(Gtk::Label& label, const std::string& column, guint row) const;
    void clicked(guint row);
    void activated(guint row);
};

MatchTable::MatchTable(DataSource source) : d(std::make_unique<Private>()) {
    d->source = std::move(source);
    d->rows = Gtk::StringList::create({});
    d->selection = Gtk::SingleSelection::create(d->rows);
    d->selection->set_autoselect(false);
    d->selection->set_can_unselect(true);

    d->view = Gtk::make_managed<Gtk::ColumnView>(d->selection);
    d->view->add_css_class("quarnet-match-table");
    d->view->set_reorderable(false);
    for (const Column& column : columns) {
        auto viewColumn =
            Gtk::ColumnViewColumn::create(column.title, d->makeFactory(column.identifier));
        viewColumn->set_resizable(true);
        if (std::string(column.identifier) == "source") {
            viewColumn->set_fixed_width(sourceColumnWidth);
            d->sourceColumn = viewColumn;
        } else {
            // Width changes go to the last column, which takes whatever room is left.
            viewColumn->set_expand(true);
        }
        d->view->append_column(viewColumn);
    }
    d->view->signal_activate().connect([this](guint row) { d->activated(row); });

    set_child(*d->view);
    set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    set_has_frame(true);
    set_min_content_height(90);
}

MatchTable::~MatchTable() = default;

Glib::RefPtr<Gtk::SignalListItemFactory>
MatchTable::Private::makeFactory(const std::string& column) {
    auto factory = Gtk::SignalListItemFactory::create();
    factory->signal_setup().connect([this](const Glib::RefPtr<Gtk::ListItem>& item) {
        auto& label = *Gtk::make_managed<Gtk::Label>();
        label.set_xalign(0);
        label.set_hexpand(true);
        label.set_ellipsize(Pango::EllipsizeMode::END);
        label.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
        label.add_css_class("quarnet-small");
        // The row reacts to the release after this gesture has seen it, so the click
        // selects its row itself; then the row's own selection changes nothing.
        auto click = Gtk::GestureClick::create();
        click->set_button(GDK_BUTTON_PRIMARY);
        GtkListItem* listItem = item->gobj();
        click->signal_released().connect([this, listItem](int presses, double, double) {
            if (presses == 1) {
                clicked(gtk_list_item_get_position(listItem));
            }
        });
        label.add_controller(click);
        item->set_child(label);
    });
    factory->signal_bind().connect([this, column](const Glib::RefPtr<Gtk::ListItem>& item) {
        if (auto* label = dynamic_cast<Gtk::Label*>(item->get_child())) {
            bind(*label, column, item->get_position());
        }
    });
    return factory;
}

void MatchTable::Private::bind(Gtk::Label& label, const std::string& column, guint row) const {
    const std::optional<Cell> cell =
        source.cell ? source.cell(column, static_cast<std::size_t>(row)) : std::nullopt;
    label.set_text(cell ? cell->text : std::string());
    label.set_tooltip_text(cell ? cell->tooltip : std::string());
    label.set_wrap(compact);
    // Pango counts the limit per paragraph: the compact text is the selector, a line feed
    // and the title, so one line each keeps the cell at two lines.
    label.set_lines(1);
    label.set_size_request(-1, compact ? compactRowHeight : wideRowHeight);
}

void MatchTable::Private::clicked(guint row) {
    if (row == GTK_INVALID_LIST_POSITION || row >= rows->get_n_items()) {
        return;
    }
    lastClickedRow = row;
    lastClickTime = g_get_monotonic_time();
    selection->set_selected(row);
    action.emit();
}

void MatchTable::Private::activated(guint row) {
    // Return on a row, or the second click of a double click whose first one already acted.
    if (lastClickedRow == row &&
        g_get_monotonic_time() - lastClickTime < doubleClickWindowMicroseconds) {
        return;
    }
    if (row >= rows->get_n_items()) {
        return;
    }
    selection->set_selected(row);
    action.emit();
}

void MatchTable::reloadData() {
    const std::size_t count = d->source.numberOfRows ? d->source.numberOfRows() : 0;
    // Rows of the old count are gone before anything else can bind them again.
    d->rows->splice(0, d->rows->get_n_items(), std::vector<Glib::ustring>(count));
    d->selection->set_selected(GTK_INVALID_LIST_POSITION);
    d->lastClickedRow.reset();
}

void MatchTable::setCompact(bool compact) {
    if (d->compact == compact) {
        return;
    }
    d->compact = compact;
    d->sourceColumn->set_visible(!compact);
    // GTK still counts a hidden column's fixed width in the header's minimum width.
    d->sourceColumn->set_fixed_width(compact ? -1 : sourceColumnWidth);
    // Every row is bound again in its new shape; the selection stays.
    const std::optional<std::size_t> selected = selectedRow();
    const guint count = d->rows->get_n_items();
    d->rows->splice(0, count, std::vector<Glib::ustring>(count));
    selectRow(selected);
}

std::optional<std::size_t> MatchTable::selectedRow() const {
    const guint row = d->selection->get_selected();
    if (row == GTK_INVALID_LIST_POSITION || row >= d->rows->get_n_items()) {
        return std::nullopt;
    }
    return row;
}

void MatchTable::selectRow(std::optional<std::size_t> row) {
    d->selection->set_selected(row && *row < d->rows->get_n_items() ? static_cast<guint>(*row)
                                                                    : GTK_INVALID_LIST_POSITION);
}

sigc::signal<void()>& MatchTable::signalAction() {
    return d->action;
}

} // namespace quarnet
