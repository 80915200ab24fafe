#pragma once

namespace quarnet {

class CSSEditorView;

// The commands of the code editor view itself, for its context menu (editorContextMenu):
// toggling a comment (Ctrl+/) and choosing the colour at the caret, the keyboard's way to a
// swatch.
inline constexpr const char* toggleCommentAction = "editor.toggle-comment";
inline constexpr const char* toggleCommentAccelerator = "<Control>slash";
inline constexpr const char* chooseColorAction = "editor.choose-color";

// Puts those commands in the view's "editor" action group for as long as this object lives.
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
