#pragma once

#include "records/table/rowsubset.h"
#include "ui/windowparts.h"

#include <QString>

#include <vector>

class QTableView;
class QWidget;

namespace aethrian {
class Table;
}

namespace aethrian::ui {

class FilterBar;
class LogList;
class TableModel;

// One of the editable tables the window's table tools (find and replace, go to ID, sort, the
// status bar, the pop-up menus' commands) act on: the NPC, ITEM and SKILL editors and the pet
// table. Its file, table and history are the model's document.
struct TableTarget {
    QWidget* page = nullptr;
    TableModel* model = nullptr;
    QTableView* view = nullptr;
    LogList* log = nullptr; // the pet page has none
    QString name;           // "NPC table"
    FilterBar* filterBar = nullptr;

    // The records the filter bar shows, which the whole-table commands act on.
    RowSubset shownRows() const;
};

std::vector<TableTarget> tableTargets(WindowParts* window);

// An editor that has not loaded anything shows one empty row, which holds nothing to act on.
bool holdsRecords(const Table& table);

// What a command over column `column` reaches, for its dialog or prompt to say:
// "Column acquire_exp_rate, 3 of 6 records shown by the filter" or "..., all 6 records".
QString columnReach(const Table& table, size_t column, const RowSubset& rows);
// As columnReach over the records `filter` shows; while it has not chosen them (a run to come or
// one that failed, which the command refuses), says so instead. For a dialog that stays open.
QString shownReach(const Table& table, size_t column, const FilterBar& filter);
// What a command on one cell reaches: "Column acquire_exp_rate, the cell of porta" (a record
// without a name by its row).
QString cellReach(const Table& table, size_t row, size_t column);

// The target whose page is current, or null when the window shows another page.
const TableTarget* currentTarget(const std::vector<TableTarget>& targets);

} // namespace aethrian::ui
