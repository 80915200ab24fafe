// Window-level actions: showing and hiding the windows and the styles pane, the editor's
// wide and compact layouts, the status line, and the editor title.

#include "QuarnetConfig.hpp"
#include "app/App.hpp"
#include "app/CSSEditorView.hpp"
#include "app/model/WindowPlacement.hpp"
#include "app/widgets/MatchTable.hpp"
#include "changes/ChangesWindow.hpp"
#include "localization/CSSLocalization.hpp"

#include <algorithm>
#include <cmath>
#include <gdkmm/surface.h>
#include <glibmm/main.h>
#include <gtkmm/applicationwindow.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/paned.h>
#include <sigc++/adaptors/track_obj.h>
#include <utility>

namespace quarnet {

namespace {

constexpr int stylesPaneWidth = 440;
// Space on one side of the styles body; applyStylesProportions takes it off twice, for left and
// right.
constexpr int stylesBodyInset = 10;
constexpr double compactHeaderShare = 0.38;
constexpr const char* editedMark = "• ";

} // namespace

void AppDelegate::showPreview() {
    if (previewWindow) {
        previewWindow->present();
    }
}

void AppDelegate::showEditor() {
    if (buildInspectorRows() && std::exchange(fieldsRefreshPending, false)) {
        refreshFields();
    }
    if (window) {
        window->present();
    }
}

// Minimized rather than unmapped: the desktop's task list or overview brings them back.
void AppDelegate::hideApplication() {
    std::vector<Gtk::Window*> shown{window.get(), previewWindow.get()};
    if (changesWindow) {
        shown.push_back(&changesWindow->window());
    }
    for (Gtk::Window* each : shown) {
        if (each && each->get_visible()) {
            each->minimize();
        }
    }
}

WindowSize AppDelegate::editorContentSize() const {
    if (!window) {
        return {};
    }
    WindowSize size;
    // The default size follows the user's resizing but not maximizing.
    auto surface = window->get_surface();
    if ((window->is_maximized() || window->is_fullscreen()) && surface &&
        surface->get_width() > 0) {
        size = {surface->get_width(), surface->get_height()};
    } else {
        window->get_default_size(size.width, size.height);
        size.width = size.width > 0 ? size.width : window->get_width();
        size.height = size.height > 0 ? size.height : window->get_height();
    }
    // GTK's sizes are the whole window's; the header bar is not content.
    if (Gtk::Widget* titlebar = window->get_titlebar(); titlebar && titlebar->get_visible()) {
        int minimum = 0;
        int header = 0;
        int ignored = 0;
        titlebar->measure(Gtk::Orientation::VERTICAL, -1, minimum, header, ignored, ignored);
        size.height = std::max(0, size.height - header);
    }
    return size;
}

void AppDelegate::windowDidResize() {
    // Does nothing while the width stays on the same side of the compact limit, so the header's
    // share, which follows every width change in the compact layout, needs its own call
    // afterwards.
    updateEditorLayout(ForceLayout::no);
    applyStylesProportions();
}

void AppDelegate::updateEditorLayout(ForceLayout force) {
    if (!editorViews.editorSplit || !editorViews.stylesBody) {
        return;
    }
    const bool compact = !window || isCompactEditorLayout(editorContentSize().width);
    if (force == ForceLayout::no && compact == compactEditor) {
        return;
    }
    compactEditor = compact;

    if (editorViews.matchTable) {
        editorViews.matchTable->setCompact(compact);
        // In the compact layout the list stands beside the tabs and takes the free height.
        editorViews.matchTable->set_vexpand(compact);
    }
    editorViews.editorSplit->set_orientation(compact ? Gtk::Orientation::VERTICAL
                                                     : Gtk::Orientation::HORIZONTAL);
    editorViews.stylesBody->set_orientation(compact ? Gtk::Orientation::HORIZONTAL
                                                    : Gtk::Orientation::VERTICAL);
    if (editorViews.stylesHeader) {
        editorViews.stylesHeader->set_valign(compact ? Gtk::Align::FILL : Gtk::Align::START);
        editorViews.stylesHeader->set_hexpand(!compact);
    }
    applyStylesProportions();
    // Forget a dragged divider: the new arrangement starts from the pane's own size.
    editorViews.editorSplit->set_position(-1);
    editorViews.editorSplit->queue_resize();
}

void AppDelegate::applyStylesProportions() {
    if (!editorViews.stylesHeader || !editorViews.stylesPane) {
        return;
    }
    if (!stylesVisible) {
        editorViews.stylesPane->set_size_request(-1, -1);
        editorViews.stylesHeader->set_size_request(-1, -1);
        return;
    }
    // The split gives its resizable first pane everything but the styles pane's minimum, so
    // the minimum is the pane's size until the user drags the divider.
    if (!compactEditor) {
        editorViews.stylesPane->set_size_request(stylesPaneWidth, -1);
        editorViews.stylesHeader->set_size_request(-1, -1);
        return;
    }
    // In the compact layout the styles pane spans the window under the code.
    const WindowSize content = editorContentSize();
    editorViews.stylesPane->set_size_request(-1, compactStylesPaneHeight(content.height));
    const int bodyWidth = content.width - 2 * stylesBodyInset;
    editorViews.stylesHeader->set_size_request(
        std::max(0, static_cast<int>(std::lround(compactHeaderShare * bodyWidth)) - 4), -1);
}

void AppDelegate::toggleStyles() {
    if (code) {
        code->grabFocus();
    }
    stylesVisible = !stylesVisible;
    if (editorViews.editorSplit && editorViews.stylesPane) {
        if (!stylesVisible) {
            gtk_paned_set_end_child(editorViews.editorSplit->gobj(), nullptr);
        } else {
            editorViews.editorSplit->set_end_child(*editorViews.stylesPane);
        }
    }
    if (stylesVisible) {
        refreshFields();
    }
    if (editorViews.stylesButton) {
        editorViews.stylesButton->set_label(stylesVisible ? L("スタイル ▾") : L("スタイル ▸"));
    }
    updateEditorLayout(ForceLayout::yes);
}

void AppDelegate::setStatus(const std::string& text) {
    if (editorViews.status) {
        editorViews.status->set_text(text);
    }
}

std::string AppDelegate::windowTitle() const {
    return editorWindowTitle;
}

void AppDelegate::setWindowTitle(const std::string& title) {
    // Stored without the mark, so marks never pile up: with "a.css" edited, the window shows "•
    // a.css" and windowTitle still returns "a.css".
    editorWindowTitle = title;
    if (window) {
        window->set_title(documentEdited ? editedMark + title : title);
    }
}

void AppDelegate::setDocumentEdited(bool edited) {
    documentEdited = edited;
    setWindowTitle(editorWindowTitle);
}

bool AppDelegate::isShowingDialog() const {
    return openDialogs > 0;
}

} // namespace quarnet
