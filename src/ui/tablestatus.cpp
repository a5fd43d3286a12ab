#include "ui/tablestatus.h"

#include "app/numbers.h"
#include "editing/findreplace.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/panelimits.h"
#include "ui/widgets/elidedlabel.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>

#include <cmath>

namespace aethrian::ui {

namespace {

// Texts from the files (a path, a field key) are shortened where the bar has no room for them;
// counts and sums are always shown whole.
QLabel* statusLabel(const QString& name, QWidget* parent, bool fromFiles = false) {
    QLabel* l = fromFiles ? new ElidedLabel(name, QString(), parent) : new QLabel(parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setContentsMargins(4, 0, 8, 0); // the bar itself leaves almost no room between its parts
    return l;
}

QString numberText(long double value, int digits) {
    if (!std::isfinite(value))
        return QStringLiteral("-");
    return QString::fromStdString(formatGeneral(value, digits, '.'));
}

} // namespace

NumberSummary summarizeSelection(const QTableView* view, const TableModel& model) {
    NumberSummary s;
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection)
        return s;
    const Table& table = model.table();
    for (const QItemSelectionRange& range : selection->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const size_t row = static_cast<size_t>(r) + 1;
            for (int c = range.left(); c <= range.right(); ++c) {
                ++s.cells;
                if (const auto v = tryReadCellNumber(table.text(row, static_cast<size_t>(c)))) {
                    ++s.numbers;
                    s.sum += *v;
                }
            }
        }
    }
    return s;
}

TableStatus::TableStatus(WindowParts* window)
    : QObject(window->qtWindow()), window_(window), targets_(tableTargets(window)) {
    QStatusBar* bar = window->qtWindow()->statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    file_ = statusLabel(QStringLiteral("StatusFile"), bar, true);
    records_ = statusLabel(QStringLiteral("StatusRecords"), bar);
    cell_ = statusLabel(QStringLiteral("StatusCell"), bar, true);
    selection_ = statusLabel(QStringLiteral("StatusSelection"), bar);
    modified_ = statusLabel(QStringLiteral("StatusModified"), bar);
    QFont bold = modified_->font();
    bold.setBold(true);
    modified_->setFont(bold);
    // The cell's text can be as long as anything a file holds: it takes the room that is left,
    // shortened where there is none, so the count, sum and average stay whole.
    bar->addWidget(file_);
    bar->addWidget(records_);
    bar->addWidget(cell_, 1);
    bar->addPermanentWidget(selection_);
    bar->addPermanentWidget(modified_);

    timer_.setSingleShot(true);
    timer_.setInterval(0);
    connect(&timer_, &QTimer::timeout, this, &TableStatus::refresh);
    for (const TableTarget& t : targets_) {
        TableModel* m = t.model;
        connect(m, &TableModel::modifiedChanged, this, &TableStatus::schedule);
        connect(m, &QAbstractItemModel::modelReset, this, &TableStatus::schedule);
        connect(m, &QAbstractItemModel::rowsInserted, this, &TableStatus::schedule);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &TableStatus::schedule);
        connect(m, &QAbstractItemModel::dataChanged, this, &TableStatus::schedule);
    }
    // A passing message ("Saved ...") takes the place of the labels that are not permanent;
    // they come back when it goes.
    connect(bar, &QStatusBar::messageChanged, this, &TableStatus::schedule);
    for (QTabWidget* tabs : window->qtWindow()->findChildren<QTabWidget*>())
        connect(tabs, &QTabWidget::currentChanged, this, &TableStatus::schedule);
    schedule();
}

// Follows the selection model of the table on screen; a view gets a new one when its model is
// replaced, so this is checked at every update.
void TableStatus::watchSelection(const TableTarget* target) {
    QItemSelectionModel* now = target ? target->view->selectionModel() : nullptr;
    if (now == watched_)
        return;
    if (watched_)
        disconnect(watched_, nullptr, this, nullptr);
    watched_ = now;
    if (now) {
        connect(now, &QItemSelectionModel::currentChanged, this, &TableStatus::schedule);
        connect(now, &QItemSelectionModel::selectionChanged, this, &TableStatus::schedule);
    }
}

QString TableStatus::cellText(const TableTarget& t) const {
    const QModelIndex at = t.view->currentIndex();
    if (!at.isValid())
        return {};
    const Table& table = t.model->table();
    const size_t row = static_cast<size_t>(at.row()) + 1;
    const QString name = QString::fromUtf8(table.text(row, kNameColumn));
    const size_t idCol = idColumn(table);
    const QString id =
        idCol == Table::npos ? QString() : QString::fromUtf8(table.text(row, idCol)).trimmed();
    const QString key =
        QString::fromUtf8(table.text(0, static_cast<size_t>(at.column()))).trimmed();
    QString text = name.isEmpty() ? QStringLiteral("Record %1").arg(row)
                                  : QStringLiteral("Record %1").arg(name);
    if (!id.isEmpty())
        text += QStringLiteral(", ID %1").arg(id);
    if (!key.isEmpty())
        text += QStringLiteral(", field %1").arg(key);
    return text;
}

void TableStatus::refresh() {
    const TableTarget* t = currentTarget(targets_);
    watchSelection(t);
    // The bar draws a passing message over the place of the labels that are not permanent: they
    // stay hidden while it shows, or the two are drawn one over the other.
    const bool message = !window_->qtWindow()->statusBar()->currentMessage().isEmpty();
    for (QLabel* l : {file_, records_, cell_})
        l->setVisible(t != nullptr && !message);
    for (QLabel* l : {selection_, modified_})
        l->setVisible(t != nullptr);
    if (!t)
        return;
    const QString path = QString::fromStdString(t->model->document().path());
    file_->setText(path.isEmpty() ? QStringLiteral("no file") : QFileInfo(path).fileName());
    file_->setToolTip(plainTip(path));
    // A table that was never loaded shows one blank row, which is no record: it is not counted.
    const bool blank = path.isEmpty() && !holdsRecords(t->model->table());
    const size_t records = blank ? 0 : t->model->table().recordCount();
    records_->setText(blank          ? QString()
                      : records == 1 ? QStringLiteral("1 record")
                                     : QStringLiteral("%1 records").arg(records));
    if (blank)
        records_->hide();
    cell_->setText(cellText(*t));
    modified_->setText(t->model->document().modified() ? QStringLiteral("Modified") : QString());
    const NumberSummary s = summarizeSelection(t->view, *t->model);
    if (s.cells > 1 && s.numbers > 0)
        selection_->setText(QStringLiteral("Count %1  Sum %2  Average %3")
                                .arg(s.numbers)
                                .arg(numberText(s.sum, 15),
                                     numberText(s.sum / static_cast<long double>(s.numbers), 10)));
    else
        selection_->clear();
}

} // namespace aethrian::ui
