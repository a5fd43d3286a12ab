/*
 * Carries out the clipboard and record commands on whichever table is on screen. shownSelection
 * turns the view's selection into record numbers, which count from 1 and so are one more than the
 * view's rows, plus column numbers. A plan function turns those into a TableEdit, which the
 * command applies through the model's document; the command then reselects the affected cells and
 * writes a line to the page's log. Every command that changes a table first gets its target from
 * editableTarget, so a table held by a job throws ExpectedProblem before anything is planned.
 */
#include "ui/editcommands.h"

#include "app/errors.h"
#include "editing/recordedits.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QTableView>

#include <set>

namespace aethrian::ui {

namespace {

// A target without a log drops the line.
void note(const TableTarget& t, const QString& line) {
    if (t.log)
        t.log->append(line);
}

// Selects table rows `first`..`last` across every column, the current cell in `column` of the
// first, so the user can go on typing there.
void selectRecords(const TableTarget& t, size_t first, size_t last, int column) {
    // `first` and `last` are record numbers, so each is one more than its view row: records 3..4
    // are view rows 2..3. When the index falls outside the model it is invalid, and nothing is
    // selected or scrolled.
    const QModelIndex top = t.model->index(static_cast<int>(first) - 1, column);
    if (!top.isValid())
        return;
    // The current index is set before the block is selected, so the ClearAndSelect that follows
    // decides what ends up selected.
    t.view->setCurrentIndex(top);
    // The block runs from column 0 to the model's last column, so whole records are selected, not
    // only `column`.
    const QItemSelection block(
        t.model->index(static_cast<int>(first) - 1, 0),
        t.model->index(static_cast<int>(last) - 1, t.model->columnCount() - 1));
    t.view->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
    t.view->scrollTo(top);
}

// The table on screen when it takes edits now; a table a job holds (being loaded, saved,
// filtered) refuses them, saying what is under way.
const TableTarget* editableTarget(const std::vector<TableTarget>& targets) {
    // With no table on screen this is null and is returned as it is; each caller then does
    // nothing.
    const TableTarget* t = currentTarget(targets);
    if (t && !t->model->editable()) {
        // heldFor names the job, for example "filtered", which gives "<name> is being filtered: it
        // takes edits once that is done". An empty name gives the general "loaded or saved".
        const std::string doing = t->model->document().heldFor();
        throw ExpectedProblem(t->name.toStdString() + " is being " +
                              (doing.empty() ? std::string("loaded or saved") : doing) +
                              ": it takes edits once that is done");
    }
    return t;
}

// 1 gives "1 record"; any other count, 0 included, takes the plural, as in "3 records".
QString records(size_t n) {
    return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n);
}

} // namespace

// The sets merge overlapping ranges and sort what they hold, so the rows come out ascending and
// without repeats. Rows are stored as record numbers (view row + 1). Columns are taken from every
// range, even one whose rows are all hidden.
ShownBlock shownSelection(const QTableView* view) {
    std::set<size_t> rows, cols;
    for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
        // A range over view rows 0..2 with row 1 hidden gives records {1, 3}.
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (!view->isRowHidden(r))
                rows.insert(static_cast<size_t>(r) + 1);
        for (int c = range.left(); c <= range.right(); ++c)
            cols.insert(static_cast<size_t>(c));
    }
    const QModelIndex current = view->currentIndex();
    // The current cell is used only when no shown row was selected, and it then also replaces any
    // columns gathered from the ranges. With neither a selection nor a current cell, rows stay
    // empty.
    if (rows.empty() && current.isValid() && !view->isRowHidden(current.row())) {
        rows.insert(static_cast<size_t>(current.row()) + 1);
        cols = {static_cast<size_t>(current.column())};
    }
    return {{rows.begin(), rows.end()}, {cols.begin(), cols.end()}};
}

EditCommands::EditCommands(WindowParts* window)
    : QObject(window->qtWindow()), window_(window), targets_(tableTargets(window)) {}

// Copy only reads the table, so it takes currentTarget rather than editableTarget and also works
// on a table that a job holds.
void EditCommands::copy() {
    const TableTarget* t = currentTarget(targets_);
    if (!t)
        return;
    const ShownBlock block = shownSelection(t->view);
    // The clipboard is left untouched when no shown row is selected.
    if (block.rows.empty())
        return;
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(blockAsTsv(t->model->table(), block.rows, block.cols)));
}

void EditCommands::cut() {
    editableTarget(targets_); // nothing is copied from a table that cannot be emptied
    copy();
    // copy and clearCells each read the selection again; copy changes nothing, so both act on the
    // same block.
    clearCells();
}

void EditCommands::clearCells() {
    const TableTarget* t = editableTarget(targets_);
    if (!t)
        return;
    const ShownBlock block = shownSelection(t->view);
    TableEdit edit = planClearCells(t->model->table(), block.rows, block.cols);
    t->model->document().apply(std::move(edit));
}

void EditCommands::paste() {
    const TableTarget* t = editableTarget(targets_);
    if (!t)
        return;
    const QModelIndex current = t->view->currentIndex();
    // The current cell is the block's top-left corner, so without one there is nowhere to start.
    if (!current.isValid())
        throw ExpectedProblem("Click the cell the block is to start at first");
    const CellBlock block = parseTsv(QGuiApplication::clipboard()->text().toStdString());
    // The block's lines go into the records shown from the current one on.
    std::vector<size_t> rows;
    // Block lines go to successive shown rows, so hidden records are skipped. For example, with
    // the current view row 4, row 5 hidden and two lines, the rows are records 5 and 7. Near the
    // table's end there can be fewer rows than lines.
    for (int r = current.row(); r < t->model->rowCount() && rows.size() < block.size(); ++r)
        if (!t->view->isRowHidden(r))
            rows.push_back(static_cast<size_t>(r) + 1);
    const size_t col = static_cast<size_t>(current.column());
    TableEdit edit = planPasteBlock(t->model->table(), block, rows, col);
    // width is the cell count of the longest line. From column 2 with width 3, the selection
    // reaches column 4.
    size_t width = 0;
    for (const auto& line : block)
        width = std::max(width, line.size());
    t->model->document().apply(std::move(edit));
    // The edit is applied first, so the model already holds the pasted text when the pasted area
    // is selected. The area runs from the current cell to the last record written and the widest
    // line's last column.
    const QItemSelection pasted(current, t->model->index(static_cast<int>(rows.back()) - 1,
                                                         static_cast<int>(col + width) - 1));
    t->view->selectionModel()->select(pasted, QItemSelectionModel::ClearAndSelect);
}

void EditCommands::insertRecord() {
    const TableTarget* t = editableTarget(targets_);
    if (!t)
        return;
    const QModelIndex current = t->view->currentIndex();
    // `after` is the current record's number, or the record count when there is no current cell,
    // so the new record is placed after the last one. With view row 4 current, after is 5, and the
    // new record is record 6 at view row 5.
    const size_t after = current.isValid() ? static_cast<size_t>(current.row()) + 1
                                           : t->model->table().recordCount();
    RecordDocument& doc = t->model->document();
    // planRecordLike reports here how many cells it left empty; these are counted in the log line.
    size_t skipped = 0;
    TableEdit edit = planRecordLike(doc.table(), doc.format(), after, &skipped);
    QString like;
    // after is 0 only in an empty table with no current cell; then no record exists to name, and "
    // like ..." is left out. A record with an empty name is called "record N" instead.
    if (after > 0) {
        const QString name = QString::fromUtf8(doc.table().text(after, kNameColumn));
        like = QStringLiteral(" like %1")
                   .arg(name.isEmpty() ? QStringLiteral("record %1").arg(after) : name);
    }
    doc.apply(std::move(edit));
    // The ID cell alone is selected and current, so what the user types next is the ID: a
    // record without one cannot be told apart.
    selectTableCell(t->view, static_cast<int>(after), static_cast<int>(kIdColumn));
    t->view->setFocus(Qt::OtherFocusReason);
    QString line = QStringLiteral("Record inserted as record %1%2: give it its name and ID")
                       .arg(after + 1)
                       .arg(like);
    if (skipped > 0)
        line += QStringLiteral(" (%1 of its cells left empty: they could not be saved as they are)")
                    .arg(skipped);
    note(*t, line);
}

void EditCommands::duplicateRecords() {
    const TableTarget* t = editableTarget(targets_);
    if (!t)
        return;
    // The rows are ascending, so back() is the last selected record.
    const std::vector<size_t> rows = shownSelection(t->view).rows;
    t->model->document().apply(planDuplicateRecords(t->model->table(), rows));
    // The copies keep their IDs: the ID column is current so the user retypes them there.
    selectRecords(*t, rows.back() + 1, rows.back() + rows.size(), static_cast<int>(kIdColumn));
    note(*t,
         rows.size() == 1
             ? QStringLiteral("1 record duplicated: give it its own ID")
             : QStringLiteral("%1 duplicated: give them their own IDs").arg(records(rows.size())));
}

void EditCommands::deleteRecords() {
    const TableTarget* t = editableTarget(targets_);
    if (!t)
        return;
    const std::vector<size_t> rows = shownSelection(t->view).rows;
    // The edit is planned before the question is asked. Answering no returns without applying it,
    // so the table stays as it was.
    TableEdit edit = planDeleteRecords(t->model->table(), rows);
    if (!askYesNo(window_->qtWindow(), QStringLiteral("Delete %1?").arg(records(rows.size()))))
        return;
    t->model->document().apply(std::move(edit));
    // The first record shown after the deleted ones (or the last one shown) becomes current: a
    // hidden one would close the filter.
    int next = -1;
    // The loop stops at the first shown row at or after where the first deleted record stood. When
    // no shown row lies there, it ends on the last shown row. For example, after deleting records
    // {4, 5}, the old record 6 moves to view row 3 and is chosen if it is shown.
    for (int r = 0; r < t->model->rowCount(); ++r) {
        if (t->view->isRowHidden(r))
            continue;
        next = r;
        if (r >= static_cast<int>(rows.front()) - 1)
            break;
    }
    // next stays -1 when the filter shows no rows, and then nothing is selected.
    if (next >= 0)
        selectRecords(*t, static_cast<size_t>(next) + 1, static_cast<size_t>(next) + 1,
                      static_cast<int>(kNameColumn));
    note(*t, QStringLiteral("%1 deleted").arg(records(rows.size())));
}

} // namespace aethrian::ui
