/*
 * Draws a small square of colour beside each editor line on which a declaration's colour starts,
 * and hands that colour to a handler when it is picked. A GtkSourceView gutter renderer receives
 * the drawing and click callbacks and reaches the shared state through a plain pointer, which is
 * null before the constructor sets it and again once the destructor runs. Drawing, clicking and
 * picking by line go through one lookup, so the colour handed over is the one the swatch shows.
 * That lookup first brings a cache up to the editor's current revision, then reads the colours of
 * just the rules that reach the line.
 */
#include "app/ColorSwatchGutter.hpp"

#include "app/CSSEditorView.hpp"
#include "css/CSSRuleTable.hpp"

#include <algorithm>
#include <gtksourceview/gtksource.h>
#include <sigc++/connection.h>
#include <utility>
#include <vector>

namespace quarnet {

namespace {

// Side of a swatch and width of the column, in logical pixels.
constexpr float swatchSide = 12;
constexpr int columnWidth = 18;

} // namespace

// Lives in the named namespace because the header forward-declares it for its unique_ptr, and the
// C-style renderer below points to it as well.
struct SwatchGutterState {
    explicit SwatchGutterState(CSSEditorView& editor) : editor(editor) {}

    // Must outlive the gutter column, whose destructor still asks it for the source view.
    CSSEditorView& editor;
    ColorSwatchGutter::PickHandler handler;
    GObjectPtr<GtkSourceGutterRenderer> renderer;
    sigc::connection caretMoves;

    // The colours of each rule of one revision of the text, read when a line of the rule is
    // first drawn. The editor keeps its rules up to date edit by edit; the table stays valid
    // until the next edit.
    std::optional<std::uint64_t> revision;
    // Null until the first followRevision, which colorOnLine runs before it touches the table.
    const CSSRuleTable* rules = nullptr;
    // Parallel to the rule table by index. An empty optional means the rule has not been read yet;
    // an empty vector means it was read and has no colours, so it is not read again.
    std::vector<std::optional<std::vector<ColorNotation::ColorValue>>> colors;

    // An unset revision differs from every number, so the first call fills the cache too. After an
    // edit all cached colours go, because their ranges belong to the old text.
    void followRevision() {
        if (revision == editor.revision()) {
            return;
        }
        revision = editor.revision();
        rules = &editor.ruleTable();
        colors.assign(rules->size(), std::nullopt);
    }

    // Needs followRevision first and an index below the table's size. The reference holds until
    // the next change of revision, when the cache is assigned anew.
    const std::vector<ColorNotation::ColorValue>& colorsOfRule(std::size_t index) {
        std::optional<std::vector<ColorNotation::ColorValue>>& cached = colors[index];
        if (!cached) {
            cached = ColorNotation::inBody(editor.text16(), rules->body(index));
        }
        return *cached;
    }

    // The line's text, without its line break, in UTF-16 positions.
    [[nodiscard]] TextRange lineRange(int line) const {
        GtkTextIter start;
        gtk_text_buffer_get_iter_at_line(GTK_TEXT_BUFFER(editor.buffer()), &start, line);
        GtkTextIter end = start;
        // On an iterator already at a line's end, the forward call would run on to the end of the
        // next line, so an empty line has to skip it to get a range of length 0.
        if (!gtk_text_iter_ends_line(&end)) {
            gtk_text_iter_forward_to_line_end(&end);
        }
        const std::int64_t location = editor.positionOf(start);
        return {location, editor.positionOf(end) - location};
    }

    // The colour at the caret when the caret is in one on the line, else the line's first.
    std::optional<ColorNotation::ColorValue> colorOnLine(int line) {
        // The line may come straight from a caller of the public methods, so negative numbers and
        // numbers past the last line are answered with no colour.
        if (line < 0 || line >= gtk_text_buffer_get_line_count(GTK_TEXT_BUFFER(editor.buffer()))) {
            return std::nullopt;
        }
        followRevision();
        const TextRange range = lineRange(line);
        // The start of the selection stands for the caret here, also when a range is selected.
        const std::int64_t caret = editor.selection().location;
        const bool caretOnLine = caret >= range.location && caret <= range.end();
        std::optional<ColorNotation::ColorValue> first;
        // The first rule whose body ends after the line's start.
        for (std::size_t index = rules->firstBodyEndingFrom(range.location + 1);
             index < rules->size() && rules->body(index).location < range.end(); ++index) {
            for (const ColorNotation::ColorValue& color : colorsOfRule(index)) {
                // A colour belongs to the line it starts on. With a line from 40 to 60, one at 58
                // to 66 counts here and is skipped on the next line, so a colour written over two
                // lines gets one swatch.
                if (color.range.location < range.location || color.range.location >= range.end()) {
                    continue;
                }
                // Both ends count: for "#fff" at 10 to 14 the caret matches from 10 through 14,
                // just behind the last digit included.
                if (caretOnLine && caret >= color.range.location && caret <= color.range.end()) {
                    return color;
                }
                if (!first) {
                    first = color;
                    // Without the caret on the line nothing later can win over the first colour.
                    // With it, the search goes on, since a later colour may hold the caret.
                    if (!caretOnLine) {
                        return first;
                    }
                }
            }
        }
        return first;
    }

    std::optional<ColorNotation::ColorValue> colorAtCaret() {
        const TextRange selection = editor.selection();
        GtkTextIter caret = editor.iterAt(selection.location);
        const auto color = colorOnLine(gtk_text_iter_get_line(&caret));
        // colorOnLine falls back to the line's first colour, which need not be at the caret, so
        // the range is checked again. The whole selection must fit: in a colour at 10 to 17, a
        // selection from 12 to 15 passes and one from 12 to 20 gives none.
        if (!color || selection.location < color->range.location ||
            selection.end() > color->range.end()) {
            return std::nullopt;
        }
        return color;
    }

    // True means the handler was called; a missing handler gives false just as a missing colour
    // does.
    bool pick(const std::optional<ColorNotation::ColorValue>& color) {
        if (!color || !handler) {
            return false;
        }
        handler(*color);
        return true;
    }
};

} // namespace quarnet

// ---- The gutter renderer ---------------------------------------------------------------

G_BEGIN_DECLS
#define QUARNET_TYPE_SWATCH_RENDERER (quarnet_swatch_renderer_get_type())
G_DECLARE_FINAL_TYPE(QuarnetSwatchRenderer, quarnet_swatch_renderer, QUARNET, SWATCH_RENDERER,
                     GtkSourceGutterRenderer)
G_END_DECLS

struct _QuarnetSwatchRenderer {
    // Has to stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent type.
    GtkSourceGutterRenderer parent_instance;
    // Cleared by the owner before it goes; the gutter may hold the renderer longer.
    quarnet::SwatchGutterState* owner;
};

G_DEFINE_FINAL_TYPE(QuarnetSwatchRenderer, quarnet_swatch_renderer, GTK_SOURCE_TYPE_GUTTER_RENDERER)

namespace {

void appendRectangle(GtkSnapshot* snapshot, float x, float y, float width, float height,
                     const GdkRGBA& color) {
    const graphene_rect_t box = GRAPHENE_RECT_INIT(x, y, width, height);
    gtk_snapshot_append_color(snapshot, &color, &box);
}

void swatchSnapshotLine(GtkSourceGutterRenderer* renderer, GtkSnapshot* snapshot,
                        GtkSourceGutterLines* lines, guint line) {
    quarnet::SwatchGutterState* owner = QUARNET_SWATCH_RENDERER(renderer)->owner;
    const auto value = owner ? owner->colorOnLine(static_cast<int>(line)) : std::nullopt;
    if (!value) {
        return;
    }
    int lineY = 0;
    int lineHeight = 0;
    // Only the height is used, as align_cell below supplies the position. In this mode a wrapped
    // line reports its first row.
    gtk_source_gutter_lines_get_line_yrange(
        lines, line, GTK_SOURCE_GUTTER_RENDERER_ALIGNMENT_MODE_FIRST, &lineY, &lineHeight);
    // Leaves a pixel above and below where the row allows it: a 20 pixel row gives 12, a 10 pixel
    // row 8, and a 3 pixel row the minimum of 4.
    const float side =
        std::clamp<float>(static_cast<float>(lineHeight) - 2, 4, quarnet::swatchSide);
    float x = 0;
    float y = 0;
    gtk_source_gutter_renderer_align_cell(renderer, line, side, side, &x, &y);

    // A checkerboard under colours that are not opaque, so that they read as such.
    const quarnet::ColorNotation::Color& color = value->color;
    if (color.alpha < 1) {
        const float half = side / 2;
        appendRectangle(snapshot, x, y, side, side, GdkRGBA{0.93F, 0.93F, 0.93F, 1});
        const GdkRGBA dark{0.7F, 0.7F, 0.7F, 1};
        // Two opposite quarters over the light square make the board; with a side of 12 they are 6
        // by 6 at the top left and bottom right.
        appendRectangle(snapshot, x, y, half, half, dark);
        appendRectangle(snapshot, x + half, y + half, half, half, dark);
    }
    appendRectangle(snapshot, x, y, side, side,
                    GdkRGBA{static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha)});
    // Drawn last so that it lies over the fill, and keeps a swatch visible whose colour matches
    // the gutter's background.
    GskRoundedRect outline;
    const graphene_rect_t box = GRAPHENE_RECT_INIT(x, y, side, side);
    gsk_rounded_rect_init_from_rect(&outline, &box, 2);
    const float widths[4] = {1, 1, 1, 1};
    const GdkRGBA edge{0.45F, 0.45F, 0.45F, 1};
    const GdkRGBA edges[4] = {edge, edge, edge, edge};
    gtk_snapshot_append_border(snapshot, &outline, widths, edges);
}

gboolean swatchQueryActivatable(GtkSourceGutterRenderer* renderer, GtkTextIter* iter,
                                GdkRectangle*) {
    quarnet::SwatchGutterState* owner = QUARNET_SWATCH_RENDERER(renderer)->owner;
    // Lines without a swatch do not react to the pointer.
    return owner && owner->colorOnLine(gtk_text_iter_get_line(iter)).has_value();
}

void swatchActivate(GtkSourceGutterRenderer* renderer, GtkTextIter* iter, GdkRectangle*,
                    guint button, GdkModifierType, gint presses) {
    quarnet::SwatchGutterState* owner = QUARNET_SWATCH_RENDERER(renderer)->owner;
    // The second press of a double click arrives with presses at 2 and is ignored, so a double
    // click picks once.
    if (owner && button == GDK_BUTTON_PRIMARY && presses == 1) {
        owner->pick(owner->colorOnLine(gtk_text_iter_get_line(iter)));
    }
}

} // namespace

static void quarnet_swatch_renderer_class_init(QuarnetSwatchRendererClass* klass) {
    GtkSourceGutterRendererClass* renderer = GTK_SOURCE_GUTTER_RENDERER_CLASS(klass);
    renderer->snapshot_line = swatchSnapshotLine;
    renderer->query_activatable = swatchQueryActivatable;
    renderer->activate = swatchActivate;
}

static void quarnet_swatch_renderer_init(QuarnetSwatchRenderer* self) {
    self->owner = nullptr;
}

namespace quarnet {

ColorSwatchGutter::ColorSwatchGutter(CSSEditorView& editor)
    : d(std::make_unique<SwatchGutterState>(editor)) {
    d->renderer = GObjectPtr<GtkSourceGutterRenderer>::ref(
        GTK_SOURCE_GUTTER_RENDERER(g_object_new(QUARNET_TYPE_SWATCH_RENDERER, nullptr)));
    // Set before the renderer enters the gutter, so its first drawing already finds the state. The
    // address stays the same because the state is on the heap.
    QUARNET_SWATCH_RENDERER(d->renderer.get())->owner = d.get();
    gtk_widget_set_size_request(GTK_WIDGET(d->renderer.get()), columnWidth, -1);
    gtk_source_gutter_renderer_set_alignment_mode(d->renderer.get(),
                                                  GTK_SOURCE_GUTTER_RENDERER_ALIGNMENT_MODE_FIRST);
    GtkSourceGutter* gutter = gtk_source_view_get_gutter(editor.sourceView(), GTK_TEXT_WINDOW_LEFT);
    // The gutter orders its renderers by position, so one past the marks puts the column right
    // after them.
    gtk_source_gutter_insert(gutter, d->renderer.get(), GTK_SOURCE_VIEW_GUTTER_POSITION_MARKS + 1);
    // The swatch of the caret's line may change with the caret.
    d->caretMoves = editor.signalSelectionChanged().connect(
        [this] { gtk_widget_queue_draw(GTK_WIDGET(d->renderer.get())); });
}

// The caret handler captures this object and goes first. The renderer then loses its owner before
// the state is freed, so a late callback finds null and does nothing.
ColorSwatchGutter::~ColorSwatchGutter() {
    d->caretMoves.disconnect();
    QUARNET_SWATCH_RENDERER(d->renderer.get())->owner = nullptr;
    GtkSourceGutter* gutter =
        gtk_source_view_get_gutter(d->editor.sourceView(), GTK_TEXT_WINDOW_LEFT);
    gtk_source_gutter_remove(gutter, d->renderer.get());
}

void ColorSwatchGutter::setPickHandler(PickHandler handler) {
    d->handler = std::move(handler);
}

std::optional<ColorNotation::ColorValue> ColorSwatchGutter::colorOnLine(int line) const {
    return d->colorOnLine(line);
}

bool ColorSwatchGutter::pickOnLine(int line) {
    return d->pick(d->colorOnLine(line));
}

bool ColorSwatchGutter::pickAtCaret() {
    return d->pick(d->colorAtCaret());
}

} // namespace quarnet
