#include "app/DeclarationMarks.hpp"

#include "app/CSSEditorView.hpp"
#include "platform/SignalConnection.hpp"

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <optional>
#include <utility>

namespace quarnet {

namespace {

constexpr const char* tagName = "quarnet-unsupported";

} // namespace

struct DeclarationMarks::Private {
    explicit Private(CSSEditorView& editor) : editor(editor) {}

    CSSEditorView& editor;
    GtkTextTag* tag = nullptr; // the buffer's tag table owns it
    // Each mark between two text marks, which move with the text.
    struct Placed {
        GtkTextMark* start;
        GtkTextMark* end;
        std::string reason;
    };
    std::vector<Placed> placed;
    SignalConnection tooltip;

    [[nodiscard]] GtkTextBuffer* buffer() const { return GTK_TEXT_BUFFER(editor.buffer()); }

    [[nodiscard]] TextRange rangeOf(const Placed& mark) const {
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_iter_at_mark(buffer(), &start, mark.start);
        gtk_text_buffer_get_iter_at_mark(buffer(), &end, mark.end);
        const std::int64_t location = editor.positionOf(start);
        return {location, editor.positionOf(end) - location};
    }

    void removeAll() {
        if (placed.empty()) {
            return;
        }
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer(), &start, &end);
        gtk_text_buffer_remove_tag(buffer(), tag, &start, &end);
        for (const Placed& mark : placed) {
            gtk_text_buffer_delete_mark(buffer(), mark.start);
            gtk_text_buffer_delete_mark(buffer(), mark.end);
        }
        placed.clear();
    }

    // The tooltip of the mark under the pointer, or at the caret when the keyboard asks.
    bool queryTooltip(GtkWidget* widget, int x, int y, bool keyboard, GtkTooltip* tooltip) {
        if (placed.empty()) {
            return false;
        }
        GtkTextView* view = GTK_TEXT_VIEW(widget);
        GtkTextIter iter;
        if (keyboard) {
            gtk_text_buffer_get_iter_at_mark(buffer(), &iter, gtk_text_buffer_get_insert(buffer()));
        } else {
            int bufferX = 0;
            int bufferY = 0;
            gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_WIDGET, x, y, &bufferX,
                                                  &bufferY);
            if (!gtk_text_view_get_iter_at_location(view, &iter, bufferX, bufferY)) {
                return false;
            }
        }
        if (!gtk_text_iter_has_tag(&iter, tag)) {
            return false;
        }
        const auto reason = reasonAt(editor.positionOf(iter));
        if (!reason) {
            return false;
        }
        gtk_tooltip_set_text(tooltip, reason->c_str());
        return true;
    }

    [[nodiscard]] std::optional<std::string> reasonAt(std::int64_t position) const {
        for (const Placed& mark : placed) {
            const TextRange range = rangeOf(mark);
            if (position >= range.location && position < range.end()) {
                return mark.reason;
            }
        }
        return std::nullopt;
    }
};

DeclarationMarks::DeclarationMarks(CSSEditorView& editor) : d(std::make_unique<Private>(editor)) {
    GtkTextTagTable* tags = gtk_text_buffer_get_tag_table(d->buffer());
    d->tag = gtk_text_tag_table_lookup(tags, tagName);
    if (!d->tag) {
        d->tag = gtk_text_buffer_create_tag(d->buffer(), tagName, "underline",
                                            PANGO_UNDERLINE_ERROR, nullptr);
    }
    GtkWidget* view = GTK_WIDGET(editor.sourceView());
    gtk_widget_set_has_tooltip(view, TRUE);
    d->tooltip = connectSignal(
        view, "query-tooltip",
        [this](GtkWidget* widget, int x, int y, gboolean keyboard, GtkTooltip* tooltip) {
            return gboolean(d->queryTooltip(widget, x, y, keyboard, tooltip));
        });
}

DeclarationMarks::~DeclarationMarks() {
    d->tooltip = {};
    d->removeAll();
}

void DeclarationMarks::show(const std::vector<Mark>& marks) {
    d->removeAll();
    for (const Mark& mark : marks) {
        GtkTextIter start = d->editor.iterAt(mark.range.location);
        GtkTextIter end = d->editor.iterAt(mark.range.end());
        gtk_text_buffer_apply_tag(d->buffer(), d->tag, &start, &end);
        // Text typed at either edge stays outside the mark.
        d->placed.push_back({gtk_text_buffer_create_mark(d->buffer(), nullptr, &start, FALSE),
                             gtk_text_buffer_create_mark(d->buffer(), nullptr, &end, TRUE),
                             mark.reason});
    }
}

void DeclarationMarks::clear() {
    d->removeAll();
}

std::vector<DeclarationMarks::Mark> DeclarationMarks::marks() const {
    std::vector<Mark> shown;
    for (const auto& mark : d->placed) {
        shown.push_back({d->rangeOf(mark), mark.reason});
    }
    return shown;
}

std::optional<std::string> DeclarationMarks::reasonAt(std::int64_t position) const {
    return d->reasonAt(position);
}

} // namespace quarnet
