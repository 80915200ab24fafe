#pragma once

namespace quarnet {

class CSSEditorView;

// The code editor's own commands in its context menu: toggling a comment (Ctrl+/) and
// choosing the colour at the caret, the keyboard's way to a swatch. They live in the view's
// "editor" action group for as long as this object does.
class EditorActions {
public:
    explicit EditorActions(CSSEditorView& editor);
    ~EditorActions();
    EditorActions(const EditorActions&) = delete;
    EditorActions& operator=(const EditorActions&) = delete;

private:
    CSSEditorView& editor;
};

} // namespace quarnet
