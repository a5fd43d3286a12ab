#include "ui/tabletarget.h"

#include "records/table/table.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/workspace.h"

#include <QTableView>

#include <algorithm>

namespace aethrian::ui {

std::vector<TableTarget> tableTargets(WindowParts* window) {
    std::vector<TableTarget> targets;
    for (TablePage* page : {window->npcEditor(), window->itemEditor(), window->skillEditor()})
        targets.push_back({page, page->model(), page->view(), page->log(),
                           page->view()->accessibleName(), page->filterBar()});
    PetPage* pet = window->petPage();
    targets.push_back({pet, &window->workspace().petModel, pet->view(), nullptr,
                       pet->view()->accessibleName(), pet->filterBar()});
    return targets;
}

RowSubset TableTarget::shownRows() const {
    return filterBar->shownRows();
}

bool holdsRecords(const Table& table) {
    if (table.recordCount() != 1)
        return table.recordCount() > 1;
    const Table::Row& row = table.row(1);
    return std::any_of(row.begin(), row.end(), [](const std::string& c) { return !c.empty(); });
}

const TableTarget* currentTarget(const std::vector<TableTarget>& targets) {
    for (const TableTarget& t : targets)
        if (isCurrentPage(t.view))
            return &t;
    return nullptr;
}

} // namespace aethrian::ui
