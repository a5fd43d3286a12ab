#include "ui/models/queryresultmodel.h"

#include "editing/recordedits.h"
#include "records/conditions/conditionmatch.h"
#include "records/table/table.h"
#include "ui/panelimits.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace aethrian::ui {

namespace {

bool isNumber(SqlType t) {
    return t == SqlType::Integer || t == SqlType::Real;
}

// A cell's sort key: NULL first, then whatever reads as a number (SQLite's numbers, and the
// texts the files write, read with either divider as the filter reads them) by value, then the
// other texts in byte order.
struct SortKey {
    int rank = 2;
    double number = 0;
};

SortKey sortKey(const std::string& text, SqlType type) {
    if (type == SqlType::Null)
        return {0, 0};
    if (type == SqlType::Text || isNumber(type))
        if (const std::optional<double> v = conditionNumber(text); v && !std::isnan(*v))
            return {1, *v};
    return {};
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
        return type == SqlType::Null ? QVariant() : QVariant(cellTipText(result_.cell(r, c)));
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
    // Each cell read once, not at every comparison.
    std::vector<SortKey> keys(result_.rowCount());
    for (size_t r = 0; r < keys.size(); ++r)
        keys[r] = sortKey(result_.cell(r, c), result_.kind(r, c));
    const auto before = [&](size_t a, size_t b) {
        if (keys[a].rank != keys[b].rank)
            return keys[a].rank < keys[b].rank;
        if (keys[a].rank == 1)
            return keys[a].number < keys[b].number;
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
