/*
 * Gathers the window's four editable tables into TableTarget entries, the three TablePage editors
 * first and the pet page last, and builds the phrases a command's dialog uses to say which column
 * and records it reaches. The phrases read a column's key from row 0 of the table and a record's
 * name from kNameColumn. shownReach turns the filter bar's refusal into a phrase of its own, so an
 * open dialog is not cut short by the exception.
 */
#include "ui/tabletarget.h"

#include "app/errors.h"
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
    // The pet page's model is taken from the workspace, not from the page, and the page has no
    // log.
    targets.push_back({pet, &window->workspace().petModel, pet->view(), nullptr,
                       pet->view()->accessibleName(), pet->filterBar()});
    return targets;
}

RowSubset TableTarget::shownRows() const {
    return filterBar->shownRows();
}

bool holdsRecords(const Table& table) {
    // Zero records, or two and more, are decided by the count alone; a single record counts only
    // when some cell of row 1, the first after the header row, is not empty.
    if (table.recordCount() != 1)
        return table.recordCount() > 1;
    const Table::Row& row = table.row(1);
    return std::any_of(row.begin(), row.end(), [](const std::string& c) { return !c.empty(); });
}

namespace {

QString columnWords(const Table& table, size_t column) {
    const QString key = QString::fromUtf8(table.text(0, column)).trimmed();
    // A header cell of blanks falls back to the index: column 4 with the key "  " reads "Column
    // 4".
    return key.isEmpty() ? QStringLiteral("Column %1").arg(column)
                         : QStringLiteral("Column %1").arg(key);
}

} // namespace

QString columnReach(const Table& table, size_t column, const RowSubset& rows) {
    return columnWords(table, column) + QStringLiteral(", ") +
           QString::fromStdString(rows.reach(table));
}

QString shownReach(const Table& table, size_t column, const FilterBar& filter) {
    try {
        return columnReach(table, column, filter.shownRows());
    } catch (const ExpectedProblem&) {
        return columnWords(table, column) +
               QStringLiteral(", the records the filter has not chosen yet: the command waits "
                              "for them");
    }
}

QString cellReach(const Table& table, size_t row, size_t column) {
    const QString name = QString::fromUtf8(table.text(row, kNameColumn)).trimmed();
    return columnWords(table, column) + (name.isEmpty()
                                             ? QStringLiteral(", the cell of record %1").arg(row)
                                             : QStringLiteral(", the cell of %1").arg(name));
}

const TableTarget* currentTarget(const std::vector<TableTarget>& targets) {
    // The first target whose view is on the current page wins; the order comes from tableTargets.
    for (const TableTarget& t : targets)
        if (isCurrentPage(t.view))
            return &t;
    return nullptr;
}

} // namespace aethrian::ui
