#include "ui/dialogs/recipepreview.h"

#include "app/numbers.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"

#include <QBrush>
#include <QColor>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace aethrian::ui {

namespace {

// A step lists at most this many cells: the list is for looking, the tables show them all.
constexpr size_t kCellsListed = 500;

QString cellLine(const Table& table, const CellChange& c) {
    return QStringLiteral("%1 %2: %3: %4 -> %5")
        .arg(QString::fromStdString(table.cell(c.row, kIdColumn)),
             QString::fromStdString(table.cell(c.row, kNameColumn)),
             QString::fromStdString(table.cell(0, c.col)), QString::fromStdString(c.before),
             QString::fromStdString(c.after));
}

} // namespace

QString recordLine(const RecipeRecordChange& change) {
    return (change.added ? QStringLiteral("added ") : QStringLiteral("removed ")) +
           QString::fromStdString(change.record);
}

RecipePreview::RecipePreview(RecipePlan plan, std::map<std::string, TableModel*> models,
                             ShowCell showCell, QWidget* parent)
    : QDialog(parent), plan_(std::move(plan)), showCell_(std::move(showCell)) {
    for (const auto& [kind, model] : models)
        models_[kind] = model;
    setObjectName(QStringLiteral("RecipePreview"));
    setWindowTitle(QStringLiteral("Apply recipe"));
    resize(720, 480);
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("RecipePreviewList"));
    list_->setHeaderHidden(true);
    list_->setAccessibleName(QStringLiteral("Steps and the cells they change"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("RecipePreviewApply"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("RecipePreviewCancel"));
    connect(apply, &QPushButton::clicked, this, &RecipePreview::applyPlan);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    QPushButton* next =
        buttons->addButton(QStringLiteral("Next change (F8)"), QDialogButtonBox::ActionRole);
    next->setObjectName(QStringLiteral("RecipePreviewNext"));
    next->setShortcut(Qt::Key_F8);
    next->setAutoDefault(false);
    connect(next, &QPushButton::clicked, this, &RecipePreview::nextChange);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nothing has changed yet. The cells below are "
                                                "highlighted in their tables."),
                                 this));
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);
    fillList();
    list_->expandAll();
    showCells(true);
    // On closing, not in the destructor: a preview still open when the window closes outlives
    // the window's models.
    connect(this, &QDialog::finished, this, [this] { showCells(false); });
}

void RecipePreview::fillList() {
    for (const RecipePlanStep& step : plan_.steps) {
        auto* item = new QTreeWidgetItem(list_);
        if (step.skipped) {
            item->setText(0, QString::fromStdString(step.skippedLine()));
            item->setForeground(0, QBrush(QColor(128, 128, 128)));
            continue;
        }
        item->setText(0, QString::fromStdString(step.report.line()));
        if (step.report.didNothing()) // matched no record, or changed no cell
            item->setBackground(0, QBrush(QColor(255, 190, 120)));
        const Table& table = models_.at(step.file)->table();
        for (const CellChange& c : step.cells)
            changes_.push_back({step.file, c.row, c.col});
        for (size_t i = 0; i < step.cells.size() && i < kCellsListed; ++i)
            new QTreeWidgetItem(item, {cellLine(table, step.cells[i])});
        if (step.cells.size() > kCellsListed)
            new QTreeWidgetItem(item, {QStringLiteral("... and %1 more cells")
                                           .arg(QString::fromStdString(
                                               withThousands(step.cells.size() - kCellsListed)))});
        // Cells of records the recipe adds show with those records, once applied.
        if (step.report.counted.empty() && step.report.cells > step.cells.size())
            new QTreeWidgetItem(item, {QStringLiteral("and %1 cells of records the recipe adds")
                                           .arg(QString::fromStdString(withThousands(
                                               step.report.cells - step.cells.size())))});
        for (const RecipeRecordChange& r : step.records)
            if (!r.added && r.row != 0)
                changes_.push_back({step.file, r.row, kNameColumn});
        for (size_t i = 0; i < step.records.size() && i < kCellsListed; ++i)
            new QTreeWidgetItem(item, {recordLine(step.records[i])});
        if (step.records.size() > kCellsListed)
            new QTreeWidgetItem(item, {QStringLiteral("... and %1 more records")
                                           .arg(QString::fromStdString(withThousands(
                                               step.records.size() - kCellsListed)))});
    }
}

void RecipePreview::nextChange() {
    if (changes_.empty())
        return;
    const Change& c = changes_[nextChange_++ % changes_.size()];
    if (TableModel* model = models_.at(c.file))
        showCell_(model, c.row, c.column);
}

void RecipePreview::showCells(bool on) {
    // The steps' cells, not the edits': an edit that adds or removes records puts its cells
    // where the records stand once it ran.
    std::map<std::string, std::vector<CellChange>> cells;
    for (const auto& entry : plan_.edits)
        cells[entry.first];
    if (on)
        for (const RecipePlanStep& step : plan_.steps)
            if (!step.skipped) {
                std::vector<CellChange>& of = cells[step.file];
                of.insert(of.end(), step.cells.begin(), step.cells.end());
            }
    for (const auto& [kind, of] : cells)
        if (TableModel* model = models_.at(kind))
            model->showPlannedCells(of);
}

void RecipePreview::applyPlan() {
    showCells(false);
    // The plan's edits fit the tables it was made on; any change since (an edit, an undo, a
    // load) is told by the documents themselves, whatever their views were told of it.
    const bool current = planIsCurrent(plan_, [this](const std::string& kind) {
        const auto at = models_.find(kind);
        return at != models_.end() && at->second ? &at->second->document() : nullptr;
    });
    if (!current) {
        showMessage(this, QStringLiteral("A table changed while the preview was open, so the "
                                         "recipe was not applied. Apply it again to see its "
                                         "effect on the tables as they are now."));
        reject();
        return;
    }
    bool done = false;
    runGuarded(this, [this, &done] {
        // A recipe over several tables is applied whole or not at all: a table a job holds (a
        // save) refuses before any other table has taken its edit.
        for (const auto& entry : plan_.edits)
            models_.at(entry.first)->document().refuseWhileHeld();
        for (auto& [kind, edit] : plan_.edits)
            models_.at(kind)->document().apply(std::move(edit));
        plan_.edits.clear();
        done = true;
        if (applied)
            applied(plan_);
    });
    if (!done) { // the preview stays, to be applied once the job is done
        showCells(true);
        return;
    }
    accept();
}

} // namespace aethrian::ui
