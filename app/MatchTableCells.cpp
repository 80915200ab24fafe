// The match table reads the selection's match records through the controller.

#include "app/App.hpp"
#include "app/widgets/MatchTable.hpp"
#include "preview/model/MatchTitles.hpp"

namespace quarnet {

MatchTable& AppDelegate::makeMatchTable() {
    MatchTable::DataSource source;
    // Both callbacks read matched at the moment they are called, so the table must be reloaded
    // after matched changes.
    source.numberOfRows = [this] { return matched.size(); };
    source.row = [this](std::size_t row) -> std::optional<MatchRowText> {
        // The row may be out of date: with three matches, row 3 gives none.
        if (row >= matched.size()) {
            return std::nullopt;
        }
        return matchRowText(matched[row]);
    };
    // Managed, so the container it is put into owns it.
    auto& table = *Gtk::make_managed<MatchTable>(std::move(source));
    table.signalAction().connect(sigc::mem_fun(*this, &AppDelegate::selectMatchRow));
    return table;
}

void AppDelegate::reloadMatchTable() {
    if (!editorViews.matchTable) {
        return;
    }
    editorViews.matchTable->setCompact(compactEditor);
    editorViews.matchTable->reloadData();
}

} // namespace quarnet
