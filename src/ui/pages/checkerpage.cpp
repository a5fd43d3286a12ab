/*
 * Builds the NPCData Checker page and runs its rate estimate. The page has two grids of line
 * edits, one of editable 1x reference values and one of read-only results, a path box with a Check
 * button, and a read-only pane for the file's working text. Both grids are laid out from
 * kRateMarks, so reference edit i and result edit i belong to the same monster and column. A check
 * copies the references and the divider on the window's thread, then reads, decodes and checks the
 * file on a worker whose stages set the button's caption. The collected text and results reach the
 * widgets only when the job finishes.
 */
#include "ui/pages/checkerpage.h"

#include "app/errors.h"
#include "rates/rateschecker.h"
#include "records/document/tableio.h"
#include "records/text/textfile.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/tablepage.h"
#include "ui/panelimits.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"
#include "ui/worker.h"
#include "ui/workspace.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

namespace aethrian::ui {

namespace {

// The object names of one monster's row of edits, which tests find them by.
struct RateRowNames {
    const char *exp, *sp, *adena, *drop, *spoil;
};

// The object names of one grid of edits, by monster.
struct RateGridNames {
    RateRowNames orcGrunt, porta, karik;

    // The edit a rate mark's reference or result goes in, by the mark's monster and column
    // numbers.
    const char* of(const RateMark& mark) const {
        // The mark's monster picks the row in the order orc grunt, porta, karik, and its column
        // picks exp, sp, adena, drop, spoil. std::array::at throws std::out_of_range for a monster
        // above 2 or a column above 4 instead of reading past the array.
        const RateRowNames& row =
            *std::array{&orcGrunt, &porta, &karik}.at(static_cast<size_t>(mark.monster));
        return std::array{row.exp, row.sp, row.adena, row.drop, row.spoil}.at(
            static_cast<size_t>(mark.column));
    }
};

// The names are fixed per monster and column, so an edit keeps its name whatever order the marks
// are laid out in.
constexpr RateGridNames kReferenceEdits{
    .orcGrunt =
        {.exp = "Edit1", .sp = "Edit2", .adena = "Edit4", .drop = "Edit3", .spoil = "Edit5"},
    .porta = {.exp = "Edit10", .sp = "Edit9", .adena = "Edit8", .drop = "Edit7", .spoil = "Edit6"},
    .karik =
        {.exp = "Edit15", .sp = "Edit14", .adena = "Edit13", .drop = "Edit12", .spoil = "Edit11"},
};
constexpr RateGridNames kResultEdits{
    .orcGrunt =
        {.exp = "Edit17", .sp = "Edit18", .adena = "Edit20", .drop = "Edit19", .spoil = "Edit21"},
    .porta =
        {.exp = "Edit26", .sp = "Edit25", .adena = "Edit24", .drop = "Edit23", .spoil = "Edit22"},
    .karik =
        {.exp = "Edit31", .sp = "Edit30", .adena = "Edit29", .drop = "Edit28", .spoil = "Edit27"},
};

// Row 0 holds the column labels and column 0 the monster labels, so the mark at monster m and
// column c sits at grid cell (m + 1, c + 1). Only the reference grid relabels its first column.
// edits[i] is filled in kRateMarks order, which lets the caller pair a reference with its result
// by index alone.
QGroupBox* rateGrid(const QString& title, std::array<QLineEdit*, 15>& edits, bool reference,
                    QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    for (int c = 0; c < 5; ++c) {
        const QString label = reference && c == 0
                                  ? QStringLiteral("Exp rate")
                                  : QString::fromLatin1(kRateColumnLabels[static_cast<size_t>(c)]);
        grid->addWidget(new QLabel(label, group), 0, c + 1);
    }
    for (int m = 0; m < 3; ++m)
        grid->addWidget(
            new QLabel(QString::fromLatin1(kRateMonsterLabels[static_cast<size_t>(m)]), group),
            m + 1, 0);
    for (size_t i = 0; i < kRateMarks.size(); ++i) {
        const RateMark& mark = kRateMarks[i];
        // Named by the row and column labels beside it, which a screen reader does not connect.
        const QString place =
            QString::fromLatin1(kRateMonsterLabels[static_cast<size_t>(mark.monster)]) + ' ' +
            QString::fromLatin1(kRateColumnLabels[static_cast<size_t>(mark.column)]);
        auto* edit = withAccessibleName(new QLineEdit(group),
                                        reference ? QStringLiteral("1x reference ") + place
                                                  : place + QStringLiteral(" rate"));
        const RateGridNames& names = reference ? kReferenceEdits : kResultEdits;
        edit->setObjectName(QString::fromLatin1(names.of(mark)));
        // Reference edits start from the mark's default and stay editable, and a mark with an item
        // names it in the tooltip. Result edits get their text and tooltip only from a check.
        if (reference) {
            edit->setText(QString::fromLatin1(mark.referenceDefault));
            if (mark.item)
                edit->setToolTip(QString::fromLatin1(mark.item));
        } else {
            edit->setReadOnly(true);
        }
        grid->addWidget(edit, mark.monster + 1, mark.column + 1);
        edits[i] = edit;
    }
    return group;
}

} // namespace

CheckerPage::CheckerPage(Workspace* workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
    auto* header =
        new QLabel(QStringLiteral("This program will read an npcdata file and check some basic "
                                  "monsters to obtain what are the rates of the npcdata file."),
                   this);
    header->setWordWrap(true);
    path_ = new PathBox(QStringLiteral("Edit16"), QStringLiteral("NPCData Checker file"), this);
    check_ = new QPushButton(QStringLiteral("Check"), this);
    check_->setObjectName(QStringLiteral("Button1"));
    auto* bar = new QHBoxLayout;
    bar->addWidget(path_, 1);
    bar->addWidget(check_);
    auto* grids = new QHBoxLayout;
    grids->addWidget(rateGrid(QStringLiteral("1x Reference Data"), references_, true, this));
    grids->addWidget(rateGrid(QStringLiteral("Rates"), results_, false, this));
    memo_ = withAccessibleName(new QPlainTextEdit(this),
                               QStringLiteral("NPCData Checker working text"));
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* footnote =
        new QLabel(QStringLiteral("A quick estimate for when no 1x file is at hand: with one, "
                                  "compare the two files on the NPCData Compare page."),
                   this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addLayout(bar);
    layout->addLayout(grids);
    layout->addWidget(memo_, 1);
    layout->addWidget(footnote);
    connect(check_, &QPushButton::clicked, this, &CheckerPage::Button1Click);
    // A dropped file, or a load request from the path box, starts a check just as the button does.
    connect(path_, &PathBox::fileDropped, this, &CheckerPage::Button1Click);
    connect(path_, &PathBox::loadRequested, this, &CheckerPage::Button1Click);
}

namespace {

// What the check of a file made on its worker, shown on the window's thread in the order it came.
struct RatesShown {
    RatesRun run;
    std::optional<std::string> text; // the working text, once it was decoded and fits a pane
    std::vector<std::pair<size_t, RateResult>> results;
};

} // namespace

void CheckerPage::Button1Click() {
    runGuarded(this, [this] {
        // The job test and the size check both run on the window's thread before anything is
        // queued, so a refusal leaves the page as it was.
        jobs().refuseIfRunning(this);
        // The reference texts are read out of the widgets here because the worker lambda captures
        // only plain values: the path, the references and the divider.
        std::array<std::string, 15> references;
        for (size_t i = 0; i < references.size(); ++i)
            references[i] = references_[i]->text().toStdString();
        const std::string path = path_->usePath();
        requirePaneFileSize(path);
        const char divider = workspace_->divider;
        // The file is read, decoded and checked on a worker; its stages are the button's caption.
        jobs().run<RatesShown>(
            {.what = QStringLiteral("Checking the rates of %1").arg(path_->text()),
             .owner = this,
             .parent = this,
             .look = {.button = check_, .idleCaption = QStringLiteral("Check"), .working = false}},
            [path, references, divider](JobProgress& progress) {
                // The step callbacks fill shown and set the progress caption. shown is then
                // returned by value to the finishing handler.
                RatesShown shown;
                RatesSteps steps;
                steps.reading = [&] { progress.setCaption("Loading..."); };
                steps.decoding = [&] { progress.setCaption("Decoding..."); };
                steps.decoded = [&](const std::string& text) {
                    // Before any result, so the page keeps what it showed.
                    requirePaneLines(text, path);
                    shown.text = text;
                    progress.setCaption("Wait...");
                };
                steps.result = [&](size_t i, const RateResult& r) {
                    // Each result is kept with its mark index, the same index that results_ uses.
                    shown.results.emplace_back(i, r);
                };
                shown.run = checkRatesFile(path, references, divider, steps);
                return shown;
            },
            [this](RatesShown shown) {
                // On the window's thread, the pane is set only if decoding got that far. Each
                // reported result updates its read-only edit; a result without text keeps the
                // edit's old value but still replaces its tooltip.
                if (shown.text)
                    setPaneText(memo_, *shown.text);
                for (const auto& [i, r] : shown.results) {
                    if (r.text)
                        results_[i]->setText(QString::fromUtf8(*r.text));
                    results_[i]->setToolTip(plainTip(QString::fromUtf8(r.tooltip)));
                }
                // The run's error is rethrown only after the partial results are shown, so what
                // was checked before the failure stays visible.
                if (shown.run.error)
                    std::rethrow_exception(shown.run.error);
            });
    });
}

} // namespace aethrian::ui
