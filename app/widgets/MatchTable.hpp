#pragma once

#include "preview/model/MatchTitles.hpp"

#include <cstddef>
#include <functional>
#include <gtkmm/scrolledwindow.h>
#include <memory>
#include <optional>
#include <sigc++/signal.h>
#include <string>

namespace quarnet {

// The list of the rules that match the selection, one row per rule: where it is written
// (never cut), its selector (cut in the middle), its context and notes; a rule none of
// whose declarations is in force is dimmed. The rows are one Tab stop: the arrow keys move
// between them, Return or a click opens one. It asks its data source for rows on every
// reload, so it never holds stale records.
class MatchTable : public Gtk::ScrolledWindow {
public:
    struct DataSource {
        std::function<std::size_t()> numberOfRows;
        std::function<std::optional<MatchRowText>(std::size_t row)> row;
    };

    // The list is at least this many rows tall in the wide layout (in the compact one the
    // layout gives it the room).
    static constexpr int visibleRows = 5;

    explicit MatchTable(DataSource source);
    ~MatchTable() override;

    void reloadData();
    // Compact layout: each row on two lines, the selector under where it is written.
    void setCompact(bool compact);
    [[nodiscard]] std::optional<std::size_t> selectedRow() const;
    void selectRow(std::optional<std::size_t> row);
    // A row chosen with a click or Return, also the selected one.
    sigc::signal<void()>& signalAction();
    // The name assistive technologies read for the list.
    void setAccessibleName(const std::string& name);
    // The rows, for those that read them as the user does (tests, assistive technologies).
    [[nodiscard]] Gtk::Widget* rowWidget(std::size_t row) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
