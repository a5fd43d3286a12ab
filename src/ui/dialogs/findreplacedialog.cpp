/*
 * Builds the modeless Find and replace dialog, which works on whichever table openFor last
 * attached it to. The options method gathers the search settings and refuses, with a message
 * unless quiet, when the column scope has no current cell or the find text is empty. findNext,
 * replace and replaceAll each start from it. Searches start at the view's current cell, counted
 * from 1 with row 0 meaning no cell, so view rows gain one going in and lose one going back to
 * selectTableCell. Replacements go through the model's apply with a recipe step, and replaceAll
 * reports its count to the page's log or a message box.
 */
#include "ui/dialogs/findreplacedialog.h"

#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace aethrian::ui {

namespace {

// For example, a search over every column, part of a cell, with case matched reads "every column,
// part of a cell, case matched"; columnKey is used only for a single column.
QString scopeText(const FindOptions& o, const QString& columnKey) {
    return QStringLiteral("%1, %2, %3")
        .arg(o.column == Table::npos ? QStringLiteral("every column")
                                     : QStringLiteral("column %1").arg(columnKey),
             o.wholeCell ? QStringLiteral("whole cell") : QStringLiteral("part of a cell"),
             o.matchCase ? QStringLiteral("case matched") : QStringLiteral("case ignored"));
}

} // namespace

FindReplaceDialog::FindReplaceDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FindReplaceDialog"));
    setWindowTitle(QStringLiteral("Find and replace"));
    setModal(false);
    find_ = withAccessibleName(lineEdit(QStringLiteral("FindText"), {}, this),
                               QStringLiteral("Find what"));
    replace_ = withAccessibleName(lineEdit(QStringLiteral("ReplaceText"), {}, this),
                                  QStringLiteral("Replace with"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Find what:"), find_);
    form->addRow(QStringLiteral("Replace with:"), replace_);

    auto* scope = new QGroupBox(QStringLiteral("Look in"), this);
    inColumn_ = new QRadioButton(QStringLiteral("Current column"), scope);
    inColumn_->setObjectName(QStringLiteral("FindInColumn"));
    everyColumn_ = new QRadioButton(QStringLiteral("Every column"), scope);
    everyColumn_->setObjectName(QStringLiteral("FindInEveryColumn"));
    everyColumn_->setChecked(true);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(inColumn_);
    scopeLayout->addWidget(everyColumn_);
    wholeCell_ = new QCheckBox(QStringLiteral("Whole cell only"), this);
    wholeCell_->setObjectName(QStringLiteral("FindWholeCell"));
    matchCase_ = new QCheckBox(QStringLiteral("Match case"), this);
    matchCase_->setObjectName(QStringLiteral("FindMatchCase"));
    auto* checks = new QVBoxLayout;
    checks->addWidget(wholeCell_);
    checks->addWidget(matchCase_);
    checks->addStretch(1);
    auto* choices = new QHBoxLayout;
    choices->addWidget(scope, 1);
    choices->addLayout(checks, 1);

    auto* next = button(QStringLiteral("FindNextButton"), QStringLiteral("Find next"), this);
    auto* one = button(QStringLiteral("ReplaceButton"), QStringLiteral("Replace"), this);
    auto* all = button(QStringLiteral("ReplaceAllButton"), QStringLiteral("Replace all"), this);
    auto* close = button(QStringLiteral("FindCloseButton"), QStringLiteral("Close"), this);
    // Enter in either box runs Find next.
    next->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(next);
    buttons->addWidget(one);
    buttons->addWidget(all);
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(choices);
    layout->addLayout(buttons);
    connect(next, &QPushButton::clicked, this, &FindReplaceDialog::findNext);
    connect(one, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(all, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
}

void FindReplaceDialog::openFor(const TableTarget& target) {
    // The previous target's selection model is disconnected so the column caption follows only the
    // table now attached; on the first opening there is no previous view.
    if (target_.view && target_.view->selectionModel())
        disconnect(target_.view->selectionModel(), nullptr, this, nullptr);
    target_ = target;
    setWindowTitle(QStringLiteral("Find and replace: %1").arg(target_.name));
    // Starting from the current cell's text saves typing it for the common "replace this value".
    const QModelIndex current = target_.view->currentIndex();
    // The current cell's text is taken only when the box is empty, so a search typed earlier
    // survives a reopening.
    if (current.isValid() && find_->text().isEmpty())
        find_->setText(current.data(Qt::EditRole).toString());
    // The caption is refreshed whenever the current cell moves, so "Current column" names the
    // column a search would use.
    connect(target_.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FindReplaceDialog::updateColumnCaption);
    updateColumnCaption();
    show();
    raise();
    activateWindow();
    find_->setFocus();
    find_->selectAll();
}

void FindReplaceDialog::updateColumnCaption() {
    const CellPos at = currentCell();
    const QString key =
        at.row
            ? target_.model->headerData(static_cast<int>(at.col), Qt::Horizontal, Qt::DisplayRole)
                  .toString()
                  .trimmed()
            : QString();
    inColumn_->setText(key.isEmpty() ? QStringLiteral("Current column")
                                     : QStringLiteral("Current column (%1)").arg(key));
}

CellPos FindReplaceDialog::currentCell() const {
    if (!target_.view)
        return {};
    const QModelIndex current = target_.view->currentIndex();
    if (!current.isValid())
        return {};
    // One is added so that row 0 can mean "no cell"; the view's first row becomes row 1, and
    // callers subtract one when selecting a hit.
    return {static_cast<size_t>(current.row()) + 1, static_cast<size_t>(current.column())};
}

std::optional<FindOptions> FindReplaceDialog::options(bool quiet) {
    if (!target_.model)
        return std::nullopt;
    FindOptions o;
    o.find = find_->text().toStdString();
    o.wholeCell = wholeCell_->isChecked();
    o.matchCase = matchCase_->isChecked();
    // Searching one column needs a current cell to take the column from; the column check runs
    // before the empty-text check, so its message comes first when both apply.
    if (inColumn_->isChecked()) {
        const CellPos at = currentCell();
        if (at.row == 0) {
            if (!quiet)
                showMessage(this, QStringLiteral("Select a cell of the column to search"));
            return std::nullopt;
        }
        o.column = at.col;
    }
    if (o.find.empty()) {
        if (!quiet)
            showMessage(this, QString::fromLatin1(kEmptyFindMessage));
        return std::nullopt;
    }
    return o;
}

void FindReplaceDialog::findNext() {
    const std::optional<FindOptions> o = options();
    if (!o)
        return;
    // The search starts after the current cell, or from the start when there is none.
    const std::optional<CellPos> hit = findNextCell(target_.model->table(), *o, currentCell());
    if (!hit) {
        showMessage(this, QStringLiteral("Cannot find \"%1\"").arg(find_->text()));
        return;
    }
    // selectTableCell fails when the hit's row is hidden by the filter, which is reported rather
    // than silently skipped.
    if (!selectTableCell(target_.view, static_cast<int>(hit->row) - 1, static_cast<int>(hit->col)))
        showMessage(
            this,
            QStringLiteral("\"%1\" is found only in rows the filter hides").arg(find_->text()));
}

void FindReplaceDialog::replace() {
    runGuarded(this, [this] {
        const std::optional<FindOptions> o = options();
        if (!o)
            return;
        // The current cell is replaced when it matches; either way the search moves on, so
        // pressing Replace again and again walks through the matches.
        TableEdit edit = planReplaceCell(target_.model->table(), *o, replace_->text().toStdString(),
                                         currentCell());
        // An empty edit means the current cell did not match, yet it is still applied, with no
        // where lines in its recipe step.
        const bool replaced = !edit.empty();
        // The one cell replaced is the recipe's replace in its column of its record.
        const CellPos at = currentCell();
        ReplaceStep step{recipeColumn(target_.model->table(), at.col), *o,
                         replace_->text().toStdString()};
        std::vector<std::string> where;
        // The recipe step's where names the record of the one cell changed.
        if (replaced)
            where = recordWhere(target_.model->table(), edit.cells.front().row);
        target_.model->apply(std::move(edit), recipeStep(std::move(where), std::move(step)));
        const std::optional<CellPos> hit = findNextCell(target_.model->table(), *o, currentCell());
        if (hit)
            selectTableCell(target_.view, static_cast<int>(hit->row) - 1,
                            static_cast<int>(hit->col));
        else if (!replaced)
            showMessage(this, QStringLiteral("Cannot find \"%1\"").arg(find_->text()));
    });
}

void FindReplaceDialog::replaceAll() {
    runGuarded(this, [this] {
        const std::optional<FindOptions> o = options();
        if (!o)
            return;
        // Like the other whole-table commands, under a filter only the records shown change.
        const RowSubset rows = target_.shownRows();
        // The plan covers only the rows the filter shows, as the comment above says.
        TableEdit edit =
            planReplaceAll(target_.model->table(), *o, replace_->text().toStdString(), rows);
        // The scope lines from logScope go before the result line in the report.
        VectorLog scope;
        rows.logScope(target_.model->table(), scope);
        // The count is taken before the edit is moved into apply.
        const size_t changed = edit.cells.size();
        const QString key =
            o->column == Table::npos
                ? QString()
                : target_.model
                      ->headerData(static_cast<int>(o->column), Qt::Horizontal, Qt::DisplayRole)
                      .toString()
                      .trimmed();
        const QString line =
            QStringLiteral("Replace all \"%1\" with \"%2\" (%3): %4 cell(s) changed")
                .arg(find_->text(), replace_->text(), scopeText(*o, key))
                .arg(changed);
        // An empty column name in the step stands for every column, matching o->column being npos.
        ReplaceStep step{o->column == Table::npos ? std::string()
                                                  : recipeColumn(target_.model->table(), o->column),
                         *o, replace_->text().toStdString()};
        // The recipe step takes the filter's where texts, so a replay limits itself to the same
        // records.
        target_.model->apply(std::move(edit),
                             recipeStep(target_.filterBar->whereTexts(), std::move(step)));
        QStringList lines;
        for (const std::string& l : scope.lines)
            lines << QString::fromStdString(l);
        lines << line;
        // Without a log on the target, the same lines go to a single message box.
        if (target_.log) {
            for (const QString& l : lines)
                target_.log->append(l);
        } else {
            showMessage(this, lines.join(QLatin1Char('\n')));
        }
    });
}

} // namespace aethrian::ui
