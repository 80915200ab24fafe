/*
 * Gives the code editor an indenter that acts on a plain Return or keypad Enter. GtkSourceView
 * asks the trigger function about the key, then hands the indent function an iterator at the new
 * line. That function reads the line just broken and the top of the buffer, lets CSSIndentation
 * work out the whitespace and inserts it. The object keeps no state, so each Return reads the
 * buffer afresh.
 */
#include "app/CSSIndenter.hpp"

#include "css/CSSIndentation.hpp"
#include "css/Utf16.hpp"
#include "platform/GUniquePtr.hpp"

#include <string>

namespace quarnet {

namespace {

// The lines read for the text's indentation unit: its first indented line is near the top.
constexpr int unitLines = 200;

std::u16string bufferText(GtkTextBuffer* buffer, const GtkTextIter& start, const GtkTextIter& end) {
    // TRUE keeps invisible text in; the returned string is the caller's to free, hence the owning
    // pointer.
    const GUniquePtr<char> text(gtk_text_buffer_get_text(buffer, &start, &end, TRUE));
    return toUtf16(text ? text.get() : "");
}

} // namespace

} // namespace quarnet

G_BEGIN_DECLS
#define QUARNET_TYPE_CSS_INDENTER (quarnet_css_indenter_get_type())
G_DECLARE_FINAL_TYPE(QuarnetCSSIndenter, quarnet_css_indenter, QUARNET, CSS_INDENTER, GObject)
G_END_DECLS

struct _QuarnetCSSIndenter {
    GObject parent_instance;
};

static gboolean quarnetIndenterIsTrigger(GtkSourceIndenter*, GtkSourceView*, const GtkTextIter*,
                                         GdkModifierType state, guint keyval) {
    // Only these three modifiers count, so Caps Lock or Num Lock doesn't stop the indentation.
    const bool modified = (state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_ALT_MASK)) != 0;
    return !modified && (keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter);
}

// `iter` stands at the start of the new line; it ends after the indentation written.
static void quarnetIndenterIndent(GtkSourceIndenter*, GtkSourceView* view, GtkTextIter* iter) {
    using namespace quarnet;
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
    GtkTextIter lineEnd = *iter;
    if (!gtk_text_iter_backward_char(&lineEnd)) {
        return;
    }
    // A CR LF break ends where the CR stands.
    if (gtk_text_iter_get_char(&lineEnd) == '\n' && gtk_text_iter_backward_char(&lineEnd) &&
        gtk_text_iter_get_char(&lineEnd) != '\r') {
        // The second step back overshot a plain LF break, so it is undone: in "a {\n" the end goes
        // 3, 2, 3, while in "a {\r\n" it goes 4, 3 and stays on the CR.
        gtk_text_iter_forward_char(&lineEnd);
    }
    GtkTextIter lineStart = lineEnd;
    gtk_text_iter_set_line_offset(&lineStart, 0);
    const std::u16string broken = bufferText(buffer, lineStart, lineEnd);

    GtkTextIter top;
    gtk_text_buffer_get_start_iter(buffer, &top);
    GtkTextIter unitEnd = top;
    // Stops at the buffer's end when the text has fewer lines.
    gtk_text_iter_forward_lines(&unitEnd, unitLines);
    const std::u16string unit = CSSIndentation::unit(bufferText(buffer, top, unitEnd));

    const std::string indentation = toUtf8(CSSIndentation::afterBreak(broken, unit));
    if (!indentation.empty()) {
        // Inserting moves `iter` past the new text and invalidates the other iterators, so all
        // reading comes first.
        gtk_text_buffer_insert(buffer, iter, indentation.data(),
                               static_cast<int>(indentation.size()));
    }
}

static void quarnetIndenterInterfaceInit(GtkSourceIndenterInterface* interface) {
    interface->is_trigger = quarnetIndenterIsTrigger;
    interface->indent = quarnetIndenterIndent;
}

G_DEFINE_FINAL_TYPE_WITH_CODE(QuarnetCSSIndenter, quarnet_css_indenter, G_TYPE_OBJECT,
                              G_IMPLEMENT_INTERFACE(GTK_SOURCE_TYPE_INDENTER,
                                                    quarnetIndenterInterfaceInit))

static void quarnet_css_indenter_class_init(QuarnetCSSIndenterClass*) {}
static void quarnet_css_indenter_init(QuarnetCSSIndenter*) {}

namespace quarnet {

GObjectPtr<GtkSourceIndenter> makeCSSIndenter() {
    return GObjectPtr<GtkSourceIndenter>::adopt(
        GTK_SOURCE_INDENTER(g_object_new(QUARNET_TYPE_CSS_INDENTER, nullptr)));
}

} // namespace quarnet
