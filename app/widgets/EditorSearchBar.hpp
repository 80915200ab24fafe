#pragma once

// The code editor's search bar (Ctrl+F): GtkSourceView's search over the active tab's buffer,
// with the number of matches, the position of the selected one, and replacing. It follows
// whichever editor is attached, so each tab's text is searched while it is shown.

#include "platform/GObjectPtr.hpp"
#include "platform/SignalConnection.hpp"
#include "platform/WeakRef.hpp"

#include <gtkmm/searchbar.h>
#include <sigc++/signal.h>
#include <string>

typedef struct _GtkSourceView GtkSourceView;
typedef struct _GtkSourceSearchContext GtkSourceSearchContext;
typedef struct _GtkSourceSearchSettings GtkSourceSearchSettings;
typedef struct _GtkTextBuffer GtkTextBuffer;

namespace Gtk {
class Button;
class Entry;
class Label;
class SearchEntry;
class ToggleButton;
} // namespace Gtk

namespace quarnet {

class EditorSearchBar : public Gtk::SearchBar {
public:
    EditorSearchBar();
    ~EditorSearchBar() override;

    // The editor the bar searches in; its text is searched afresh.
    void attach(GtkSourceView* view);
    // Shows the bar with the focus in the search field (or the replacement field), starting
    // from the selected text when it is one line.
    void open(bool withReplace);
    void close();
    void findNext();
    void findPrevious();
    void replaceCurrent();
    void replaceAll();

    [[nodiscard]] Gtk::SearchEntry& searchField() const { return *search; }
    [[nodiscard]] Gtk::Entry& replacementField() const { return *replacement; }
    // "n 件中 m 件目", "n 件" or "一致なし"; empty while nothing is searched.
    [[nodiscard]] std::string countText() const;
    // Matches in the text; -1 while they are being counted.
    [[nodiscard]] int matchCount() const;
    // A match was selected in the editor, which may not have the focus meanwhile.
    [[nodiscard]] sigc::signal<void()>& signalMatchSelected() { return matchSelected; }

private:
    enum class Direction { forward, backward };
    void find(Direction direction);
    void showCount();
    void selectMatch(const GtkTextIter& start, const GtkTextIter& end);
    // While the bar is shown over the code, the text starts below it.
    void applyTopMargin();

    GObjectPtr<GtkSourceSearchSettings> settings;
    // The attached editor's buffer and its search; the view is the tab's and may go first.
    GObjectPtr<GtkSourceSearchContext> context;
    GObjectPtr<GtkTextBuffer> buffer;
    GtkSourceView* view = nullptr;
    // The view, for giving back its top margin when it is no longer searched.
    WeakRef<GtkSourceView> marginedView;
    int baseTopMargin = 0;
    Gtk::SearchEntry* search = nullptr;
    Gtk::Entry* replacement = nullptr;
    Gtk::ToggleButton* replaceToggle = nullptr;
    Gtk::Widget* replaceRow = nullptr;
    Gtk::Widget* rows = nullptr;
    Gtk::Label* count = nullptr;
    sigc::signal<void()> matchSelected;
    SignalConnection countChanged;
    SignalConnection cursorMoved;
};

} // namespace quarnet
