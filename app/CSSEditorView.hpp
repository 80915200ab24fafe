#pragma once

#include "app/App.hpp"
#include "css/TextRange.hpp"
#include "platform/GObjectPtr.hpp"

#include <cstdint>
#include <memory>
#include <sigc++/signal.h>
#include <string>
#include <string_view>

typedef struct _GtkSourceView GtkSourceView;
typedef struct _GtkSourceBuffer GtkSourceBuffer;
typedef struct _GtkIMContext GtkIMContext;

namespace Gtk {
class TextView;
}

namespace quarnet {

// The code editor of one tab: a GtkSourceView with CSS highlighting whose positions are
// UTF-16 code units, like every text position in Quarnet. Its buffer carries the tab's
// own undo history.
class CSSEditorView {
public:
    CSSEditorView();
    ~CSSEditorView();
    CSSEditorView(const CSSEditorView&) = delete;
    CSSEditorView& operator=(const CSSEditorView&) = delete;

    [[nodiscard]] Gtk::TextView& widget() const;
    [[nodiscard]] GtkSourceView* sourceView() const;
    [[nodiscard]] GtkSourceBuffer* buffer() const;

    // Whole text as UTF-8.
    [[nodiscard]] std::string text() const;
    [[nodiscard]] std::int64_t length() const; // in UTF-16 units

    // Replaces the text as a new document: irreversible, history cleared.
    void setText(std::string_view text);
    // Replaces the whole text as one undoable step restoring the complete previous text.
    void replaceAllUndoable(std::string_view text);
    void clearUndoHistory();
    [[nodiscard]] bool canUndo() const;
    [[nodiscard]] bool canRedo() const;
    void undo();
    void redo();

    // Selection in UTF-16 units.
    [[nodiscard]] TextRange selection() const;
    void select(TextRange range);

    // Scrolling.
    void scrollRangeToVisible(TextRange range);
    [[nodiscard]] ScrollPoint viewportOrigin() const;
    void scrollTo(ScrollPoint origin);

    [[nodiscard]] bool hasFocus() const;
    void grabFocus();
    [[nodiscard]] bool isComposing() const;
    // The view's input method: what a key press commits arrives through it.
    [[nodiscard]] GtkIMContext* inputMethod() const;

    // A user edit finished (typing, paste, delete, undo or redo); program changes made
    // through setText / replaceAllUndoable report too, and the controller ignores them
    // while it is updating.
    sigc::signal<void()>& signalTextChanged();
    // The insert or selection mark moved.
    sigc::signal<void()>& signalSelectionChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quarnet
