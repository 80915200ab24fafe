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
    const std::optional<std::size_t> row =
        editorViews.matchTable ? editorViews.matchTable->selectedRow() : std::nullopt;
    if (row && *row < matched.size()) {
        openContextRule(matched[*row]);
    }
}

void AppDelegate::pickMatch() {
    // Item 0 is the prompt.
    const std::optional<std::size_t> item =
        editorViews.matches ? editorViews.matches->selectedIndex() : std::nullopt;
    if (item && *item >= 1 && *item - 1 < matched.size()) {
        openContextRule(matched[*item - 1]);
    }
}

void AppDelegate::showOverrides() {
    // Pending inspector edits and virtual-copy loads were meant for the copy.
    forgetElementWork();
    // The copy's edits stay in the tab's virtual cache under its key.
    cacheDocument();
    tabState().context.reset();
    leaveCopyForOverrides();
    replaceCode(tabState().overrideCSS, Undo::discardHistory);
}

void AppDelegate::leaveCopyForOverrides() {
    tabState().activeSource.reset();
    bindCSSFile(std::nullopt);
    if (editorViews.editorTitle) {
        editorViews.editorTitle->set_text(L("ローカル追加 CSS"));
    }
    setWindowTitle(L("Quarnet — ローカル追加 CSS"));
}

} // namespace quarnet
