// The page's rules for the selection, as the match table and the matches popup list them,
// and the way back from a virtual copy to the added CSS.

#include "app/App.hpp"
#include "app/widgets/ItemPicker.hpp"
#include "app/widgets/MatchTable.hpp"
#include "localization/CSSLocalization.hpp"

#include <gtkmm/label.h>
#include <optional>

namespace quarnet {

void AppDelegate::selectMatchRow() {
    const std::optional<std::size_t> row = matchTable ? matchTable->selectedRow() : std::nullopt;
    if (row && *row < matched.size()) {
        openContextRule(matched[*row]);
    }
}

void AppDelegate::pickMatch() {
    // Item 0 is the prompt.
    const std::optional<std::size_t> item = matches ? matches->selectedIndex() : std::nullopt;
    if (item && *item >= 1 && *item - 1 < matched.size()) {
        openContextRule(matched[*item - 1]);
    }
}

void AppDelegate::showOverrides() {
    // Pending inspector edits and virtual-copy loads were meant for the copy.
    ++propertyEditRevision;
    renewVirtualRequest();
    inspectorPending.cancel();
    // The copy's edits stay in virtualCache under its key.
    cacheDocument();
    activeSource.reset();
    cssFile.reset();
    ruleContext.reset();
    if (editorTitle) {
        editorTitle->set_text(L("ローカル追加 CSS"));
    }
    replaceCode(overrideCSS, Undo::discardHistory);
    setWindowTitle(L("Quarnet — ローカル追加 CSS"));
}

} // namespace quarnet
