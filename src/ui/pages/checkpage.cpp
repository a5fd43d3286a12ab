#include "ui/pages/checkpage.h"

#include "app/errors.h"
#include "lint/lintreport.h"
#include "ui/messages.h"
#include "ui/models/findingsmodel.h"
#include "ui/pages/tablepage.h"
#include "ui/worker.h"
#include "ui/workspace.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace aethrian::ui {

namespace {

QString q(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

namespace {
constexpr int kMessageColumn = 4;
}

CheckEverythingPage::CheckEverythingPage(Workspace& workspace, const ServerSource& server,
                                         QWidget* parent)
    : QWidget(parent), workspace_(workspace), server_(server) {
    runBtn_ = new QPushButton(QStringLiteral("Check everything"), this);
    runBtn_->setObjectName(QStringLiteral("CheckEverythingRun"));
    haltBtn_ = new QPushButton(QStringLiteral("HALT!"), this);
    haltBtn_->setObjectName(QStringLiteral("CheckEverythingHalt"));
    auto* hint = new QLabel(
        QStringLiteral("Reads the files named in the path boxes (\"Open server folder...\" on "
                       "Settings and Info fills them) and runs every check they allow."),
        this);
    hint->setWordWrap(true);
    counts_ = new QLabel(this);
    counts_->setObjectName(QStringLiteral("CheckEverythingCounts"));
    counts_->setWordWrap(true);
    // Check names come from the folder's configuration: shown as they are, never as markup.
    counts_->setTextFormat(Qt::PlainText);
    checkFilter_ = new QComboBox(this);
    checkFilter_->setObjectName(QStringLiteral("CheckEverythingFilter"));
    checkFilter_->setAccessibleName(QStringLiteral("Show the findings of"));
    checkFilter_->addItem(QStringLiteral("All checks"), QString());
    checkFilter_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    model_ = new FindingsModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("CheckEverythingResults"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The message takes the room the other columns leave; a header click sorts the findings.
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->horizontalHeader()->setSectionResizeMode(kMessageColumn, QHeaderView::Stretch);
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Fitting the columns reads this many findings of each, not a thousand: on a large server
    // (60,000 findings) a thousand held the window for 50 ms after every run.
    view_->horizontalHeader()->setResizeContentsPrecision(200);
    view_->verticalHeader()->setResizeContentsPrecision(200);
    view_->setSortingEnabled(true);
    // One line a finding, as in the editors' tables: a long message is elided, its tip is the
    // row itself.
    view_->setWordWrap(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(tableRowHeight(view_->font()));
    // The severity reads first, beside the check that gave it.
    view_->horizontalHeader()->moveSection(FindingsModel::kSeverityColumn, 0);
    auto* bar = new QHBoxLayout;
    bar->addWidget(runBtn_);
    bar->addWidget(haltBtn_);
    bar->addStretch(1);
    bar->addWidget(checkFilter_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(hint);
    layout->addWidget(counts_);
    layout->addWidget(view_, 1);
    connect(runBtn_, &QPushButton::clicked, this, &CheckEverythingPage::run);
    connect(haltBtn_, &QPushButton::clicked, this, [this] { jobs().halt(this); });
    connect(view_, &QTableView::doubleClicked, this, &CheckEverythingPage::chooseFinding);
    connect(checkFilter_, &QComboBox::currentIndexChanged, this,
            [this] { model_->showCheck(checkFilter_->currentData().toString().toStdString()); });
}

void CheckEverythingPage::run() {
    runGuarded(this, [this] {
        jobs().refuseIfRunning(this);
        const ServerFiles files = server_.files();
        if (files.empty())
            throw ExpectedProblem(
                "No server file is named: open a server folder or fill the path boxes first.");
        // The opened folder's configuration, as the command line's lint of that folder reads it.
        const LintConfig config = server_.lintConfig();
        const char divider = workspace_.divider;
        // The last run's counts would read as this run's while it runs.
        counts_->clear();
        // The checks read the files themselves, so they run on a worker and the findings
        // replace the list once complete.
        jobs().run<LintReport>(
            {.what = QStringLiteral("Check everything"),
             .called = QStringLiteral("Check everything"),
             .owner = this,
             .parent = this,
             .look = {.button = runBtn_, .idleCaption = QStringLiteral("Check everything")},
             .haltsOnClose = true},
            [files, config, divider](JobProgress& progress) {
                return lintServer(files, checksSkippedBy(config), divider, &progress,
                                  config.outliers, config.rules);
            },
            [this, config, fileCount = files.size()](LintReport report) {
                showReport(std::move(report), config, fileCount);
            });
    });
}

void CheckEverythingPage::showReport(LintReport report, const LintConfig& config,
                                     size_t fileCount) {
    report.root = server_.folder(); // where the configuration's per-path patterns start
    applyLintConfig(config, report);
    // An empty selection would show "0 findings" as if the server were clean.
    if (!report.halted && report.checksRun.empty() && report.findings.empty())
        throw ExpectedProblem("No check ran: every check is skipped by the folder's "
                              "configuration or lacks its files.");
    std::string text;
    for (const auto& [check, n] : countsPerCheck(report, report.findings))
        text += (text.empty() ? "" : ", ") + check + " " + std::to_string(n);
    counts_->setText(QStringLiteral("%1 findings in %2 files%3: %4")
                         .arg(report.findings.size())
                         .arg(fileCount)
                         .arg(report.halted ? QStringLiteral(" (halted)") : QString())
                         .arg(q(text)));
    // The checks of this run to choose from; the one chosen stays chosen while it still finds
    // something.
    std::set<std::string> checks;
    const std::string* last = nullptr; // a check's findings come together: one look each
    for (const Finding& f : report.findings)
        if (!last || *last != f.check) {
            checks.insert(f.check);
            last = &f.check;
        }
    const QString chosen = checkFilter_->currentData().toString();
    {
        const QSignalBlocker quiet(checkFilter_);
        checkFilter_->clear();
        checkFilter_->addItem(QStringLiteral("All checks"), QString());
        for (const std::string& check : checks)
            checkFilter_->addItem(q(check), q(check));
        checkFilter_->setCurrentIndex(std::max(0, checkFilter_->findData(chosen)));
    }
    model_->setFindings(std::move(report.findings),
                        checkFilter_->currentData().toString().toStdString());
    view_->resizeColumnsToContents();
    const QHeaderView* header = view_->horizontalHeader();
    model_->sort(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void CheckEverythingPage::chooseFinding(const QModelIndex& index) {
    if (index.isValid() && static_cast<size_t>(index.row()) < model_->findings().size())
        emit findingChosen(model_->findings()[static_cast<size_t>(index.row())]);
}

} // namespace aethrian::ui
