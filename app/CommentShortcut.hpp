#pragma once

typedef struct _GtkEventController GtkEventController;

namespace quarnet {

class CSSEditorView;

// Ctrl+/ in the code editor comments the selected lines or the declaration at the caret out,
// or back in (CSSCommentToggle), as one undo step. It runs before GtkTextView's own Ctrl+/
// (select all), which the editor gives up for it.
class CommentShortcut {
public:
    explicit CommentShortcut(CSSEditorView& editor);
    ~CommentShortcut();
    CommentShortcut(const CommentShortcut&) = delete;
    CommentShortcut& operator=(const CommentShortcut&) = delete;

    // What the shortcut does; false when there was nothing to comment.
    bool toggle();

private:
    CSSEditorView& editor;
    // Owned by the view; removed with this object, whose address its action holds.
    GtkEventController* shortcuts;
};

} // namespace quarnet
