/*
 * Runs one Compare page: two path boxes name the files, and Watch (Compare once the second box has
 * text) reads them on a worker through compareFiles, which reports each file's size as it is read.
 * The finished CompareRun sets the status line and the summary, then showResult puts its grid and
 * differing cells into the shared TableModel and lists the records the second file lacks. On a
 * page built with an x-rate name, Rates by level computes the grid's ratios on another worker and
 * charts them, and a click on the chart selects that row. F8 walks the grid from one differing
 * cell to the next.
 */
#include "ui/pages/comparepage.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "rates/rateschecker.h"
#include "records/document/tableio.h"
#include "records/text/textfile.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/rateschart.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/tableview.h"
#include "ui/worker.h"
#include "ui/workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>

namespace aethrian::ui {

// The divider is held by pointer and read at each run and each chart, so a later change by its
// owner applies to the next comparison.
ComparePage::ComparePage(const CompareMember& member, const ComparePageNames& names,
                         TableModel* model, QWidget* parent, char* divider)
    : QWidget(parent), member_(member), model_(model), divider_(divider) {
    first_ = new PathBox(names.firstPath, names.subject + QStringLiteral(" first file"), this);
    second_ = new PathBox(names.secondPath, names.subject + QStringLiteral(" second file"), this);
    firstSize_ = new QLabel(QStringLiteral("<size>"), this);
    firstSize_->setObjectName(names.firstSize);
    secondSize_ = new QLabel(QStringLiteral("<size>"), this);
    secondSize_->setObjectName(names.secondSize);
    run_ = new QPushButton(QStringLiteral("Watch"), this);
    run_->setObjectName(names.run);
    auto* halt = new QPushButton(QStringLiteral("HALT!"), this);
    halt->setObjectName(names.halt);
    // QString::section returns the whole caption when it has no space.
    const QString what = QString::fromLatin1(member.notFoundCaption).section(' ', 0, 0); // "NPCs"
    onlyDifferences_ = new QCheckBox(QStringLiteral("Show only records with differencies"), this);
    onlyDifferences_->setObjectName(names.onlyDifferences);
    showMissing_ =
        new QCheckBox(QStringLiteral("Show data of %1 not found on 2nd file").arg(what), this);
    showMissing_->setObjectName(names.showMissing);
    // Without an x-rate name, xRate_ and ratesButton_ stay null, and every later use tests them
    // first.
    if (!names.xRate.isEmpty()) {
        xRate_ = new QCheckBox(QStringLiteral("Show x rate of 1st file over 2nd file"), this);
        xRate_->setObjectName(names.xRate);
    }
    auto* legend = new QLabel(
        QStringLiteral(
            "Legenda: <> = record with differencies | N/A = record not found in 2nd file"),
        this);

    auto* paths = new QGridLayout;
    paths->addWidget(first_, 0, 0);
    paths->addWidget(firstSize_, 0, 1);
    paths->addWidget(second_, 1, 0);
    paths->addWidget(secondSize_, 1, 1);
    // Watch and HALT! each span both path rows.
    paths->addWidget(run_, 0, 2, 2, 1);
    paths->addWidget(halt, 0, 3, 2, 1);
    auto* boxes = new QVBoxLayout;
    boxes->addWidget(onlyDifferences_);
    boxes->addWidget(showMissing_);
    if (xRate_) {
        boxes->addWidget(xRate_);
        ratesButton_ = new QPushButton(QStringLiteral("Rates by level"), this);
        ratesButton_->setObjectName(names.grid + QStringLiteral("RatesByLevel"));
        ratesButton_->setToolTip(QStringLiteral(
            "Charts the experience, skill point and adena ratios of the compared NPCs by level"));
        // Stays disabled until showRun sees a paired x-rate run with at least one result row.
        ratesButton_->setEnabled(false);
        connect(ratesButton_, &QPushButton::clicked, this, &ComparePage::showRatesByLevel);
        auto* xRateRow = new QHBoxLayout;
        xRateRow->addWidget(xRate_);
        xRateRow->addWidget(ratesButton_);
        xRateRow->addStretch(1);
        boxes->addLayout(xRateRow);
    }
    boxes->addWidget(legend);
    status_ = new QLabel(this);
    status_->setObjectName(names.grid + QStringLiteral("Status"));
    boxes->addWidget(status_);

    auto* results = new QGroupBox(QStringLiteral("Results"), this);
    TableView* tableView = makeTableView(names.grid, names.table, model_, results);
    view_ = tableView;
    setFirstColumnWidths(view_, {38, 149, 86, 81});
    tableView->setFreezeEnabled(true);
    summary_ = new QLabel(results);
    summary_->setObjectName(names.grid + QStringLiteral("Summary"));
    summary_->setTextFormat(Qt::PlainText);
    auto* resultsLayout = new QVBoxLayout(results);
    resultsLayout->addWidget(view_);
    resultsLayout->addWidget(summary_);
    auto* missing = new QGroupBox(QString::fromLatin1(member.notFoundCaption), this);
    notFound_ =
        withAccessibleName(new QListWidget(missing), QString::fromLatin1(member.notFoundCaption));
    notFound_->setObjectName(names.notFound);
    auto* missingLayout = new QVBoxLayout(missing);
    missingLayout->addWidget(notFound_);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(results);
    split->addWidget(missing);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(paths);
    layout->addLayout(boxes);
    layout->addWidget(split, 1);

    auto* next = new QAction(QStringLiteral("Next difference"), this);
    next->setObjectName(names.grid + QStringLiteral("NextDifference"));
    next->setShortcut(Qt::Key_F8);
    // F8 acts only while the focus is inside this page, so the shortcuts of the other compare
    // pages do not clash with it.
    next->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(next);
    connect(next, &QAction::triggered, this, [this] { nextDifference(); });
    connect(run_, &QPushButton::clicked, this, &ComparePage::runClick);
    // Enter in either box runs Watch or Compare, whichever the boxes make it.
    connect(first_, &PathBox::loadRequested, this, &ComparePage::runClick);
    connect(second_, &PathBox::loadRequested, this, &ComparePage::runClick);
    connect(halt, &QPushButton::clicked, this, [this] { jobs().halt(this); });
    // Keeps the button's caption in step with whether a second file is named.
    connect(second_, &QLineEdit::textChanged, this, &ComparePage::secondChanged);
}

void ComparePage::secondChanged(const QString& text) {
    // Only the idle captions are swapped: while a job shows its busy caption, typing leaves the
    // caption alone, and the idle lambda in runClick sets it afterwards.
    if (!text.isEmpty() && run_->text() == QLatin1String("Watch"))
        run_->setText(QStringLiteral("Compare"));
    else if (text.isEmpty() && run_->text() == QLatin1String("Compare"))
        run_->setText(QStringLiteral("Watch"));
}

void ComparePage::runClick() {
    runGuarded(this, [this] {
        jobs().refuseIfRunning(this);
        // Only the first file is checked here; the second path goes to compareFiles as it is,
        // empty or not.
        const std::string first = first_->usePath();
        if (!fileExists(first))
            throw ExpectedProblem(member_.missingFileMessage);
        const std::string second = second_->usePath();
        // The idle caption is taken from the button now, so it reads Watch or Compare as the boxes
        // stand at the click.
        const JobSpec spec{
            .what = QStringLiteral("Comparing %1").arg(QFileInfo(first_->text()).fileName()),
            .called = QStringLiteral("a comparison"),
            .owner = this,
            .parent = this,
            .replaces = &model_->document(),
            .look = {.button = run_, .idleCaption = run_->text()},
            .haltsOnClose = true};
        // A refusal comes before anything is cleared, so a blocked run leaves the old results on
        // screen.
        jobs().refuseIfBlocked(spec);
        notFound_->clear();
        summary_->clear();
        // The grid is cleared before the files are read (a run over no lines gives the bare
        // header), so a read that fails shows no old rows.
        CompareResult empty;
        // showResult appends the blank last row to this bare grid as well, and it clears the
        // differing cells.
        compareRecords(member_, TextLines{}, nullptr, CompareOptions{}, empty);
        showResult(std::move(empty));
        if (ratesButton_)
            ratesButton_->setEnabled(false);
        CompareOptions options;
        options.onlyDifferences = onlyDifferences_->isChecked();
        options.showMissing = showMissing_->isChecked();
        // A page without the box never asks for ratios.
        options.xRate = xRate_ && xRate_->isChecked();
        // The divider is copied into the options here on the window's thread; the worker reads
        // only its copy.
        options.divider = *divider_;
        // After the busy caption: Compare or Watch as the second box reads now.
        const auto idle = [this] {
            run_->setText(second_->text().isEmpty() ? QStringLiteral("Watch")
                                                    : QStringLiteral("Compare"));
        };
        // Compared on a worker into a result apart, which replaces the grid once complete.
        jobs().run<CompareRun>(
            spec,
            [this, first, second, options](JobProgress& progress) {
                // The callback's index is 0 for the first file and any other value for the second.
                return compareFiles(
                    member_, first, second, options, &progress, [this](int i, std::uint64_t bytes) {
                        // Told on the worker: the label is set on the window's
                        // thread.
                        QMetaObject::invokeMethod(
                            this,
                            [this, i, bytes] {
                                (i == 0 ? firstSize_ : secondSize_)
                                    ->setText(QString::fromStdString(sizeText(bytes)));
                            },
                            Qt::QueuedConnection);
                    });
            },
            [this, idle, ratios = options.xRate](CompareRun run) {
                // The caption is restored before showRun, which may rethrow the run's error after
                // showing its rows.
                idle();
                showRun(std::move(run), ratios);
            },
            [idle](std::exception_ptr error) {
                idle();
                // The caption is restored before a worker failure is passed on.
                std::rethrow_exception(error);
            });
    });
}

void ComparePage::showRun(CompareRun run, bool xRate) {
    // Rows found before an error or a halt are shown all the same, a halt's as partial.
    status_->setText(run.result.halted
                         ? QStringLiteral("Compare halted after %1 of %2 records: the results "
                                          "shown are partial")
                               .arg(QString::fromStdString(withThousands(run.result.compared)),
                                    QString::fromStdString(withThousands(run.result.records)))
                         : QString());
    // Ratios are worth charting only when two files were paired; a run over only the first file
    // leaves the button disabled.
    const bool ratios = xRate && run.paired;
    summary_->setText(QString::fromStdString(compareSummary(run.result, run.paired)));
    showResult(std::move(run.result));
    if (ratesButton_) {
        // The grid always ends with showResult's blank row, so a run with no result rows gives a
        // rowCount of 1 and keeps the button disabled.
        ratesButton_->setEnabled(ratios && model_->rowCount() > 1);
        // A hidden chart is left alone; it is rebuilt the next time the button is clicked.
        if (ratesChart_ && ratesChart_->isVisible())
            drawRatesByLevel(); // an open chart follows the new results
    }
    // The error is raised only after the partial results are shown.
    if (run.error)
        std::rethrow_exception(run.error);
}

void ComparePage::showResult(CompareResult result) {
    // The blank row is appended before the swap, so the model's row count includes it.
    result.grid.appendRow(); // the grid's blank last row
    // Set before the new table: the views read both only once the document has swapped it in.
    model_->setDifferingCells(std::move(result.differs));
    model_->document().reset(std::move(result.grid));
    setFirstColumnWidths(view_, {38, 149, 86, 81});
    // The list was cleared in runClick, so it gathers only this run's names.
    for (const std::string& name : result.notFound)
        notFound_->addItem(QString::fromUtf8(name));
}

void ComparePage::showRatesByLevel() {
    runGuarded(this, [this] { drawRatesByLevel(); });
}

void ComparePage::drawRatesByLevel() {
    // The chart and its click connection are made once, on first use, and then reused.
    if (!ratesChart_) {
        ratesChart_ = new RatesChart(this);
        connect(ratesChart_, &RatesChart::rowClicked, this, [this](size_t gridRow) {
            const QModelIndex at =
                model_->index(static_cast<int>(gridRow) - 1, static_cast<int>(kNameColumn));
            view_->setCurrentIndex(at);
            view_->scrollTo(at);
            // Brings the page's window in front of the chart so the selected row can be seen.
            window()->raise();
        });
    }
    // The ratios of 20,000 pairs are read on a worker while the results stay as they are.
    using Chart = std::pair<std::vector<LevelRates>, std::array<std::vector<RatePoint>, 3>>;
    // Copied so the worker never reads through the page's pointer.
    const char divider = *divider_;
    // The worker reads the live table by reference; the spec lists it under reads.
    RecordDocument& results = model_->document();
    jobs().run<Chart>(
        {.what = QStringLiteral("Charting the rates by level"),
         .owner = this,
         .parent = this,
         .reads = {&results},
         .doing = "charted",
         .look = {.button = ratesButton_}},
        [&results, divider](JobProgress&) {
            std::vector<LevelRates> rates = ratesByLevel(results.table(), divider);
            auto places = ratePoints(rates);
            return Chart{std::move(rates), std::move(places)};
        },
        [this](Chart chart) {
            // The chart is drawn on the window's thread once both the rates and their points are
            // ready.
            ratesChart_->show(std::move(chart.first), std::move(chart.second));
        });
}

// The search starts at the cell right of the current one, or at (0,0) when nothing is current, and
// goes left to right, row by row, without wrapping. With 10 columns and (3,5) current, it tests
// (3,6) to (3,9), then (4,0) onward. At the end it returns false and the current cell stays where
// it was.
bool ComparePage::nextDifference() {
    const int rows = model_->rowCount();
    const int cols = model_->columnCount();
    const QModelIndex current = view_->currentIndex();
    int r = current.isValid() ? current.row() : 0;
    int c = current.isValid() ? current.column() + 1 : 0;
    // Each row after the first starts again at column 0.
    for (; r < rows; ++r, c = 0) {
        for (; c < cols; ++c) {
            if (model_->isDifference(r, c)) {
                view_->setCurrentIndex(model_->index(r, c));
                view_->scrollTo(model_->index(r, c));
                return true;
            }
        }
    }
    return false;
}

} // namespace aethrian::ui
