#include "ui/models/queryresultmodel.h"

#include "editing/recordedits.h"
#include "records/table/table.h"
#include "ui/panelimits.h"

#include <QColor>

#include <algorithm>
#include <charconv>
#include <numeric>

namespace aethrian::ui {

namespace {

bool isNumber(SqlType t) {
    return t == SqlType::Integer || t == SqlType::Real;
}

// NULL first, then numbers by value, then texts and blobs in byte order.
int rank(SqlType t) {
    return t == SqlType::Null ? 0 : isNumber(t) ? 1 : 2;
}

// A number as SQLite wrote it, read the same in every locale (the window's may write a comma).
double numberOf(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

} // namespace

void QueryResultModel::setResult(QueryResult result) {
    beginResetModel();
    result_ = std::move(result);
    order_.resize(result_.rowCount());
    std::iota(order_.begin(), order_.end(), size_t{0});
    endResetModel();
}

const SourceRef* QueryResultModel::source(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= order_.size() || !result_.sourceColumn)
        return nullptr;
    const size_t r = resultRow(row);
    if (r >= result_.sources.size() || !result_.sources[r])
        return nullptr;
    return &*result_.sources[r];
}

std::string QueryResultModel::tsv(const std::vector<int>& rows,
                                  const std::vector<int>& columns) const {
    // The cells copied into a small table of their own, so the clipboard is written by the one
    // function that writes cells as spreadsheets read them (quotes around a TAB or line break).
    std::vector<Table::Row> cells;
    cells.emplace_back();
    for (int c : columns)
        cells.back().push_back(result_.header[static_cast<size_t>(c)]);
    for (int r : rows) {
        cells.emplace_back();
        for (int c : columns)
            cells.back().push_back(result_.cell(resultRow(r), static_cast<size_t>(c)));
    }
    Table block;
    block.adoptRows(cells, columns.size());
    std::vector<size_t> allRows(cells.size()), allColumns(columns.size());
    std::iota(allRows.begin(), allRows.end(), size_t{0});
    std::iota(allColumns.begin(), allColumns.end(), size_t{0});
    return blockAsTsv(block, allRows, allColumns);
}

int QueryResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int QueryResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(result_.header.size());
}

QVariant QueryResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const size_t r = resultRow(index.row());
    const auto c = static_cast<size_t>(index.column());
    const SqlType type = result_.kind(r, c);
    switch (role) {
    case Qt::DisplayRole:
        return type == SqlType::Null ? QStringLiteral("NULL") : shownCellText(result_.cell(r, c));
    case Qt::ToolTipRole:
        return type == SqlType::Null ? QVariant() : QVariant(shownCellText(result_.cell(r, c)));
    case Qt::TextAlignmentRole:
        return isNumber(type) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ForegroundRole:
        return type == SqlType::Null ? QVariant(QColor(Qt::gray)) : QVariant();
    default:
        return {};
    }
}

QVariant QueryResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || static_cast<size_t>(section) >= result_.header.size())
        return {};
    return QString::fromStdString(result_.header[static_cast<size_t>(section)]);
}

void QueryResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || static_cast<size_t>(column) >= result_.header.size())
        return;
    const auto c = static_cast<size_t>(column);
    const auto before = [&](size_t a, size_t b) {
        const SqlType ta = result_.kind(a, c), tb = result_.kind(b, c);
        if (rank(ta) != rank(tb))
            return rank(ta) < rank(tb);
        if (isNumber(ta))
            return numberOf(result_.cell(a, c)) < numberOf(result_.cell(b, c));
        return result_.cell(a, c) < result_.cell(b, c);
    };
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The selection and the current cell stay on their rows: each index follows its result row.
    const QModelIndexList kept = persistentIndexList();
    std::vector<size_t> keptRows;
    for (const QModelIndex& i : kept)
        keptRows.push_back(resultRow(i.row()));
    // Stable, so a second sort keeps the first one's order among equal values.
    if (order == Qt::AscendingOrder)
        std::stable_sort(order_.begin(), order_.end(), before);
    else
        std::stable_sort(order_.begin(), order_.end(),
                         [&](size_t a, size_t b) { return before(b, a); });
    std::vector<int> viewRowOf(order_.size());
    for (size_t v = 0; v < order_.size(); ++v)
        viewRowOf[order_[v]] = static_cast<int>(v);
    QModelIndexList moved;
    for (size_t i = 0; i < keptRows.size(); ++i)
        moved << index(viewRowOf[keptRows[i]], kept[static_cast<int>(i)].column());
    changePersistentIndexList(kept, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace aethrian::ui
