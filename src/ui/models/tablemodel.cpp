/*
 * Adapts a RecordDocument's table to Qt's flat table model, shifting every index by one because
 * table row 0 feeds the horizontal header. Reads go to the document's table on each call. A typed
 * cell is checked by the cell law, planned as a TableEdit and applied through the recipe recorder
 * when one is set. As the document's observer, the model turns the document's replace and edit
 * notices into Qt's reset, insert, remove and dataChanged calls, pairing each begin call made
 * before an edit with the end call made after it. Difference highlighting reads differing_, filled
 * by a comparison or a recipe preview, and otherwise falls back on the cell's text.
 */
#include "ui/models/tablemodel.h"

#include "editing/recordedits.h"
#include "records/document/celllaw.h"
#include "ui/messages.h"
#include "ui/panelimits.h"

#include <QColor>

namespace aethrian::ui {

// Registering here and removing in the destructor must stay paired, so the document never calls
// into a destroyed model.
TableModel::TableModel(RecordDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document) {
    document_.addObserver(this);
}

TableModel::~TableModel() {
    document_.removeObserver(this);
}

// A table of n rows shows n - 1 view rows. The zero test comes first because the table's count is
// a size_t, and rowCount() - 1 on an empty table would wrap around. A valid parent has no rows in
// a flat table.
int TableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || table().rowCount() == 0)
        return 0;
    return static_cast<int>(table().rowCount() - 1);
}

int TableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table().colCount());
}

// Rebuilds differing_ from the plan alone, dropping any grid a comparison set. Rows grow to the
// table's row count on the first change that needs them, and a change whose row or column lies
// past the table is skipped. Example: a 4-row, 3-column table and one change at (2, 1) leave
// differing_ with 4 rows, row 2 sized 3 and column 1 set.
void TableModel::showPlannedCells(const std::vector<CellChange>& cells) {
    differing_.clear();
    for (const CellChange& c : cells) {
        if (differing_.size() <= c.row)
            differing_.resize(table().rowCount());
        if (c.row < differing_.size()) {
            differing_[c.row].resize(table().colCount());
            if (c.col < differing_[c.row].size())
                differing_[c.row][c.col] = true;
        }
    }
    // An empty plan turns highlighting off, which is how a preview ends. The whole grid is
    // announced because cells can lose their background as well as gain it.
    highlight_ = !cells.empty();
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole});
}

// Column 0 holds the row marker that data() reads, so it is never a difference itself. The view
// row is shifted to the table row before both tests.
bool TableModel::isDifference(int row, int column) const {
    if (column <= 0)
        return false;
    const size_t r = static_cast<size_t>(row) + 1;
    const size_t c = static_cast<size_t>(column);
    if (r < differing_.size() && c < differing_[r].size() && differing_[r][c])
        return true;
    // Without a flag, a cell differs when its text looks like "(a <> b)": more than five
    // characters, in parentheses, with " <> " inside. So "(1 <> 2)" counts and "(1)" does not.
    const std::string& text = table().cell(r, c);
    return text.size() > 5 && text.front() == '(' && text.back() == ')' &&
           text.find(" <> ") != std::string::npos;
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // With highlighting on, background is decided first. A differing cell gets its own colour;
    // otherwise the row's marker in column 0 ("<>" or "N/A") picks a row colour, and any other row
    // keeps the view's default.
    if (highlight_ && (role == Qt::BackgroundRole || role == DifferenceRole)) {
        const bool differs = isDifference(index.row(), index.column());
        if (role == DifferenceRole)
            return differs;
        if (differs)
            return QColor(255, 214, 102);
        const std::string& marker = table().cell(static_cast<size_t>(index.row()) + 1, 0);
        if (marker == "<>")
            return QColor(255, 243, 214);
        if (marker == "N/A")
            return QColor(222, 226, 236);
        return {};
    }
    // Roles other than display, edit and tooltip carry nothing, so fonts, alignment and the like
    // stay the view's defaults.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return {};
    const std::string& text =
        table().cell(static_cast<size_t>(index.row()) + 1, static_cast<size_t>(index.column()));
    // The full text as tooltip; the views show it only for a cell too narrow for it.
    if (role == Qt::ToolTipRole && text.empty())
        return {};
    // What is shown is laid out; what is edited is the cell itself.
    if (role == Qt::ToolTipRole)
        return plainTip(shownCellText(text));
    return role == Qt::EditRole ? QString::fromUtf8(text) : shownCellText(text);
}

// The vertical header numbers rows from 1 and has no tooltip. The horizontal header reads table
// row 0 and yields nothing for an empty table or a section outside the columns.
QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (table().rowCount() == 0 || section < 0 ||
        static_cast<size_t>(section) >= table().colCount())
        return {};
    const QString key = QString::fromUtf8(table().cell(0, static_cast<size_t>(section)));
    // The field key in full, with its position, which the operations and the checks' logs use.
    if (role == Qt::ToolTipRole && key.trimmed().isEmpty())
        return {};
    if (role == Qt::ToolTipRole)
        return plainTip(QStringLiteral("%1 (column %2)").arg(key.trimmed()).arg(section));
    return key;
}

// An edit that leaves the text as it was reports success without touching the document, so no edit
// is made for it.
bool TableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !editable())
        return false;
    const size_t row = static_cast<size_t>(index.row()) + 1;
    const size_t col = static_cast<size_t>(index.column());
    std::string text = value.toString().toStdString();
    if (table().cell(row, col) == text)
        return true;
    // The cell law's reason alone: the cell is the one being typed in.
    const std::string problem =
        cellProblem(table(), document_.format(), col, table().cell(row, col), text,
                    CellWrites::WholeCells, table().fieldSeparator(row));
    // A rejected text is reported and refused, and the view keeps the cell's old value.
    if (!problem.empty()) {
        showMessage(nullptr, QString::fromStdString(problem));
        return false;
    }
    TableEdit edit = planTypedCell(table(), row, col, text);
    // A typed cell is the recipe's fill of one column of this one record.
    RecipeStep step =
        recipeStep(recordWhere(table(), row), FillStep{recipeColumn(table(), col), text});
    try {
        apply(std::move(edit), std::move(step));
    } catch (const ExpectedProblem& e) {
        showMessage(nullptr, QString::fromStdString(e.what())); // a table being saved
        return false;
    }
    return true;
}

// The edit and its step go to the recorder together with the document. Without a recorder, only
// the edit is applied and the step is dropped.
void TableModel::apply(TableEdit edit, RecipeStep step) {
    if (recorder_)
        recorder_->apply(document_, std::move(edit), std::move(step));
    else
        document_.apply(std::move(edit));
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Only the editable flag changes with the document's state; every valid cell stays enabled and
    // selectable.
    const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return editable() ? base | Qt::ItemIsEditable : base;
}

namespace {

// A new row order, or rows both added and dropped, is announced as a reset: the views cannot be
// told of it row by row.
bool needsReset(const TableEdit& edit) {
    return !edit.order.empty() || (!edit.appended.empty() && !edit.removed.empty());
}

} // namespace

// back is true while an edit runs backwards, when its appended rows go away and its removed rows
// come back. Without a reset, only one of the two lists is non-empty, so count is that list's
// size. The range uses the row count from before the edit. With 10 view rows, 2 rows appended
// forwards announce insertion of rows 10 to 11, and running that edit back announces removal of
// rows 8 to 9.
void TableModel::editAboutToRun(const TableEdit& edit, bool back) {
    if (needsReset(edit)) {
        beginResetModel();
        return;
    }
    // Rows come and go only at the end: appended rows forwards, removed rows backwards.
    const bool adds = back ? !edit.removed.empty() : !edit.appended.empty();
    const bool drops = back ? !edit.appended.empty() : !edit.removed.empty();
    const int count = static_cast<int>(edit.appended.size() + edit.removed.size());
    if (adds)
        beginInsertRows({}, rowCount(), rowCount() + count - 1);
    else if (drops)
        beginRemoveRows({}, rowCount() - count, rowCount() - 1);
}

// Tests the same conditions as editAboutToRun, so each begin call gets its end call. Cells are
// announced only after the rows are in place, since their indexes may lie in the new rows.
void TableModel::editRan(const TableEdit& edit, bool back) {
    if (needsReset(edit)) {
        endResetModel();
        return;
    }
    if (back ? !edit.removed.empty() : !edit.appended.empty())
        endInsertRows();
    else if (back ? !edit.appended.empty() : !edit.removed.empty())
        endRemoveRows();
    announceCells(edit);
}

// One dataChanged over the rectangle of the edit's cells, which already hold their new texts.
void TableModel::announceCells(const TableEdit& edit) {
    // The bounds start inverted so the first cell sets them. With no cells, top stays above bottom
    // and nothing is emitted; a rectangle reaching table row 0 also returns early. Example: cells
    // (3, 2) and (5, 4) give view rows 2 to 4 and columns 2 to 4.
    size_t top = table().rowCount(), bottom = 0, left = table().colCount(), right = 0;
    for (const CellChange& c : edit.cells) {
        top = std::min(top, c.row);
        bottom = std::max(bottom, c.row);
        left = std::min(left, c.col);
        right = std::max(right, c.col);
    }
    if (top > bottom || top == 0)
        return;
    emit dataChanged(index(static_cast<int>(top) - 1, static_cast<int>(left)),
                     index(static_cast<int>(bottom) - 1, static_cast<int>(right)));
}

} // namespace aethrian::ui
