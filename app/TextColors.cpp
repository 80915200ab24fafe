// Colours picked for the editor's text: a swatch's colour goes to the colour chooser, and the
// chosen colour comes back into the text in the notation the text used.

#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/ColorChooser.hpp"
#include "app/TrackedRange.hpp"
#include "css/ColorNotation.hpp"
#include "css/Utf16.hpp"
#include "localization/CSSLocalization.hpp"
#include "platform/WeakRef.hpp"

#include <gtkmm/applicationwindow.h>
#include <gtksourceview/gtksource.h>
#include <memory>

namespace quarnet {

void AppDelegate::chooseTextColor(CSSEditorView& editor, const ColorNotation::ColorValue& value) {
    if (&editor != code || !window || isShowingDialog()) {
        return;
    }
    const std::u16string& text = editor.text16();
    if (value.range.location < 0 || value.range.end() > std::ssize(text)) {
        return;
    }
    const std::string original =
        toUtf8(std::u16string_view(text).substr(static_cast<std::size_t>(value.range.location),
                                                static_cast<std::size_t>(value.range.length)));
    // The value is followed through the text while the chooser is open; its answer is
    // written only where the value still stands as it was.
    auto tracked = std::make_shared<TrackedRange>(GTK_TEXT_BUFFER(editor.buffer()),
                                                  editor.iterAt(value.range.location),
                                                  editor.iterAt(value.range.end()));
    chooseColor(*this, *window, ColorChoice{L("色を選択"), value.color},
                [this, view = WeakRef<GtkSourceView>(editor.sourceView()), tracked,
                 original](std::optional<ColorNotation::Color> chosen) {
                    const auto shown = view.lock();
                    if (!chosen || !shown || !code || code->sourceView() != shown.get() ||
                        tracked->text() != original) {
                        return;
                    }
                    tracked->replace(toUtf8(ColorNotation::write(toUtf16(original), *chosen)));
                });
}

} // namespace quarnet
