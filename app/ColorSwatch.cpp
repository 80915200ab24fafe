/*
 * Paints small square colour swatches as GDK textures and parses rgb()/rgba() text into colours.
 * To build a swatch, the name is first resolved to an optional colour, then a checkerboard, the
 * colour and a border are painted onto a cairo image surface, whose pixels are copied into the
 * texture. An unresolved name still yields a texture, just without the colour layer. The parser is
 * independent of the drawing and returns the same optional colour type that a swatch takes as its
 * foreground. No state is kept between calls.
 */
#include "app/ColorSwatch.hpp"

#include "css/Utf16.hpp"
#include "css/VisualValues.hpp"
#include "platform/GObjectPtr.hpp"

#include <algorithm>
#include <array>
#include <cairo.h>
#include <charconv>
#include <gdk/gdk.h>
#include <pango/pangocairo.h>
#include <vector>

namespace quarnet {

namespace {

// Empty means no colour to paint: either the name is not in the table, or it is currentColor and
// the caller has no foreground.
std::optional<Gdk::RGBA> swatchColor(const std::string& name,
                                     const std::optional<Gdk::RGBA>& foreground) {
    if (name == "currentColor") {
        return foreground;
    }
    const std::u16string wanted = toUtf16(name);
    for (const VisualValues::NamedSwatch& swatch : VisualValues::namedSwatches()) {
        if (swatch.name == wanted) {
            // The table packs a colour as 0xRRGGBB, so 0xff8000 gives 255, 128 and 0, which become
            // 1.0, about 0.502 and 0.0.
            return Gdk::RGBA(static_cast<float>((swatch.rgb >> 16) & 0xff) / 255.0F,
                             static_cast<float>((swatch.rgb >> 8) & 0xff) / 255.0F,
                             static_cast<float>(swatch.rgb & 0xff) / 255.0F, 1.0F);
        }
    }
    return std::nullopt;
}

void drawQuestionMark(cairo_t* context) {
    PangoLayout* layout = pango_cairo_create_layout(context);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
    // An absolute size is in drawing units, so the glyph keeps its proportion to the swatch
    // whatever the font resolution.
    pango_font_description_set_absolute_size(font, 11 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, "?", -1);
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, &ink, &logical);
    cairo_set_source_rgb(context, 0, 0, 0);
    // Half of the leftover space goes on each side; subtracting the logical origin cancels any
    // offset of the text box within the layout.
    cairo_move_to(context, (colorSwatchSize - logical.width) / 2.0 - logical.x,
                  (colorSwatchSize - logical.height) / 2.0 - logical.y);
    pango_cairo_show_layout(context, layout);
    g_object_unref(layout);
}

void drawSwatch(cairo_t* context, const std::string& name, const std::optional<Gdk::RGBA>& color) {
    cairo_set_source_rgb(context, 0.92, 0.92, 0.92);
    cairo_rectangle(context, 0, 0, colorSwatchSize, colorSwatchSize);
    cairo_fill(context);

    // The checkerboard is symmetric top to bottom, so the flipped y axis changes nothing.
    cairo_set_source_rgb(context, 0.7, 0.7, 0.7);
    constexpr std::array<std::array<double, 2>, 5> squares{
        {{0, 0}, {10, 0}, {5, 5}, {0, 10}, {10, 10}}};
    for (const auto& [x, y] : squares) {
        cairo_rectangle(context, x, y, 5, 5);
    }
    cairo_fill(context);

    // Painted over the checkerboard, so a translucent colour lets the squares show through.
    if (color) {
        cairo_set_source_rgba(context, color->get_red(), color->get_green(), color->get_blue(),
                              color->get_alpha());
        cairo_rectangle(context, 0, 0, colorSwatchSize, colorSwatchSize);
        cairo_fill(context);
    } else if (name == "currentColor") {
        drawQuestionMark(context);
    }

    cairo_set_source_rgb(context, 0.45, 0.45, 0.45);
    cairo_set_line_width(context, 1);
    // Insetting by half a unit puts the one-unit stroke exactly on the outermost units instead of
    // straddling the edge, where half would be clipped.
    cairo_rectangle(context, 0.5, 0.5, colorSwatchSize - 1, colorSwatchSize - 1);
    cairo_stroke(context);
}

} // namespace

Glib::RefPtr<Gdk::Texture> colorSwatch(const std::string& name,
                                       const std::optional<Gdk::RGBA>& foreground, int scale) {
    scale = std::max(scale, 1);
    const int pixels = colorSwatchSize * scale;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels, pixels);
    cairo_t* context = cairo_create(surface);
    // Drawing stays in swatch units; at scale 2 each unit covers two by two pixels.
    cairo_scale(context, scale, scale);
    drawSwatch(context, name, swatchColor(name, foreground));
    cairo_destroy(context);
    cairo_surface_flush(surface);

    // Cairo's ARGB32 is premultiplied in native byte order, which is GDK's default format.
    const int stride = cairo_image_surface_get_stride(surface);
    // g_bytes_new copies the pixels, which is why the surface can be destroyed before the texture
    // exists. Row length comes from cairo's stride, not from the width.
    GBytes* bytes =
        g_bytes_new(cairo_image_surface_get_data(surface), static_cast<gsize>(stride) * pixels);
    cairo_surface_destroy(surface);
    GdkTexture* texture = gdk_memory_texture_new(pixels, pixels, GDK_MEMORY_DEFAULT, bytes, stride);
    g_bytes_unref(bytes);
    // The wrapper takes over the reference from gdk_memory_texture_new, so no unref follows.
    return Glib::wrap(texture);
}

// Collects the runs of digits and dots and skips everything between them, so commas, spaces and
// slashes all separate. "rgba(255, 128, 0, 0.5)" gives 255, 128, 0 and 0.5; the first three are
// divided by 255, the fourth is used as alpha unchanged. Prefixes are matched in lower case only.
std::optional<Gdk::RGBA> previewColor(std::string_view text) {
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.starts_with("rgb(") && !text.starts_with("rgba(")) {
        return std::nullopt;
    }
    std::vector<double> numbers;
    const auto isNumberCharacter = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
    std::size_t index = 0;
    while (index < text.size()) {
        if (!isNumberCharacter(text[index])) {
            ++index;
            continue;
        }
        std::size_t end = index;
        while (end < text.size() && isNumberCharacter(text[end])) {
            ++end;
        }
        const std::string_view piece = text.substr(index, end - index);
        double number = 0;
        const auto [stop, error] =
            std::from_chars(piece.data(), piece.data() + piece.size(), number);
        // A run counts only if it parses to its end: "1.2.3" stops at the second dot and is
        // dropped.
        if (error == std::errc() && stop == piece.data() + piece.size()) {
            numbers.push_back(number);
        }
        index = end;
    }
    if (numbers.size() != 3 && numbers.size() != 4) {
        return std::nullopt;
    }
    return Gdk::RGBA(static_cast<float>(numbers[0] / 255), static_cast<float>(numbers[1] / 255),
                     static_cast<float>(numbers[2] / 255),
                     numbers.size() == 4 ? static_cast<float>(numbers[3]) : 1.0F);
}

} // namespace quarnet
