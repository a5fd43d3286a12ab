#include "ui/tabletarget.h"

#include "records/table/table.h"
#include "ui/mainwindow.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"

#include <QTabWidget>
#include <QTableView>

#include <algorithm>

namespace aethrian::ui {

std::vector<TableTarget> tableTargets(MainWindow* window) {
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

bool isCurrentPage(const QWidget* page) {
    // A tab's page sits in the tab control's internal stack, so its tab control is the
    // grandparent.
    for (const QWidget* w = page; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<const QTabWidget*>(w->parentWidget()->parentWidget()))
            if (tabs->indexOf(const_cast<QWidget*>(w)) >= 0 && tabs->currentWidget() != w)
                return false;
    return page != nullptr;
}

void showPage(QWidget* page) {
    for (QWidget* w = page; w && w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()))
            tabs->setCurrentWidget(w);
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
