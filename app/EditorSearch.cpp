// Find and replace in the code editor: the editor window's search bar over the active tab's
// text.

#include "app/App.hpp"
#include "app/widgets/EditorSearchBar.hpp"

namespace quarnet {

void AppDelegate::openSearch(SearchMode mode) {
    if (!editorViews.search) {
        return;
    }
    showEditor();
    editorViews.search->open(mode == SearchMode::replace);
}

void AppDelegate::findAgain(Direction direction) {
    if (!editorViews.search) {
        return;
    }
    // With nothing searched yet, Ctrl+G asks what to search for.
    if (!editorViews.search->get_search_mode()) {
        openSearch(SearchMode::find);
    }
    if (direction == Direction::forward) {
        editorViews.search->findNext();
    } else {
        editorViews.search->findPrevious();
    }
}

} // namespace quarnet
