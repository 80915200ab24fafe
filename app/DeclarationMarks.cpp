/*
 * Underlines declarations reported as unsupported and explains each one in a tooltip. The
 * underlines exist only as two tags in the editor's buffer: they move with the text as it is
 * edited, and their ranges are read back by walking the tag boundaries. Showing a new list
 * compares it with what the buffer holds and retags the difference. A shared flag records whether
 * the last list left any underlines, so that walks, tooltips and removal can stop early.
 */
#include "app/DeclarationMarks.hpp"

#include "app/CSSEditorView.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/GUniquePtr.hpp"
#include "platform/SignalConnection.hpp"
#include "preview/model/DeclarationCheck.hpp"

#include <gtk/gtk.h>
#include <gtksourceview/gtksource.h>
#include <set>
#include <string_view>
#include <tuple>

namespace quarnet {

namespace {

// One tag per reason: the reason of an underline is read off its tag and its text.
constexpr const char* unknownPropertyTag = "quarnet-unknown-property";
constexpr const char* invalidValueTag = "quarnet-invalid-value";

// Tag names are unique within a buffer's table, so a tag left by an earlier object on the same
// buffer is used again instead of being created twice.
GtkTextTag* tagNamed(GtkTextBuffer* buffer, const char* name) {
    if (GtkTextTag* tag = gtk_text_tag_table_lookup(gtk_text_buffer_get_tag_table(buffer), name)) {
        return tag;
    }
    return gtk_text_buffer_create_tag(buffer, name, "underline", PANGO_UNDERLINE_ERROR, nullptr);
}

// The property of an underlined declaration: its text up to the colon.
std::string propertyOf(const std::string& declaration) {
    // Without a colon, find gives npos and the whole text is taken. "colr : red" is cut to "colr "
    // and then trimmed to "colr".
    std::string_view property = std::string_view(declaration).substr(0, declaration.find(':'));
    while (!property.empty() && (property.back() == ' ' || property.back() == '\t')) {
        property.remove_suffix(1);
    }
    return std::string(property);
}

} // namespace

struct DeclarationMarks::Private {
    explicit Private(CSSEditorView& editor)
        : editor(editor), unknownProperty(tagNamed(buffer(), unknownPropertyTag)),
          invalidValue(tagNamed(buffer(), invalidValueTag)) {}

    // Has to stay ahead of the tags: members are initialised in order of declaration, and the tags
    // are looked up through buffer(), which reads this reference.
    CSSEditorView& editor;
    // The buffer's tag table owns the tags.
    GtkTextTag* unknownProperty;
    GtkTextTag* invalidValue;
    // False means there is nothing to look for. True does not promise an underline, as the user
    // may have deleted the underlined text since.
    bool shown = false;
    SignalConnection tooltip;

    [[nodiscard]] GtkTextBuffer* buffer() const { return GTK_TEXT_BUFFER(editor.buffer()); }

    void removeAll() {
        // Clears the flag and tests its old value in one step, so a repeated call does not go
        // through the buffer again.
        if (!std::exchange(shown, false)) {
            return;
        }
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer(), &start, &end);
        gtk_text_buffer_remove_tag(buffer(), unknownProperty, &start, &end);
        gtk_text_buffer_remove_tag(buffer(), invalidValue, &start, &end);
    }

    // The underline around an iterator: its tag and range, if the iterator is inside one.
    struct Underline {
        GtkTextTag* tag;
        GtkTextIter start;
        GtkTextIter end;
    };

    // A tag covers the character after the iterator, so an underline from 10 to 20 is found at 10
    // through 19 but not at 20. The unknown-property tag is tried first.
    [[nodiscard]] std::optional<Underline> underlineAt(const GtkTextIter& iter) const {
        for (GtkTextTag* tag : {unknownProperty, invalidValue}) {
            if (!gtk_text_iter_has_tag(&iter, tag)) {
                continue;
            }
            Underline found{tag, iter, iter};
            // At the very start of the tag the backward search would run on to an earlier
            // boundary, so the iterator stays where it is.
            if (!gtk_text_iter_starts_tag(&found.start, tag)) {
                gtk_text_iter_backward_to_tag_toggle(&found.start, tag);
            }
            gtk_text_iter_forward_to_tag_toggle(&found.end, tag);
            return found;
        }
        return std::nullopt;
    }

    // Calls visit for every underline, in text order.
    template <typename Visit> void forEachUnderline(Visit&& visit) const {
        if (!shown) {
            return;
        }
        GtkTextIter iter;
        gtk_text_buffer_get_start_iter(buffer(), &iter);
        while (!gtk_text_iter_is_end(&iter)) {
            if (const auto underline = underlineAt(iter)) {
                visit(*underline);
                // The end lies past the current place, so the walk moves forward with each
                // underline.
                iter = underline->end;
                continue;
            }
            // On to the next place where an underline starts.
            GtkTextIter next = iter;
            GtkTextIter nextOther = iter;
            const bool more = gtk_text_iter_forward_to_tag_toggle(&next, unknownProperty);
            const bool moreOther = gtk_text_iter_forward_to_tag_toggle(&nextOther, invalidValue);
            // Neither tag has a boundary ahead, so no underline is left.
            if (!more && !moreOther) {
                break;
            }
            // Takes the nearer boundary, ignoring a tag that has none left. With an unknown
            // property at 50 and an invalid value at 30, the walk goes to 30 first and keeps text
            // order.
            iter = !more ? nextOther
                         : (!moreOther || gtk_text_iter_compare(&next, &nextOther) < 0 ? next
                                                                                       : nextOther);
        }
    }

    // Built from the text as it is now, so the property named follows edits made inside the
    // underline.
    [[nodiscard]] std::string reasonOf(const Underline& underline) const {
        const GUniquePtr<char> text(
            gtk_text_buffer_get_slice(buffer(), &underline.start, &underline.end, TRUE));
        const std::string property = propertyOf(text ? text.get() : "");
        return underline.tag == invalidValue
                   ? L("WebKit はこの値を %@ に使えません（未対応または無効な値）", property)
                   : L("WebKit が対応していないプロパティです: %@", property);
    }

    // The tooltip of the underline under the pointer, or at the caret when the keyboard asks.
    bool queryTooltip(GtkWidget* widget, int x, int y, bool keyboard, GtkTooltip* tooltip) const {
        if (!shown) {
            return false;
        }
        GtkTextView* view = GTK_TEXT_VIEW(widget);
        GtkTextIter iter;
        if (keyboard) {
            gtk_text_buffer_get_iter_at_mark(buffer(), &iter, gtk_text_buffer_get_insert(buffer()));
        } else {
            int bufferX = 0;
            int bufferY = 0;
            // The pointer comes in widget coordinates, which do not account for scrolling; the
            // lookup below needs buffer coordinates.
            gtk_text_view_window_to_buffer_coords(view, GTK_TEXT_WINDOW_WIDGET, x, y, &bufferX,
                                                  &bufferY);
            // Fails when the pointer is not over text, such as in the space behind a line's end.
            if (!gtk_text_view_get_iter_at_location(view, &iter, bufferX, bufferY)) {
                return false;
            }
        }
        const auto underline = underlineAt(iter);
        if (!underline) {
            return false;
        }
        gtk_tooltip_set_text(tooltip, reasonOf(*underline).c_str());
        return true;
    }
};

DeclarationMarks::DeclarationMarks(CSSEditorView& editor) : d(std::make_unique<Private>(editor)) {
    GtkWidget* view = GTK_WIDGET(editor.sourceView());
    // GTK emits query-tooltip only for widgets that have this set.
    gtk_widget_set_has_tooltip(view, TRUE);
    d->tooltip = connectSignal(
        view, "query-tooltip",
        [this](GtkWidget* widget, int x, int y, gboolean keyboard, GtkTooltip* tooltip) {
            return gboolean(d->queryTooltip(widget, x, y, keyboard, tooltip));
        });
}

DeclarationMarks::~DeclarationMarks() {
    // The tooltip handler captures this object, so it goes before anything else is taken down.
    d->tooltip = {};
    d->removeAll();
}

void DeclarationMarks::show(const std::vector<UnsupportedDeclaration>& declarations) {
    // Only what changed is retagged: every retagged line is laid out again, and on a large
    // text most underlines stay where they were (they have moved with the text).
    using Underline = std::tuple<std::int64_t, std::int64_t, bool>; // start, end, known property
    std::set<Underline> wanted;
    // Declarations past maximumMarks get no underline. Being a set, wanted also folds repeated
    // entries into one.
    for (std::size_t index = 0; index < std::min(declarations.size(), maximumMarks); ++index) {
        const UnsupportedDeclaration& declaration = declarations[index];
        wanted.emplace(declaration.span.location, declaration.span.end(),
                       declaration.knownProperty);
    }
    std::set<Underline> present;
    // Gathered in full before any tag changes, so the walk does not run over boundaries that are
    // being moved. When nothing was shown before, it ends at once and present stays empty.
    d->forEachUnderline([&](const Private::Underline& underline) {
        present.emplace(d->editor.positionOf(underline.start), d->editor.positionOf(underline.end),
                        underline.tag == d->invalidValue);
    });
    const auto tagOf = [this](bool knownProperty) {
        return knownProperty ? d->invalidValue : d->unknownProperty;
    };
    // The reason is part of the key. If 10 to 24 turns from an unknown property into an invalid
    // value, the old tag is removed here and the other one is applied below.
    for (const auto& [start, end, knownProperty] : present) {
        if (!wanted.count({start, end, knownProperty})) {
            GtkTextIter from = d->editor.iterAt(start);
            GtkTextIter to = d->editor.iterAt(end);
            gtk_text_buffer_remove_tag(d->buffer(), tagOf(knownProperty), &from, &to);
        }
    }
    // Applying comes after removing because old and new ranges can overlap. If 10 to 24 shrinks to
    // 10 to 20, removing the old range second would wipe out the new underline.
    for (const auto& [start, end, knownProperty] : wanted) {
        if (!present.count({start, end, knownProperty})) {
            GtkTextIter from = d->editor.iterAt(start);
            GtkTextIter to = d->editor.iterAt(end);
            gtk_text_buffer_apply_tag(d->buffer(), tagOf(knownProperty), &from, &to);
        }
    }
    // Updated last, since the walk above depends on the previous value.
    d->shown = !wanted.empty();
}

void DeclarationMarks::clear() {
    d->removeAll();
}

// Ranges are read from the buffer, so they include shifts from edits made since the last show.
std::vector<DeclarationMarks::Mark> DeclarationMarks::marks() const {
    std::vector<Mark> found;
    d->forEachUnderline([&](const Private::Underline& underline) {
        const std::int64_t location = d->editor.positionOf(underline.start);
        found.push_back(
            {{location, d->editor.positionOf(underline.end) - location}, d->reasonOf(underline)});
    });
    return found;
}

// Gives the same text as the tooltip, and none at the position just behind an underline.
std::optional<std::string> DeclarationMarks::reasonAt(std::int64_t position) const {
    if (!d->shown) {
        return std::nullopt;
    }
    const auto underline = d->underlineAt(d->editor.iterAt(position));
    if (!underline) {
        return std::nullopt;
    }
    return d->reasonOf(*underline);
}

} // namespace quarnet
