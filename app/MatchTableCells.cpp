// The match table reads the selection's match records through the controller.

#include "app/App.hpp"
#include "app/widgets/MatchTable.hpp"
#include "preview/model/MatchTitles.hpp"

namespace quarnet {

MatchTable& AppDelegate::makeMatchTable() {
    MatchTable::DataSource source;
    source.numberOfRows = [this] { return matched.size(); };
    source.cell = [this](const std::string& column,
                         std::size_t row) -> std::optional<MatchTable::Cell> {
        if (row >= matched.size()) {
            return std::nullopt;
        }
        const MatchRecord& record = matched[row];
        return MatchTable::Cell{column == "source" ? matchSourceName(record)
                                                   : matchTableText(record, compactEditor),
                                matchTooltip(record)};
    };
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
