/*
 * The filter bar under a table view: rows of conditions (a column, a test, a text and, for
 * between, an upper end) that every record must pass, a case switch, and the same conditions as
 * one line of text, read and written. Every change goes through apply(), which raises generation_,
 * marks the shown rows stale and schedules startRun(). The run matches the conditions on a worker
 * through filter_, and endRun() either drops a result for an outdated generation and runs again,
 * or keeps the per-row flags in shown_ and hides the other rows in the view. On an open bar,
 * shownRows() throws ExpectedProblem while a run is pending or has failed. Model signals make
 * filter_ forget what it holds for the changed columns before filtering again.
 */
#include "ui/widgets/filterbar.h"

#include "app/errors.h"
#include "records/conditions/condition.h"
#include "records/conditions/facets.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/panelimits.h"
#include "ui/widgets/facetpopup.h"
#include "ui/widgets/named.h"
#include "ui/widgets/tableview.h"
#include "ui/worker.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace aethrian::ui {

namespace {

// A box never narrower than its placeholder (with the frame, the margins and the clear button),
// so the hint it gives is read whole however the bar is squeezed.
void fitPlaceholder(QLineEdit* edit, int atLeast = 0) {
    const int text = edit->fontMetrics().horizontalAdvance(edit->placeholderText());
    // The room is two average characters plus 12 pixels, and half the box's height plus 16 more
    // when it has a clear button: a 150-pixel placeholder with 7-pixel characters and no clear
    // button needs 176, raised to 220 when atLeast is 220.
    const int room = edit->fontMetrics().averageCharWidth() * 2 + 12 +
                     (edit->isClearButtonEnabled() ? edit->height() / 2 + 16 : 0);
    edit->setMinimumWidth(std::max(atLeast, text + room));
}

using Test = FilterCondition::Test;

// In the order of FilterCondition::Test.
const char* const kTests[] = {
    "contains", "equals",  "does not contain", "regular expression", "=", "<", "<=", ">",
    ">=",       "between", "does not equal",   "does not match",     "!="};

// Typing waits this long for the next key before the filter runs.
constexpr int kTypingPauseMs = 120;

QToolButton* toolButton(const QString& text, const QString& tip, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    return b;
}

} // namespace

int& FilterBar::haltOfferDelayMs() {
    // A reference to one static shared by every bar, so setting it changes the delay before the
    // HALT offer of every later run; it is 400 ms until set.
    static int ms = 400;
    return ms;
}

FilterBar::~FilterBar() = default;

FilterBar::FilterBar(TableModel* model, TableView* view, QWidget* shortcutOwner, QWidget* parent)
    : QWidget(parent), model_(model), view_(view), filter_(model->table()),
      prefix_(view->objectName()), subject_(view->accessibleName()) {
    setObjectName(prefix_ + QStringLiteral("Filter"));
    auto* rows = new QWidget(this);
    rowsLayout_ = new QVBoxLayout(rows);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(2);
    auto* add = toolButton(QStringLiteral("+"),
                           QStringLiteral("Add a condition (records must pass every one)"), this);
    add->setObjectName(prefix_ + QStringLiteral("FilterAdd"));
    ignoreCase_ = new QCheckBox(QStringLiteral("Ignore case"), this);
    ignoreCase_->setObjectName(prefix_ + QStringLiteral("FilterIgnoreCase"));
    ignoreCase_->setChecked(true);
    conditionsText_ = new QLineEdit(this);
    conditionsText_->setObjectName(prefix_ + QStringLiteral("FilterConditions"));
    conditionsText_->setAccessibleName(subject_ + QStringLiteral(" filter conditions as text"));
    conditionsText_->setPlaceholderText(QStringLiteral("level > 60 and name contains/i orc"));
    conditionsText_->setToolTip(
        QStringLiteral("The conditions as text, as --where takes them; Enter applies a typed one"));
    fitPlaceholder(conditionsText_, 220);
    auto* values =
        toolButton(QStringLiteral("Values"),
                   QStringLiteral("The values of the current column, most frequent first "
                                  "(or right-click a column's header)"),
                   this);
    values->setObjectName(prefix_ + QStringLiteral("FilterValues"));
    count_ = label(prefix_ + QStringLiteral("FilterCount"), {}, this);
    auto* close = toolButton(QStringLiteral("\u00d7"),
                             QStringLiteral("Close the filter and show every record"), this);
    close->setObjectName(prefix_ + QStringLiteral("FilterClose"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(QStringLiteral("Filter:"), this);
    layout->addWidget(caption, 0, Qt::AlignTop);
    layout->addWidget(rows, 1);
    for (QWidget* w :
         std::initializer_list<QWidget*>{add, ignoreCase_, conditionsText_, values, count_, close})
        layout->addWidget(w, 0, Qt::AlignTop);
    typing_ = new QTimer(this);
    // A single-shot timer restarted at each keystroke, so the filter runs once, 120 ms after the
    // last key.
    typing_->setSingleShot(true);
    typing_->setInterval(kTypingPauseMs);
    connect(typing_, &QTimer::timeout, this, &FilterBar::apply);
    // Started by startRun; the HALT note appears only if the run is still going when it fires.
    haltOffer_ = new QTimer(this);
    haltOffer_->setSingleShot(true);
    connect(haltOffer_, &QTimer::timeout, this, &FilterBar::offerHalt);
    // A run refused while the table was being replaced is tried again as jobs end.
    connect(&jobs(), &JobRunner::jobsChanged, this, [this] {
        // Only a bar still stale whose own job has ended needs another try.
        if (stale_ && !jobs().running(this))
            schedule();
    });
    // The bar always holds at least one condition row; removeCondition keeps the last one, and
    // setOpen relies on rows_.front().
    addCondition();
    hide();

    connect(add, &QToolButton::clicked, this, [this] {
        addCondition();
        rows_.back().text->setFocus();
    });
    connect(close, &QToolButton::clicked, this, [this] { setOpen(false); });
    connect(values, &QToolButton::clicked, this, [this] {
        const QModelIndex current = view_->currentIndex();
        // With no current cell the Values button opens on the Name column.
        showFacets(current.isValid() ? current.column() : static_cast<int>(kNameColumn));
    });
    connect(view_, &TableView::headerMenuRequested, this, &FilterBar::showFacetsAt);
    // Toggling the case applies at once, with no typing pause.
    connect(ignoreCase_, &QCheckBox::toggled, this, &FilterBar::applyNow);
    connect(conditionsText_, &QLineEdit::returnPressed, this, &FilterBar::takeConditionsText);

    // The action belongs to shortcutOwner, so Ctrl+Shift+F works while the focus is anywhere
    // inside that widget, even while the bar is hidden.
    auto* toggleAction = new QAction(QStringLiteral("Filter rows"), shortcutOwner);
    toggleAction->setObjectName(prefix_ + QStringLiteral("FilterAction"));
    toggleAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    toggleAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    shortcutOwner->addAction(toggleAction);
    connect(toggleAction, &QAction::triggered, this, &FilterBar::toggle);
    auto* escape = new QAction(this);
    // Escape is the bar's own action and closes it only while the focus is inside the bar.
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(escape);
    connect(escape, &QAction::triggered, this, [this] { setOpen(false); });

    // The records shown follow the table: every change is filtered again at once.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset the columns may differ, so everything filter_ holds is dropped and the
        // column choices are rebuilt before filtering.
        filter_.forgetAll();
        refreshColumns();
        apply();
    });
    const auto rowsMoved = [this] {
        // Inserted or removed rows shift the rows after them, so nothing held for the old rows is
        // kept.
        filter_.forgetAll();
        apply();
    };
    connect(model_, &QAbstractItemModel::rowsInserted, this, rowsMoved);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, rowsMoved);
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                // Only the changed columns are forgotten; an invalid range forgets all. A bar that
                // is not filtering shows nothing that depends on the change, so it does not run.
                if (from.isValid() && to.isValid())
                    filter_.forgetColumns(static_cast<size_t>(from.column()),
                                          static_cast<size_t>(to.column()));
                else
                    filter_.forgetAll();
                if (filtering_)
                    apply();
            });
    connect(model_, &QAbstractItemModel::headerDataChanged, this, &FilterBar::refreshColumns);
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // Moving to a row the filter hides, for example by a command that jumps to a
                // record, closes the filter so the row can be seen.
                if (filtering_ && current.isValid() && view_->isRowHidden(current.row()))
                    setOpen(false);
            });
}

void FilterBar::addCondition() {
    ConditionRow row{};
    // All of the row's widgets are children of box, so deleting box deletes the whole row.
    row.box = new QWidget(this);
    row.column = new QComboBox(row.box);
    fillColumnChoices(row.column);
    row.test = new QComboBox(row.box);
    for (const char* test : kTests)
        row.test->addItem(QString::fromLatin1(test));
    row.text = new QLineEdit(row.box);
    row.text->setPlaceholderText(QStringLiteral("text or number"));
    row.text->setClearButtonEnabled(true);
    fitPlaceholder(row.text);
    row.andLabel = new QLabel(QStringLiteral("and"), row.box);
    row.upTo = new QLineEdit(row.box);
    row.upTo->setPlaceholderText(QStringLiteral("number"));
    fitPlaceholder(row.upTo);
    // The upper end and its "and" show only for between; the test's signal switches them.
    row.andLabel->hide();
    row.upTo->hide();
    row.remove =
        toolButton(QStringLiteral("\u2212"), QStringLiteral("Remove this condition"), row.box);
    auto* layout = new QHBoxLayout(row.box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row.column);
    layout->addWidget(row.test);
    layout->addWidget(row.text, 2);
    layout->addWidget(row.andLabel);
    layout->addWidget(row.upTo, 1);
    layout->addWidget(row.remove);
    rowsLayout_->addWidget(row.box);

    // The lambdas capture widget pointers, not the local row, which is copied into rows_ and would
    // leave any reference to it dangling.
    QWidget* box = row.box;
    QComboBox* test = row.test;
    QLabel* andLabel = row.andLabel;
    QLineEdit* upTo = row.upTo;
    connect(row.column, &QComboBox::currentIndexChanged, this, &FilterBar::applyNow);
    connect(row.test, &QComboBox::currentIndexChanged, this, [this, test, andLabel, upTo] {
        const bool range = test->currentIndex() == static_cast<int>(Test::Between);
        andLabel->setVisible(range);
        upTo->setVisible(range);
        applyNow();
    });
    for (QLineEdit* edit : {row.text, row.upTo}) {
        // Typing waits for the pause through typing_; Enter applies at once.
        connect(edit, &QLineEdit::textChanged, typing_, [this] { typing_->start(); });
        connect(edit, &QLineEdit::returnPressed, this, &FilterBar::applyNow);
    }
    // Removal finds the row by its box, since the row's index changes as other rows go.
    connect(row.remove, &QToolButton::clicked, this, [this, box] { removeCondition(box); });
    rows_.push_back(row);
    nameRows();
}

void FilterBar::removeCondition(QWidget* box) {
    // With one row left it is emptied instead of removed, so the bar never has zero rows.
    if (rows_.size() == 1) { // the last condition is emptied instead
        rows_.front().text->clear();
        rows_.front().upTo->clear();
        applyNow();
        return;
    }
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [box](const ConditionRow& r) { return r.box == box; }),
                rows_.end());
    // Out of the bar at once (its names are taken by the rows that follow); deleted once the
    // click that removed it has returned.
    box->hide();
    // Taken from its parent at once, so the object names it held no longer clash with the rows
    // that take them over; deleted later because the clicked signal of its own remove button is
    // still on the stack.
    box->setParent(nullptr);
    box->deleteLater();
    nameRows();
    applyNow();
}

// Names follow the rows' order, so the first condition is always number 0.
void FilterBar::nameRows() {
    // Removing row 0 of three makes the former rows 1 and 2 into FilterText0 and FilterText1,
    // spoken as numbers 1 and 2.
    for (size_t i = 0; i < rows_.size(); ++i) {
        const QString n = QString::number(i);
        const QString spoken = QStringLiteral(" %1").arg(i + 1);
        const ConditionRow& r = rows_[i];
        r.column->setObjectName(prefix_ + QStringLiteral("FilterColumn") + n);
        r.column->setAccessibleName(subject_ + QStringLiteral(" filter column") + spoken);
        r.test->setObjectName(prefix_ + QStringLiteral("FilterTest") + n);
        r.test->setAccessibleName(subject_ + QStringLiteral(" filter test") + spoken);
        r.text->setObjectName(prefix_ + QStringLiteral("FilterText") + n);
        r.text->setAccessibleName(subject_ + QStringLiteral(" filter text") + spoken);
        r.upTo->setObjectName(prefix_ + QStringLiteral("FilterUpTo") + n);
        r.upTo->setAccessibleName(subject_ + QStringLiteral(" filter upper end") + spoken);
        r.remove->setObjectName(prefix_ + QStringLiteral("FilterRemove") + n);
        r.remove->setAccessibleName(subject_ + QStringLiteral(" remove filter condition") + spoken);
    }
}

void FilterBar::fillColumnChoices(QComboBox* box) {
    // The column index chosen before is kept, and the signals are blocked so that rebuilding the
    // list triggers no apply.
    const QVariant kept = box->currentData();
    const QSignalBlocker quiet(box);
    box->clear();
    // kAnyColumn is the first choice and the one used when nothing else matches.
    box->addItem(QStringLiteral("All columns"), FilterCondition::kAnyColumn);
    const int columns = model_->columnCount();
    for (int c = 0; c < columns; ++c) {
        const QString header = model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // The margin before Name holds no field: nothing to filter by.
        if (c == 0 && header.trimmed().isEmpty())
            continue;
        box->addItem(header.trimmed().isEmpty() ? QStringLiteral("(column %1)").arg(c) : header, c);
    }
    // A new box, whose kept data is invalid, starts on "All columns"; a kept column that no longer
    // exists (findData gives -1) also falls back to it.
    const int at = kept.isValid() ? box->findData(kept) : 0;
    box->setCurrentIndex(at < 0 ? 0 : at);
}

void FilterBar::refreshColumns() {
    for (const ConditionRow& r : rows_)
        fillColumnChoices(r.column);
}

void FilterBar::toggle() {
    setOpen(!open_);
}

void FilterBar::setOpen(bool open) {
    // Calling it with the state it already has does nothing, so no extra run starts.
    if (open == open_)
        return;
    open_ = open;
    setVisible(open);
    // The pending typing run is dropped because apply() runs at the end anyway.
    typing_->stop();
    if (open) {
        // A first condition not yet written starts on the column the user is in.
        ConditionRow& first = rows_.front();
        const QModelIndex current = view_->currentIndex();
        // Only an unwritten first condition is moved to the current column; one the user has
        // written keeps its column.
        if (first.text->text().isEmpty() && current.isValid())
            first.column->setCurrentIndex(first.column->findData(current.column()));
        first.text->setFocus();
        first.text->selectAll();
    } else if (isAncestorOf(QApplication::focusWidget())) {
        view_->setFocus();
    }
    // Opening runs the conditions; closing leaves none in force, so apply() shows every row.
    apply();
}

bool FilterBar::closeForAnotherFile() {
    const std::vector<FilterCondition> all = conditions();
    // Reports whether the bar was open with at least one condition in force, and closes it in
    // either case.
    const bool inForce = open_ && std::any_of(all.begin(), all.end(), [](const FilterCondition& c) {
                             return RowFilter::inForce(c);
                         });
    setOpen(false);
    return inForce;
}

void FilterBar::applyNow() {
    typing_->stop();
    apply();
}

std::vector<FilterCondition> FilterBar::conditions() const {
    std::vector<FilterCondition> out;
    for (const ConditionRow& r : rows_) {
        FilterCondition c;
        // "All columns" carries kAnyColumn; the others carry the model's column index.
        c.column = r.column->currentData().toInt();
        // A test box with nothing chosen (-1) is read as the first test; the index follows kTests,
        // which follows FilterCondition::Test.
        c.test = static_cast<Test>(std::max(0, r.test->currentIndex()));
        c.text = r.text->text();
        c.upTo = r.upTo->text();
        out.push_back(c);
    }
    return out;
}

std::vector<Condition> FilterBar::coreConditions() const {
    std::vector<Condition> out;
    for (const FilterCondition& c : conditions())
        if (RowFilter::inForce(c))
            out.push_back(coreCondition(c, ignoreCase_->isChecked()));
    return out;
}

std::vector<std::string> FilterBar::whereTexts() const {
    std::vector<std::string> out;
    // Empty unless a run's result is in force, so a closed or failed bar yields no --where text.
    if (filtering_)
        for (const Condition& c : coreConditions())
            out.push_back(printCondition(c, model_->table()));
    return out;
}

void FilterBar::setConditions(const std::vector<FilterCondition>& conditions, bool ignoreCase) {
    // While settingRows_ is set, apply() returns at once, so the many signals from rebuilding the
    // rows run nothing; the applyNow at the end runs once and also stops the typing timer the
    // setText calls started.
    settingRows_ = true;
    // At least one row is kept: three rows and no conditions leave one row, which is then emptied
    // with a default FilterCondition.
    while (rows_.size() > std::max<size_t>(1, conditions.size()))
        removeCondition(rows_.back().box);
    while (rows_.size() < conditions.size())
        addCondition();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const FilterCondition c = i < conditions.size() ? conditions[i] : FilterCondition{};
        const ConditionRow& r = rows_[i];
        // A column missing from the box falls back to index 0, "All columns".
        r.column->setCurrentIndex(std::max(0, r.column->findData(c.column)));
        r.test->setCurrentIndex(static_cast<int>(c.test));
        r.text->setText(c.text);
        r.upTo->setText(c.upTo);
    }
    ignoreCase_->setChecked(ignoreCase);
    settingRows_ = false;
    applyNow();
}

void FilterBar::takeConditionsText() {
    const Table& table = model_->table();
    // A refusal tints the box red, puts the reason in its tooltip and, when the parser knows the
    // position, moves the cursor to it.
    const auto refuse = [this](const QString& why, int at) {
        conditionsText_->setToolTip(plainTip(why));
        conditionsText_->setStyleSheet(QStringLiteral("background: #ffd6d6;"));
        if (at >= 0)
            conditionsText_->setCursorPosition(at);
    };
    std::vector<Condition> typed;
    try {
        typed = parseConditions(conditionsText_->text().toStdString(), table);
    } catch (const ConditionSyntaxError& e) {
        refuse(QString::fromStdString(e.what()), static_cast<int>(e.column));
        return;
    } catch (const ExpectedProblem& e) {
        refuse(QString::fromStdString(e.what()), -1);
        return;
    }
    // The bar holds one case setting for all its text tests.
    std::optional<bool> ignoreCase;
    std::vector<FilterCondition> rows;
    for (const Condition& c : typed) {
        // Conditions the bar has no row for are refused whole; none of the typed conditions is
        // taken.
        const std::optional<FilterCondition> row = barCondition(c);
        if (!row) {
            refuse(QStringLiteral("The filter bar cannot hold \u201c%1\u201d (lists and drops "
                                  "are for the command line's --where)")
                       .arg(QString::fromStdString(printCondition(c, table))),
                   -1);
            return;
        }
        // Numeric tests have no case setting. "name contains/i orc and tag contains elf" is
        // refused: the first text test ignores case and the second does not.
        if (!isNumericTest(c.test)) {
            if (ignoreCase && *ignoreCase != c.ignoreCase) {
                refuse(QStringLiteral("The filter bar ignores case in every text test or in "
                                      "none: give /i to all of them or to none"),
                       -1);
                return;
            }
            ignoreCase = c.ignoreCase;
        }
        rows.push_back(*row);
    }
    // With no text test typed, the checkbox keeps its current setting.
    setConditions(rows, ignoreCase.value_or(ignoreCase_->isChecked()));
}

void FilterBar::showConditionsText() {
    // A text being typed stays until Enter takes it.
    if (conditionsText_->hasFocus() && conditionsText_->isModified())
        return;
    // Printed from the conditions in force only, so empty rows leave no trace; the tooltip and
    // tint a refusal left are reset.
    conditionsText_->setText(
        QString::fromStdString(printConditions(coreConditions(), model_->table())));
    conditionsText_->setToolTip(
        QStringLiteral("The conditions as text, as --where takes them; Enter applies a typed one"));
    conditionsText_->setStyleSheet({});
}

void FilterBar::showProblems() {
    const std::vector<FilterCondition> all = conditions();
    for (size_t i = 0; i < rows_.size(); ++i) {
        // conditions() is built from rows_ in order, so all[i] belongs to rows_[i]; an empty
        // problem clears the tint.
        const QString problem = RowFilter::problem(all[i]);
        for (QLineEdit* edit : {rows_[i].text, rows_[i].upTo}) {
            edit->setToolTip(plainTip(problem));
            edit->setStyleSheet(problem.isEmpty() ? QString()
                                                  : QStringLiteral("background: #ffd6d6;"));
        }
    }
}

void FilterBar::apply() {
    if (settingRows_)
        return;
    ++generation_; // a run under way is for conditions or a table that are gone
    const std::vector<FilterCondition> all = conditions();
    // The rows' problems and the conditions' text are brought up to date even when the bar is
    // closed.
    showProblems();
    showConditionsText();
    const bool inForce = open_ && std::any_of(all.begin(), all.end(), [](const FilterCondition& c) {
                             return RowFilter::inForce(c);
                         });
    failure_.clear();
    // With nothing in force nothing is pending, and every row is shown with the record count.
    if (!inForce) {
        stale_ = false;
        showShown(false);
        return;
    }
    // Run once the change that asked for it is complete: a command that changes the table twice
    // in a row is not refused its second change by the first one's run.
    stale_ = true;
    schedule();
}

void FilterBar::schedule() {
    // At most one call is queued; the flag drops as it starts, so a later change can queue
    // another.
    if (scheduled_)
        return;
    scheduled_ = true;
    jobs().soon(this, [this] {
        scheduled_ = false;
        startRun();
    });
}

void FilterBar::startRun() {
    if (!stale_ || jobs().running(this))
        return; // a run under way runs again when it ends
    // The conditions, case and generation are read now; the worker gets copies, and endRun
    // compares the generation with generation_.
    const std::vector<FilterCondition> all = conditions();
    const bool ignoreCase = ignoreCase_->isChecked();
    const unsigned generation = generation_;
    try {
        // The table is read on a worker; it takes no edits until the run ends.
        jobs().run<std::vector<char>>(
            {.what = QStringLiteral("Filtering the %1").arg(subject_),
             .called = QStringLiteral("a filter"),
             .owner = this,
             .parent = this,
             .reads = {&model_->document()},
             .doing = "filtered",
             .haltsOnClose = true},
            [this, all, ignoreCase](JobProgress& progress) {
                // filter_ calls the halt test as it goes, so HALT! or closing the window can stop
                // the run.
                return filter_.match(all, ignoreCase, [&progress] { return progress.halted(); });
            },
            [this, generation](std::vector<char> flags) { endRun(generation, std::move(flags)); },
            [this](std::exception_ptr error) {
                // After endRun closes the note and timer, the bar is marked not stale but failed,
                // so it shows every record with the error text while shownRows refuses on an open
                // bar; the error is rethrown.
                endRun(0, {});
                stale_ = false;
                failure_ = QStringLiteral("the filter ended with an error");
                showShown(false);
                std::rethrow_exception(error);
            });
    } catch (const ExpectedProblem&) {
        return; // the table is being replaced: tried again once it is in
    }
    // The delay lets a short run end before any note appears.
    haltOffer_->start(haltOfferDelayMs());
}

void FilterBar::offerHalt() {
    // One note at a time, and none once the run has ended.
    if (note_ || !jobs().running(this))
        return;
    // A run that lasts offers HALT! in a window-modal note, so no input reaches the table that
    // the run is reading meanwhile.
    note_ = std::make_unique<QProgressDialog>(QStringLiteral("Filtering the records..."),
                                              QStringLiteral("HALT!"), 0, 0, this);
    note_->setObjectName(prefix_ + QStringLiteral("FilterHalt"));
    note_->setWindowTitle(QString::fromLatin1(kAppTitle));
    note_->setWindowModality(Qt::WindowModal);
    note_->setMinimumDuration(0);
    // Pressing HALT! halts only this bar's job; endRun then resets note_, which closes the note.
    connect(note_.get(), &QProgressDialog::canceled, this, [this] { jobs().halt(this); });
    note_->show();
}

void FilterBar::endRun(unsigned generation, std::vector<char> flags) {
    haltOffer_->stop();
    // The HALT offer and its note end with every run, whatever its result.
    note_.reset();
    if (generation != generation_) {
        startRun(); // asked again meanwhile: this run's rows are not those asked for now
        return;
    }
    stale_ = false;
    // A failure text from filter_ means the flags are not used: the failed condition's text box is
    // tinted and every row is shown.
    failure_ = filter_.failure();
    const bool inForce = failure_.isEmpty();
    if (inForce)
        shown_ = std::move(flags);
    else
        showFailure(filter_.failedCondition());
    showShown(inForce);
}

void FilterBar::showShown(bool inForce) {
    const int records = model_->rowCount();
    int shown = records;
    if (inForce) {
        // The count shown is the number of rows whose flag is 1.
        shown = static_cast<int>(std::count(shown_.begin(), shown_.end(), 1));
        view_->showRows(&shown_);
    } else {
        shown_.clear();
        // The view is reset only when it was filtering, so an idle bar leaves the view alone.
        if (filtering_)
            view_->showRows(nullptr);
    }
    filtering_ = inForce;
    // For example "12 of 340 records", or the failure text followed by ": nothing is filtered".
    count_->setText(failure_.isEmpty() ? QStringLiteral("%1 of %2 records").arg(shown).arg(records)
                                       : failure_ + QStringLiteral(": nothing is filtered"));
    emit filterApplied();
}

void FilterBar::showFailure(int condition) {
    // An index outside the rows, such as -1 for no particular condition, tints nothing.
    if (condition < 0 || static_cast<size_t>(condition) >= rows_.size())
        return;
    QLineEdit* edit = rows_[static_cast<size_t>(condition)].text;
    edit->setToolTip(plainTip(failure_));
    edit->setStyleSheet(QStringLiteral("background: #ffd6d6;"));
}

void FilterBar::showFacets(int column) {
    QHeaderView* header = view_->horizontalHeader();
    // The popup opens under the column's header section, at x 0 when the section has scrolled off
    // to the left.
    const int x = header->sectionViewportPosition(column);
    showFacetsAt(column, header->mapToGlobal(QPoint(std::max(0, x), header->height())));
}

void FilterBar::showFacetsAt(int column, const QPoint& global) {
    if (column < 0 || column >= model_->columnCount())
        return;
    // The popup is made once and reused; its receiver reads facetColumn_, which is set on every
    // opening, so a value always goes to the column last shown.
    if (!facets_) {
        facets_ = new FacetPopup(prefix_, this);
        connect(facets_, &FacetPopup::valueChosen, this,
                [this](const QString& value) { addValueCondition(facetColumn_, value); });
    }
    facetColumn_ = column;
    QString header = model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    if (header.trimmed().isEmpty())
        header = QStringLiteral("(column %1)").arg(column);
    Facet facet;
    QString problem;
    // Counted here, on the window's thread: a 20,000-record column takes a few milliseconds, and
    // the rows come from the filter's last run, which a run still to come would make stale.
    try {
        // shownRows throws while a run is pending or failed on an open bar; the popup then shows
        // that problem instead of values.
        facet = facetOf(model_->table(), shownRows(), static_cast<size_t>(column));
    } catch (const ExpectedProblem& e) {
        problem = QString::fromStdString(e.what());
    }
    facets_->move(global);
    facets_->show(header, facet, problem);
}

void FilterBar::addValueCondition(int column, const QString& value) {
    if (column < 0 || column >= model_->columnCount())
        return;
    FilterCondition c;
    c.column = column;
    // The bar reads an empty text as no condition; the empty cell is the one that matches ^$.
    c.test = value.isEmpty() ? Test::Regex : Test::Is;
    // Choosing "orc" in column 3 adds "column 3 equals orc"; choosing the empty value adds a
    // regular expression for the empty cell.
    c.text = value.isEmpty() ? QStringLiteral("^$") : value;
    // A closed bar's kept conditions are not in force: the value is counted without them, so it
    // is the only condition. An open bar's empty rows make room for it.
    std::vector<FilterCondition> kept;
    if (open_)
        for (const FilterCondition& row : conditions())
            if (!row.text.trimmed().isEmpty() || !row.upTo.trimmed().isEmpty())
                kept.push_back(row);
    kept.push_back(c);
    // Whether the bar was open is read before setConditions, which applies nothing on a closed
    // bar; setOpen(true) then opens it and runs the new conditions.
    const bool wasOpen = open_;
    setConditions(kept, ignoreCase_->isChecked());
    if (!wasOpen)
        setOpen(true);
    // Focus returns to the table, where the filtered records now are.
    view_->setFocus();
}

RowSubset FilterBar::shownRows() const {
    // The rows of a run still to come are not chosen yet: acting on those the last run chose
    // would act on records of conditions or a table that are gone.
    if (stale_ && open_)
        throw ExpectedProblem("The filter is still choosing the records, so the command was not "
                              "run; try again once it is done.");
    // A filter that could not run has not chosen any records: acting on all of them, or on those
    // a run cut short had reached, would not be what the operator asked for.
    if (!failure_.isEmpty() && open_)
        throw ExpectedProblem("The filter could not be applied (" + failure_.toStdString() +
                              "), so the command was not run.");
    // With no filter in force the default RowSubset is returned rather than a list of rows.
    if (!filtering_)
        return {};
    std::vector<size_t> rows;
    // Row 0 of the table holds the column keys, as columnWords reads them, so the records' flags
    // are taken from row 1 on.
    for (size_t r = 1; r < shown_.size(); ++r)
        if (shown_[r])
            rows.push_back(r);
    return RowSubset::shown(std::move(rows));
}

} // namespace aethrian::ui
