/*
 * Works out the folds from the whole text and lays two tags over them in the buffer, leaving the
 * text itself unchanged. An edit calls textChanged, which schedules refresh; refresh replaces the
 * folds and decides whether the buffer is highlighted. The signal handlers use the tags and the
 * kept fold list to step in on copy, cut, deletion and tooltips. Between an edit and the next
 * refresh the tags move with the text, while the list still holds the old offsets.
 */
#include "app/LongTokenFolding.hpp"

#include "app/TextBufferPositions.hpp"
#include "app/model/Utf16Mirror.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"

#include <algorithm>
#include <chrono>
#include <gtksourceview/gtksource.h>
#include <string>

namespace quarnet {

namespace {

// Folds follow typing after this pause, so that a keystroke never waits for them.
constexpr std::chrono::milliseconds editPause{200};

// GtkSourceView gives up highlighting the whole buffer, for good, when one line takes it too
// long; a shown line longer than this (a minified stylesheet) is not highlighted at all
// until the text has no such line any more.
constexpr std::int64_t highlightedLineLength = 10000;

// Adding half a KB before dividing rounds to the nearest: 1535 units give 1 KB, 1536 give 2 KB,
// and 1023 stay 1023 B.
std::string sizeText(std::int64_t units) {
    if (units < 1024) {
        return std::to_string(units) + " B";
    }
    return std::to_string((units + 512) / 1024) + " KB";
}

} // namespace

LongTokenFolding::LongTokenFolding(GtkTextView* view, std::function<const Utf16Mirror&()> text)
    : view(view), text(std::move(text)) {
    // A tag works only in buffers that use its table, so the view must keep its present buffer for
    // as long as this object lives.
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer());
    hidden = gtk_text_tag_new(nullptr);
    g_object_set(hidden, "invisible", TRUE, nullptr);
    // The marker's units stay in the line as a blank, rounded-off patch the width of a few
    // characters.
    marker = gtk_text_tag_new(nullptr);
    GdkRGBA clear{0, 0, 0, 0};
    GdkRGBA patch{0.5, 0.5, 0.5, 0.35};
    g_object_set(marker, "foreground-rgba", &clear, "background-rgba", &patch, nullptr);
    gtk_text_tag_table_add(table, hidden);
    gtk_text_tag_table_add(table, marker);
    // Owned by the table from here on.
    g_object_unref(hidden);
    g_object_unref(marker);

    GtkWidget* widget = GTK_WIDGET(view);
    connections.push_back(connectSignal(widget, "copy-clipboard", [this](GtkTextView* source) {
        // Without hidden text in the selection the signal goes on to GTK's own copy. Otherwise
        // stopping it keeps that copy from replacing the full text just put on the clipboard.
        if (selectionHides()) {
            copySelection(false);
            g_signal_stop_emission_by_name(source, "copy-clipboard");
        }
    }));
    connections.push_back(connectSignal(widget, "cut-clipboard", [this](GtkTextView* source) {
        if (selectionHides()) {
            copySelection(true);
            g_signal_stop_emission_by_name(source, "cut-clipboard");
        }
    }));
    connections.push_back(connectSignal(
        widget, "delete-from-cursor", [this](GtkTextView* source, GtkDeleteType type, int count) {
            if (touchesHiddenText(type, count)) {
                gtk_widget_error_bell(GTK_WIDGET(source));
                g_signal_stop_emission_by_name(source, "delete-from-cursor");
            }
        }));
    connections.push_back(connectSignal(widget, "backspace", [this](GtkTextView* source) {
        // The backspace signal carries no type or count, so it is judged as a deletion of one
        // character backwards.
        if (touchesHiddenText(GTK_DELETE_CHARS, -1)) {
            gtk_widget_error_bell(GTK_WIDGET(source));
            g_signal_stop_emission_by_name(source, "backspace");
        }
    }));
    gtk_widget_set_has_tooltip(widget, TRUE);
    connections.push_back(connectSignal(
        widget, "query-tooltip",
        [this](GtkWidget*, int x, int y, gboolean keyboard, GtkTooltip* tooltip) -> bool {
            return !keyboard && queryTooltip(x, y, tooltip);
        }));
}

LongTokenFolding::~LongTokenFolding() {
    // The handlers go first because they use the tags removed below. The view must still be alive
    // here, as buffer() asks it for the buffer.
    connections.clear();
    GtkTextTagTable* table = gtk_text_buffer_get_tag_table(buffer());
    gtk_text_tag_table_remove(table, hidden);
    gtk_text_tag_table_remove(table, marker);
}

GtkTextBuffer* LongTokenFolding::buffer() const {
    return gtk_text_view_get_buffer(view);
}

void LongTokenFolding::refresh() {
    pending.cancel();
    const Utf16Mirror& mirror = text();
    std::vector<TokenFold> folds = tokenFolds(mirror.text());
    // With no new folds but old ones left, fold still has to run to take the old tags off.
    if (!folds.empty() || !current.empty()) {
        fold(mirror, std::move(folds));
    }
    // Must follow fold, because the length of a shown line is worked out with the folds now in
    // current.
    highlightReadableLinesOnly(mirror);
}

void LongTokenFolding::fold(const Utf16Mirror& mirror, std::vector<TokenFold> folds) {
    GtkTextBuffer* text = buffer();
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(text, &start, &end);
    // Both tags come off the whole text first, since edits may have moved or broken up the tokens
    // they were laid on.
    gtk_text_buffer_remove_tag(text, hidden, &start, &end);
    gtk_text_buffer_remove_tag(text, marker, &start, &end);
    for (const TokenFold& fold : folds) {
        // Fold ranges count UTF-16 units while GTK counts code points: an emoji outside the basic
        // plane is two units but one character. The mirror converts, so it must match the buffer's
        // text.
        const auto apply = [&](GtkTextTag* tag, TextRange range) {
            const GtkTextIter from = iterAtUtf16(text, mirror, range.location);
            const GtkTextIter to = iterAtUtf16(text, mirror, range.end());
            gtk_text_buffer_apply_tag(text, tag, &from, &to);
        };
        apply(marker, fold.marker);
        apply(hidden, fold.hidden);
    }
    current = std::move(folds);
}

void LongTokenFolding::highlightReadableLinesOnly(const Utf16Mirror& mirror) {
    GtkSourceBuffer* source = GTK_SOURCE_BUFFER(buffer());
    GtkSourceLanguage* css = gtk_source_language_manager_get_language(
        gtk_source_language_manager_get_default(), "css");
    const bool readable = longestShownLine(mirror.text(), current) <= highlightedLineLength;
    GtkSourceLanguage* wanted = readable ? css : nullptr;
    // Set only on a change, so that an ordinary refresh does not start highlighting afresh.
    // Without an installed css definition both choices are null and nothing happens.
    if (gtk_source_buffer_get_language(source) != wanted) {
        // A new language starts a fresh highlighting engine, one that has not given up.
        gtk_source_buffer_set_language(source, wanted);
    }
}

void LongTokenFolding::textChanged() {
    pending.schedule(editPause, [this] { refresh(); });
}

// A toggle exactly at the selection's end does not count, because the hidden text would begin
// outside the selection.
bool LongTokenFolding::selectionHides() const {
    GtkTextIter start;
    GtkTextIter end;
    if (current.empty() || !gtk_text_buffer_get_selection_bounds(buffer(), &start, &end)) {
        return false;
    }
    // The hidden tag toggles somewhere in the selection, or covers its start.
    return gtk_text_iter_has_tag(&start, hidden) ||
           (gtk_text_iter_forward_to_tag_toggle(&start, hidden) &&
            gtk_text_iter_compare(&start, &end) < 0);
}

void LongTokenFolding::copySelection(bool cut) {
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_selection_bounds(buffer(), &start, &end);
    // TRUE includes the invisible characters; without it the copy would lack the folded part.
    const GUniquePtr<char> selected(gtk_text_buffer_get_text(buffer(), &start, &end, TRUE));
    gdk_clipboard_set_text(gtk_widget_get_clipboard(GTK_WIDGET(view)), selected.get());
    // In a read-only view a cut still copies but leaves the text in place.
    if (cut && gtk_text_view_get_editable(view)) {
        gtk_text_buffer_begin_user_action(buffer());
        gtk_text_buffer_delete(buffer(), &start, &end);
        gtk_text_buffer_end_user_action(buffer());
    }
}

// Whether deleting from the caret without a selection would take hidden units: GTK counts
// them as characters of their own, so they would go one by one out of sight.
bool LongTokenFolding::touchesHiddenText(GtkDeleteType type, int count) const {
    GtkTextIter start;
    GtkTextIter end;
    if (current.empty() || type != GTK_DELETE_CHARS ||
        gtk_text_buffer_get_selection_bounds(buffer(), &start, &end)) {
        return false;
    }
    GtkTextIter next = start;
    if (count < 0) {
        // At the start of the text the step back fails and nothing is refused. With the caret just
        // behind a hidden part, backspace is refused while a forward delete goes through.
        return gtk_text_iter_backward_char(&next) && gtk_text_iter_has_tag(&next, hidden);
    }
    return gtk_text_iter_has_tag(&next, hidden);
}

bool LongTokenFolding::queryTooltip(int x, int y, GtkTooltip* tooltip) const {
    if (current.empty()) {
        return false;
    }
    int bufferX = 0;
    int bufferY = 0;
    gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_WIDGET, x, y, &bufferX, &bufferY);
    GtkTextIter at;
    if (!gtk_text_view_get_iter_at_location(view, &at, bufferX, bufferY) ||
        !gtk_text_iter_has_tag(&at, marker)) {
        return false;
    }
    const std::int64_t offset = utf16OffsetOf(text(), at);
    const auto fold = std::find_if(current.begin(), current.end(), [&](const TokenFold& entry) {
        return entry.marker.location <= offset && offset < entry.marker.end();
    });
    // After an edit the marker tag may already have moved away from the offsets in current; no
    // tooltip appears until the next refresh.
    if (fold == current.end()) {
        return false;
    }
    const std::string message = L(
        "%@ の data: URL を短く表示しています。テキスト、コピー、保存とページには全体が残ります。",
        sizeText(fold->token.length));
    gtk_tooltip_set_text(tooltip, message.c_str());
    return true;
}

} // namespace quarnet
