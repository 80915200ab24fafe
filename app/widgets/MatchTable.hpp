#pragma once

#include <cstddef>
#include <functional>
#include <gtkmm/scrolledwindow.h>
#include <optional>
#include <sigc++/signal.h>
#include <string>

namespace quarnet {

// The two-column match list of the styles pane ("CSS file", "Selector / Context").
// It asks its data source for rows on every reload, so it never holds stale records.
class MatchTable : public Gtk::ScrolledWindow {
public:
    struct Cell {
        std::string text;
        std::string tooltip;
    };
    struct DataSource {
        std::function<std::size_t()> numberOfRows;
        // column "source" or "rule"
        std::function<std::optional<Cell>(const std::string& column, std::size_t row)> cell;
    };

    explicit MatchTable(DataSource source);
    ~MatchTable() override;

    void reloadData();
    // Compact layout: hides the "source" column, two-line rows.
    void setCompact(bool compact);
    [[nodiscard]] std::optional<std::size_t> selectedRow() const;
    void selectRow(std::optional<std::size_t> row);
    // A click on a row, also on the selected one.
    sigc::signal<void()>& signalAction();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
