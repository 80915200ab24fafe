#pragma once

#include "preview/model/PageRecords.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <sigc++/trackable.h>
#include <string>
#include <vector>

namespace Gtk {
class Button;
class Label;
class ListView;
class SearchEntry;
class Window;
} // namespace Gtk

namespace quarnet {

// The searchable dialog in which the user chooses the page stylesheet to open as a virtual
// copy: a search field, one row per stylesheet with a two-line caption, the chosen record's
// full name, "キャンセル" and "開く". It is modal on the editor window and works on the
// records it was given when it opened; records that arrive later do not change it.
//
// Closing hides the dialog and then calls `finish`; the caller may destroy the picker from
// inside `finish` only by deferring it (the call may come from one of the picker's own
// signal handlers).
class CSSSourcePicker : public sigc::trackable {
public:
    using Finish = std::function<void(std::optional<SourceRecord>)>;

    CSSSourcePicker(std::vector<SourceRecord> records, Gtk::Window& parent);
    ~CSSSourcePicker();
    CSSSourcePicker(const CSSSourcePicker&) = delete;
    CSSSourcePicker& operator=(const CSSSourcePicker&) = delete;

    // Called at most once, when the dialog closes: with the chosen record, or none on cancel.
    // It is taken out of the picker before it runs.
    Finish finish;

    // Shows the dialog (or brings it to the front) with the search field focused.
    void present();

    // Applies the search field's query, keeping the selected stylesheet selected by its key
    // while it is still listed.
    void filter();
    // Closes with the selected record; does nothing while no row is selected.
    void confirm();
    // Closes with none.
    void cancel();
    // Moves the selection by `delta` rows within the list and scrolls to it.
    void moveSelection(int delta);

    [[nodiscard]] const std::vector<SourceRecord>& records() const;
    // The records that pass the search, in `records()` order: the rows of the list.
    [[nodiscard]] const std::vector<SourceRecord>& filtered() const;
    [[nodiscard]] std::optional<std::size_t> selectedRow() const;
    void selectRow(std::optional<std::size_t> row);

    [[nodiscard]] Gtk::Window& window() const;
    [[nodiscard]] Gtk::SearchEntry& searchField() const;
    [[nodiscard]] Gtk::ListView& list() const;
    [[nodiscard]] Gtk::Label& detail() const;
    [[nodiscard]] Gtk::Button& openButton() const;
    [[nodiscard]] Gtk::Button& cancelButton() const;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void closeWith(std::optional<SourceRecord> record);
    void updateDetail();
    void connectKeys();
};

} // namespace quarnet
