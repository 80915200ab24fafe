#pragma once

#include "css/ColorNotation.hpp"

#include <functional>
#include <memory>
#include <optional>

namespace quarnet {

class CSSEditorView;
struct SwatchGutterState;

// A column of colour swatches in the code editor's gutter, display only: each line that
// writes a colour in a declaration value shows it (the colour at the caret when the caret is
// in one on that line, the line's first otherwise). Clicking a swatch, or choosing the
// editor's "色を選択…" with the caret in a colour, hands that colour to the pick handler.
// The colours are read from the editor's rule scan, once per rule and revision of the text,
// and only for the lines on screen.
class ColorSwatchGutter {
public:
    using PickHandler = std::function<void(const ColorNotation::ColorValue&)>;

    explicit ColorSwatchGutter(CSSEditorView& editor);
    ~ColorSwatchGutter();
    ColorSwatchGutter(const ColorSwatchGutter&) = delete;
    ColorSwatchGutter& operator=(const ColorSwatchGutter&) = delete;

    void setPickHandler(PickHandler handler);

    // The colour the swatch of a line (counted from 0) shows, if the line has one.
    [[nodiscard]] std::optional<ColorNotation::ColorValue> colorOnLine(int line) const;
    // As clicking the swatch of the line does; false when it has none.
    bool pickOnLine(int line);
    // The colour the caret is in; false when it is in none.
    bool pickAtCaret();

private:
    std::unique_ptr<SwatchGutterState> d;
};

} // namespace quarnet
