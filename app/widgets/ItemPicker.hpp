#pragma once

#include <cstddef>
#include <gtkmm/menubutton.h>
#include <optional>
#include <sigc++/signal.h>
#include <string>
#include <vector>

namespace quarnet {

// A pop-up button listing text items that acts on every choice, re-choosing the shown
// item included (GtkDropDown stays silent then). The button shows the selected item's
// title; the list is built lazily and scales to thousands of items.
class ItemPicker : public Gtk::MenuButton {
public:
    ItemPicker();
    ~ItemPicker() override;

    void removeAll();
    void addItem(const std::string& title);
    void setItems(std::vector<std::string> titles);
    // Replaces `removed` items from `position` on with `added`; the selection stays where it
    // is while it stays among the items.
    void spliceItems(std::size_t position, std::size_t removed, std::vector<std::string> added);
    [[nodiscard]] std::size_t size() const;
    [[nodiscard]] const std::string& itemTitle(std::size_t index) const;

    [[nodiscard]] std::optional<std::size_t> selectedIndex() const;
    // Selects without emitting signalChosen (program change).
    void selectIndex(std::optional<std::size_t> index);

    // Emitted after the user chose an item (the selection already moved to it).
    sigc::signal<void(std::size_t)>& signalChosen();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
