#pragma once

#include <gdkmm/rgba.h>
#include <gdkmm/texture.h>
#include <optional>
#include <string>
#include <string_view>

namespace quarnet {

// Side of a swatch in logical pixels.
inline constexpr int colorSwatchSize = 14;

// The quick-colour menu's image of a colour name: a light checkerboard (so "transparent"
// shows as such) covered by the named colour; "currentColor" takes the foreground colour,
// and without one shows a "?". Drawn at `scale` device pixels per logical pixel.
[[nodiscard]] Glib::RefPtr<Gdk::Texture>
colorSwatch(const std::string& name, const std::optional<Gdk::RGBA>& foreground = std::nullopt,
            int scale = 1);

// The colour of a computed value written "rgb(r, g, b)" or "rgba(r, g, b, a)"; none for any
// other form.
[[nodiscard]] std::optional<Gdk::RGBA> previewColor(std::string_view text);

} // namespace quarnet
