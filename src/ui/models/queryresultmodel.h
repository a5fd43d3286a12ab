#pragma once

#include "query/serverdb.h"

#include <QAbstractTableModel>

#include <vector>

namespace aethrian::ui {

// A query's result as a table: the result itself is kept, a cell is turned into text only when
// the view asks for it, and a sort only reorders an index of its rows. Numbers sort as numbers,
// NULL before everything; texts in byte order, so a sort gives the same order on every system.
class QueryResultModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    void setResult(QueryResult result);
    const QueryResult& result() const { return result_; }
    // The result row shown at view row `row`.
    size_t resultRow(int row) const { return order_[static_cast<size_t>(row)]; }
    // The record a view row leads back to, or null.
    const SourceRef* source(int row) const;
    // The cells of `rows` x `columns` (view rows, result columns) with their header first, as
    // a spreadsheet takes them from the clipboard.
    std::string tsv(const std::vector<int>& rows, const std::vector<int>& columns) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

  private:
    QueryResult result_;
    std::vector<size_t> order_;
};

} // namespace aethrian::ui
