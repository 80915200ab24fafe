#pragma once

typedef struct _GMenuModel GMenuModel;

namespace quarnet {

// The editor window's own commands, acted on in the window that shows the code editor.
inline constexpr const char* formatCSSAction = "win.format-css";
inline constexpr const char* formatCSSAccelerator = "<Shift><Control>i";

// What the code editor's context menu offers besides the text commands; one for every
// editor of the process.
[[nodiscard]] GMenuModel* editorContextMenu();

} // namespace quarnet
