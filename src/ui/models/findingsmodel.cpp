#include "ui/models/findingsmodel.h"

#include "lint/lintreport.h"

#include <algorithm>

namespace aethrian::ui {

namespace {

enum Column { Check, File, Line, Record, Message, ColumnCount };

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

void FindingsModel::setFindings(std::vector<Finding> findings) {
    beginResetModel();
    findings_ = std::move(findings);
    endResetModel();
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
        return f.line ? QVariant(static_cast<qulonglong>(f.line)) : QVariant();
    case Record:
        return q(f.record);
    case Message:
        return q(f.message);
    default:
        return {};
    }
}

void FindingsModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount)
        return;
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
        return column == Line ? a.line < b.line : key(a) < key(b);
    };
    emit layoutAboutToBeChanged();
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
    if (orientation == Qt::Vertical)
        return section + 1;
    static const char* names[] = {"Check", "File", "Line", "Record", "Message"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(names[section]) : QVariant();
}

} // namespace aethrian::ui
