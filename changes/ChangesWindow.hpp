#pragma once

#include "changes/model/ChangeEntry.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <sigc++/trackable.h>
#include <string>
#include <vector>

typedef struct _GtkSourceStyleScheme GtkSourceStyleScheme;

namespace Gtk {
class Button;
class CheckButton;
class Label;
class ListBox;
class Window;
} // namespace Gtk

namespace quarnet {

// The window that lists what the tabs changed: the override CSS and every copy that differs
// from the text it started from, each with its unified diff in a read-only diff view, and
// the commands that take the changes out (copy, save as a patch) or undo them (revert, or
// rebase a copy onto its page's new text). It only shows what it is given and passes the
// commands on; the controller does the work and refills it.
class ChangesWindow : public sigc::trackable {
public:
    struct Actions {
        // The all-tabs switch was toggled.
        std::function<void()> scopeChanged;
        std::function<void(const ChangeEntry&)> copy;
        std::function<void(const ChangeEntry&)> revert;
        std::function<void(const ChangeEntry&)> rebase;
        std::function<void()> copyPatch;
        std::function<void()> savePatch;
        // The window became the active one (the user may have edited elsewhere meanwhile).
        std::function<void()> activated;
    };

    ChangesWindow(Gtk::Window& parent, Actions actions);
    ~ChangesWindow();
    ChangesWindow(const ChangesWindow&) = delete;
    ChangesWindow& operator=(const ChangesWindow&) = delete;

    void present();
    [[nodiscard]] bool isVisible() const;

    // Lists the entries; the stylesheet selected before stays selected while it is listed,
    // else the first entry is.
    void show(std::vector<ChangeEntry> entries);
    // The diff view's colours, the code editor's.
    void setStyleScheme(GtkSourceStyleScheme* scheme);

    // The switch: every tab's changes rather than the active tab's.
    [[nodiscard]] bool allTabs() const;

    [[nodiscard]] const std::vector<ChangeEntry>& entries() const;
    [[nodiscard]] std::optional<std::size_t> selectedEntry() const;
    void selectEntry(std::size_t index);
    // What the diff view shows.
    [[nodiscard]] std::string shownText() const;

    [[nodiscard]] Gtk::Window& window() const;
    [[nodiscard]] Gtk::CheckButton& allTabsSwitch() const;
    [[nodiscard]] Gtk::ListBox& list() const;
    [[nodiscard]] Gtk::Label& note() const;
    [[nodiscard]] Gtk::Button& copyButton() const;
    [[nodiscard]] Gtk::Button& revertButton() const;
    [[nodiscard]] Gtk::Button& rebaseButton() const;
    [[nodiscard]] Gtk::Button& copyPatchButton() const;
    [[nodiscard]] Gtk::Button& savePatchButton() const;

private:
    struct Private;
    std::unique_ptr<Private> d;

    void showSelected();
};

} // namespace quarnet
