/*
 * Holds the findings of a whole-server check as a table model. setFindings keeps the full list and
 * fills findings_ with the rows shown, either all of them or those of one check. showCheck takes
 * the full list back from wherever it lies, filters it again and reapplies the last sort. data and
 * headerData turn each row into six text columns, and sort reorders findings_ in place with a
 * stable sort and remembers the column and direction.
 */
#include "ui/models/findingsmodel.h"

#include "lint/lintformats.h"
#include "lint/lintreport.h"

#include <algorithm>

namespace aethrian::ui {

namespace {

// This order is the view's column order and matches headerData's names; ColumnCount counts the
// columns.
enum Column { Check, File, Line, Record, Message, SeverityColumn, ColumnCount };
// Keeps the public constant in step with the enum.
static_assert(SeverityColumn == FindingsModel::kSeverityColumn);

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

void FindingsModel::setFindings(std::vector<Finding> findings, const std::string& check) {
    beginResetModel();
    check_ = check;
    // Both lists are cleared before the move, so no earlier rows survive.
    findings_.clear();
    all_.clear();
    // Every finding shown: one list, no copy (a large server finds tens of thousands).
    if (check_.empty())
        findings_ = std::move(findings);
    else
        all_ = std::move(findings);
    // This only runs when a check was given, since all_ is empty otherwise; e.g. check "x" over 10
    // findings, 3 of them of x, leaves all_ at 10 and findings_ at 3.
    for (const Finding& f : all_)
        if (f.check == check_)
            findings_.push_back(f);
    endResetModel();
}

void FindingsModel::showCheck(const std::string& check) {
    // The full list lives in findings_ when everything was shown and in all_ otherwise; moving it
    // out lets setFindings take it without a copy.
    std::vector<Finding> all = check_.empty() ? std::move(findings_) : std::move(all_);
    setFindings(std::move(all), check);
    // sortColumn_ stays -1 until the first sort, so an unsorted model keeps the findings' own
    // order.
    if (sortColumn_ >= 0)
        sort(sortColumn_, sortOrder_);
}

int FindingsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(findings_.size());
}

int FindingsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FindingsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole ||
        static_cast<size_t>(index.row()) >= findings_.size())
        return {};
    const Finding& f = findings_[static_cast<size_t>(index.row())];
    switch (index.column()) {
    case Check:
        return q(f.check);
    case File:
        return q(f.file);
    case Line:
        // A line of 0 shows an empty cell.
        return f.line ? QVariant(static_cast<qulonglong>(f.line)) : QVariant();
    case Record:
        return q(f.record);
    case Message:
        return q(f.message);
    case SeverityColumn:
        return QString::fromLatin1(severityName(f.severity));
    default:
        return {};
    }
}

void FindingsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // Returns a reference so no string is copied per comparison; Line and Severity never reach it,
    // because less handles them first.
    const auto key = [column](const Finding& f) -> const std::string& {
        switch (column) {
        case Check:
            return f.check;
        case File:
            return f.file;
        case Record:
            return f.record;
        default:
            return f.message;
        }
    };
    const auto less = [&](const Finding& a, const Finding& b) {
        if (column == SeverityColumn) // by weight, not by name
            return a.severity < b.severity;
        return column == Line ? a.line < b.line : key(a) < key(b);
    };
    emit layoutAboutToBeChanged();
    // Descending swaps the arguments rather than negating the result, so the sort stays strict and
    // equal findings keep their order in either direction.
    if (order == Qt::AscendingOrder)
        std::stable_sort(findings_.begin(), findings_.end(), less);
    else
        std::stable_sort(findings_.begin(), findings_.end(),
                         [&](const Finding& a, const Finding& b) { return less(b, a); });
    emit layoutChanged();
}

QVariant FindingsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* names[] = {"Check", "File", "Line", "Record", "Message", "Severity"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

} // namespace aethrian::ui
