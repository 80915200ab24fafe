/*
 * Drives find and replace in a GtkSourceView from a search bar with two rows. The search settings
 * live as long as the bar, while the search context belongs to the attached buffer and is rebuilt
 * by `attach`. Typing updates the settings and starts a search; matches become the buffer's
 * selection, which is also where the next search, the replacement and the count take their
 * position from. Opening and closing go through the search-mode property, whose handler updates
 * the highlighting, the view's top margin and the focus. Without an attached view, searching and
 * replacing do nothing.
 */
#include "app/widgets/EditorSearchBar.hpp"

#include "app/widgets/ViewHelpers.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/togglebutton.h>
#include <gtksourceview/gtksource.h>
#include <string_view>

namespace quarnet {

namespace {

// Above and below the rows inside the bar, as Adwaita draws a search bar.
constexpr int barPadding = 14;

// The button shows only an icon, so the name serves both as tooltip and as accessible name. The
// button is managed: the container it is put into owns it.
Gtk::Button& iconButton(const char* icon, const std::string& name) {
    auto& button = *Gtk::make_managed<Gtk::Button>();
    button.set_icon_name(icon);
    button.set_tooltip_text(name);
    setAccessibleName(button, name);
    return button;
}

} // namespace

EditorSearchBar::EditorSearchBar()
    : settings(GObjectPtr<GtkSourceSearchSettings>::adopt(gtk_source_search_settings_new())) {
    gtk_source_search_settings_set_wrap_around(settings.get(), TRUE);

    search = Gtk::make_managed<Gtk::SearchEntry>();
    search->set_hexpand(true);
    // GtkSearchEntry is no GtkEntry: its placeholder is a property of its own.
    g_object_set(search->gobj(), "placeholder-text", L("検索").c_str(), nullptr);
    setAccessibleName(*search, L("検索"));
    // At once rather than after GtkSearchEntry's pause: the context counts on its own time.
    search->signal_changed().connect([this] {
        const std::string text = search->get_text();
        // Typed as shown: "\n" and the like stay literal.
        gtk_source_search_settings_set_search_text(settings.get(),
                                                   text.empty() ? nullptr : text.c_str());
        // Updates the count even when the text was cleared, since no search follows then to do it.
        showCount();
        if (!text.empty()) {
            find(Direction::forward);
        }
    });
    search->signal_activate().connect([this] { findNext(); });
    search->signal_next_match().connect([this] { findNext(); });
    search->signal_previous_match().connect([this] { findPrevious(); });
    // The entry emits this on Escape.
    search->signal_stop_search().connect([this] { close(); });

    count = Gtk::make_managed<Gtk::Label>();
    count->add_css_class("dim-label");
    count->add_css_class("numeric");
    // Reserves room so that the entry does not change width with every short count.
    count->set_width_chars(10);

    auto& previous = iconButton("go-up-symbolic", L("前を検索"));
    previous.signal_clicked().connect([this] { findPrevious(); });
    auto& next = iconButton("go-down-symbolic", L("次を検索"));
    next.signal_clicked().connect([this] { findNext(); });
    replaceToggle = Gtk::make_managed<Gtk::ToggleButton>();
    replaceToggle->set_icon_name("edit-find-replace-symbolic");
    replaceToggle->set_tooltip_text(L("置換"));
    setAccessibleName(*replaceToggle, L("置換"));

    auto& searchRow = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    searchRow.append(*search);
    searchRow.append(*count);
    searchRow.append(previous);
    searchRow.append(next);
    searchRow.append(*replaceToggle);

    replacement = Gtk::make_managed<Gtk::Entry>();
    replacement->set_hexpand(true);
    replacement->set_placeholder_text(L("置換後の文字列"));
    setAccessibleName(*replacement, L("置換後の文字列"));
    replacement->signal_activate().connect([this] { replaceCurrent(); });
    auto& replaceOne = *Gtk::make_managed<Gtk::Button>(L("置換"));
    replaceOne.signal_clicked().connect([this] { replaceCurrent(); });
    auto& replaceEvery = *Gtk::make_managed<Gtk::Button>(L("すべて置換"));
    replaceEvery.signal_clicked().connect([this] { replaceAll(); });
    auto& row = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 6);
    row.append(*replacement);
    row.append(replaceOne);
    row.append(replaceEvery);
    row.set_visible(false);
    replaceRow = &row;
    // The replace row changes the height of the bar's contents, so the view's margin has to be
    // worked out again after the row is shown or hidden.
    replaceToggle->signal_toggled().connect([this] {
        replaceRow->set_visible(replaceToggle->get_active());
        applyTopMargin();
    });

    auto& box = *Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 6);
    box.append(searchRow);
    box.append(row);
    box.set_hexpand(true);
    set_child(box);
    // `applyTopMargin` measures this box, so it has to be set before the search mode changes or a
    // view is attached.
    rows = &box;
    set_show_close_button(true);
    // The entry sits inside boxes rather than being the bar's direct child, so the bar has to be
    // told about it.
    connect_entry(*search);
    // Listening to the property covers `close`, the bar's own close button and Escape alike.
    property_search_mode_enabled().signal_changed().connect([this] {
        // A closed bar highlights nothing; reopening searches the same text again.
        if (context) {
            gtk_source_search_context_set_highlight(context.get(), get_search_mode());
        }
        applyTopMargin();
        if (!get_search_mode() && view) {
            gtk_widget_grab_focus(GTK_WIDGET(view));
        }
    });
}

// Detaching disconnects the handlers that capture `this` and gives a view that still exists its
// own top margin back.
EditorSearchBar::~EditorSearchBar() {
    attach(nullptr);
}

void EditorSearchBar::attach(GtkSourceView* attached) {
    GtkTextBuffer* attachedBuffer =
        attached ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(attached)) : nullptr;
    // The buffer is compared as well, because a view can be given another one while staying the
    // same view; the context would then still search the old buffer.
    if (attached == view && attachedBuffer == buffer.get() && (context || !attached)) {
        return;
    }
    countChanged.disconnect();
    cursorMoved.disconnect();
    context.reset();
    buffer.reset();
    // Restored before the new margin is read below. If the same view comes back with another
    // buffer, its margin of, say, 8 plus 60 for the open bar would otherwise be taken as the base
    // of 68, and the bar would be added twice. The weak reference covers a previous view that is
    // already gone.
    if (const auto previous = marginedView.lock()) {
        gtk_text_view_set_top_margin(GTK_TEXT_VIEW(previous.get()), baseTopMargin);
    }
    marginedView.reset();
    view = attached;
    if (!view) {
        return;
    }
    marginedView = WeakRef<GtkSourceView>(view);
    baseTopMargin = gtk_text_view_get_top_margin(GTK_TEXT_VIEW(view));
    applyTopMargin();
    // The view is the tab's: it is attached again, or replaced, before its tab goes.
    buffer = GObjectPtr<GtkTextBuffer>::ref(attachedBuffer);
    context = GObjectPtr<GtkSourceSearchContext>::adopt(
        gtk_source_search_context_new(GTK_SOURCE_BUFFER(buffer.get()), settings.get()));
    // A tab attached while the bar is closed must not light up matches of the last search.
    gtk_source_search_context_set_highlight(context.get(), get_search_mode());
    // GtkSourceView scans the buffer in the background, so the total may arrive well after the
    // search text was set.
    countChanged = connectSignal(context.get(), "notify::occurrences-count",
                                 [this](GtkSourceSearchContext*, GParamSpec*) { showCount(); });
    // The count also names which match is selected, and that changes as the cursor moves.
    cursorMoved = connectSignal(buffer.get(), "notify::cursor-position",
                                [this](GtkTextBuffer*, GParamSpec*) { showCount(); });
    showCount();
}

void EditorSearchBar::open(bool withReplace) {
    if (buffer) {
        GtkTextIter start;
        GtkTextIter end;
        // A selection within one line becomes the search text, and setting it runs the changed
        // handler. With no selection, or one that spans lines, the previous search text stays.
        if (gtk_text_buffer_get_selection_bounds(buffer.get(), &start, &end)) {
            GUniquePtr<char> selected(gtk_text_iter_get_text(&start, &end));
            if (std::string_view(selected.get()).find('\n') == std::string_view::npos) {
                search->set_text(selected.get());
            }
        }
    }
    set_search_mode(true);
    // Only switches the replace row on: opening without it leaves a row that is already showing in
    // place.
    if (withReplace) {
        replaceToggle->set_active(true);
        replacement->grab_focus();
    } else {
        search->grab_focus();
        // Selects the whole text, so that typing replaces it.
        search->select_region(0, -1);
    }
}

void EditorSearchBar::close() {
    set_search_mode(false);
}

void EditorSearchBar::findNext() {
    find(Direction::forward);
}

void EditorSearchBar::findPrevious() {
    find(Direction::backward);
}

// Starts from the selection, or from the cursor when nothing is selected, as both bounds are then
// equal. With a match at 10 to 13 selected, forward searches from 13 and backward from 10.
void EditorSearchBar::find(Direction direction) {
    if (!context || search->get_text().empty()) {
        return;
    }
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(buffer.get(), &start, &end);
    GtkTextIter matchStart;
    GtkTextIter matchEnd;
    gboolean wrapped = FALSE;
    // Searching again from the selected match goes on past it, forward from its end.
    const bool found = direction == Direction::forward
                           ? gtk_source_search_context_forward(context.get(), &end, &matchStart,
                                                               &matchEnd, &wrapped)
                           : gtk_source_search_context_backward(context.get(), &start, &matchStart,
                                                                &matchEnd, &wrapped);
    if (found) {
        selectMatch(matchStart, matchEnd);
    }
    showCount();
}

// The cursor goes to the start of the match and the selection's other end to its end. Scrolling
// uses the cursor's mark rather than an iterator, which also works while GTK has yet to compute
// line heights.
void EditorSearchBar::selectMatch(const GtkTextIter& start, const GtkTextIter& end) {
    gtk_text_buffer_select_range(buffer.get(), &start, &end);
    gtk_text_view_scroll_to_mark(GTK_TEXT_VIEW(view), gtk_text_buffer_get_insert(buffer.get()), 0.2,
                                 FALSE, 0, 0);
    matchSelected.emit();
}

// Sets the margin from the stored base each time instead of adding to the current one, so repeated
// calls do not build up. With a base of 8 and rows 34 high, an open bar gives 8 + 34 + 14 = 56 and
// a closed one 8.
void EditorSearchBar::applyTopMargin() {
    // The bar slides in, so its own height is not yet what it will be; its rows' height and
    // the bar's padding are.
    int minimum = 0;
    int natural = 0;
    int ignored = 0;
    rows->measure(Gtk::Orientation::VERTICAL, -1, minimum, natural, ignored, ignored);
    natural += barPadding;
    if (const auto shown = marginedView.lock()) {
        gtk_text_view_set_top_margin(GTK_TEXT_VIEW(shown.get()),
                                     baseTopMargin + (get_search_mode() ? natural : 0));
    }
}

void EditorSearchBar::replaceCurrent() {
    if (!context || search->get_text().empty()) {
        return;
    }
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(buffer.get(), &start, &end);
    const std::string text = replacement->get_text();
    // Only a selected match is replaced; otherwise the next one is selected first.
    if (gtk_source_search_context_get_occurrence_position(context.get(), &start, &end) > 0) {
        gtk_source_search_context_replace(context.get(), &start, &end, text.c_str(), -1, nullptr);
    }
    // Reads the selection afresh, since the replacement has changed the buffer.
    find(Direction::forward);
}

void EditorSearchBar::replaceAll() {
    if (!context || search->get_text().empty()) {
        return;
    }
    const std::string text = replacement->get_text();
    gtk_source_search_context_replace_all(context.get(), text.c_str(), -1, nullptr);
    showCount();
}

// Negative while the buffer has not been fully scanned, so callers have to tell that apart from 0,
// which means no match or no attached view.
int EditorSearchBar::matchCount() const {
    return context ? gtk_source_search_context_get_occurrences_count(context.get()) : 0;
}

std::string EditorSearchBar::countText() const {
    if (!context || search->get_text().empty()) {
        return {};
    }
    const int total = matchCount();
    // Shows nothing during the scan rather than claiming that there is no match; the
    // occurrences-count handler fills in the label later.
    if (total < 0) {
        return {};
    }
    if (total == 0) {
        return L("一致なし");
    }
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(buffer.get(), &start, &end);
    const int position =
        gtk_source_search_context_get_occurrence_position(context.get(), &start, &end);
    // The total comes first in the text: the third of 12 matches passes "12", then "3". If the
    // selection is no match, or its position is not known yet, only the total is shown.
    return position > 0 ? L("%@ 件中 %@ 件目", std::to_string(total), std::to_string(position))
                        : L("%@ 件", std::to_string(total));
}

void EditorSearchBar::showCount() {
    count->set_text(countText());
}

} // namespace quarnet
