#pragma once

#include "lint/lint.h"

#include <QAbstractTableModel>

#include <vector>

namespace aethrian::ui {

// The findings of the whole-server check as rows: check, file, line, record, message and the
// severity the configuration gives; shown all, or those of one check. findings() are the rows
// shown, in their order.
class FindingsModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;
    // The findings of a run, those of `check` shown ("": all of them).
    void setFindings(std::vector<Finding> findings, const std::string& check = {});
    const std::vector<Finding>& findings() const { return findings_; }
    // Shows only the findings of `check`; "" shows them all. The rows keep the column order of
    // the last sort.
    void showCheck(const std::string& check);

    static constexpr int kSeverityColumn = 5;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A header click: the findings in the column's order (lines by number), ties kept in the
    // check's order. A column below 0 leaves them as they are.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  private:
    std::vector<Finding> all_; // every finding while one check is shown, else empty
    std::vector<Finding> findings_;
    std::string check_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
};

} // namespace aethrian::ui
