/*
 * A non-modal dialog that adds a drop, or a spoil entry, to NPC records. Its named line edits hold
 * the item, a value, a per-level part and a per-level-squared part for each of min, max and
 * chance, plus the NPC filters. settings() gathers them into AddDropSettings. "test it" previews
 * the values at one level. The other two buttons build a TableEdit on the NPC model, over the
 * filtered rows or over the selected row, and apply it together with a recipe step that can replay
 * it, logging to the NPC page. The scope line is refreshed on show and, while the dialog is
 * visible, whenever the filter or the current cell changes.
 */
#include "ui/dialogs/adddropdialog.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "recipes/recipeprint.h"
#include "records/table/npccolumns.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/tabletarget.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"
#include "ui/workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <random>

namespace aethrian::ui {

AddDropDialog::AddDropDialog(Workspace* workspace, TablePage* npcPage, QWidget* parent, bool spoil)
    : QDialog(parent), workspace_(workspace), npcPage_(npcPage), spoil_(spoil) {
    // The object name depends on the spoil flag, so the drop dialog and the spoil dialog can exist
    // side by side and still be told apart.
    setObjectName(spoil ? QStringLiteral("AddSpoilDialog") : QStringLiteral("TForm3"));
    setWindowTitle(spoil ? QStringLiteral("Add spoil to:") : QStringLiteral("Add drop to:"));
    setModal(false);
    auto* grid = new QGridLayout;
    // The boxes are kept by their names, which the dialog's texts use.
    const auto addBox = [this](const QString& name, const QString& text) {
        QLineEdit* edit = lineEdit(name, text, this);
        // Boxes are kept by object name for box(); a name used twice would replace the first entry
        // in the hash.
        boxes_.insert(name, edit);
        return edit;
    };
    grid->addWidget(new QLabel(QStringLiteral("Item name:"), this), 0, 0);
    grid->addWidget(addBox(QStringLiteral("Edit1"), {}), 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Value"), this), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("* level"), this), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("*level^2"), this), 1, 3);
    struct Row {
        const char* label;
        const char *v, *a, *b, *result;
        const char *dv, *da, *db;
    };
    // Each row holds a label, the three formula boxes, a result box that "test it" fills, and the
    // formula boxes' defaults. The defaults are written with a comma as the decimal mark.
    const Row rows[] = {{"min drop:", "Edit2", "Edit3", "Edit16", "Edit9", "1", "0", "0"},
                        {"max drop:", "Edit4", "Edit5", "Edit17", "Edit10", "1", "0", "0,001"},
                        {"% drop:", "Edit6", "Edit7", "Edit18", "Edit11", "0,01", "0", "0,00025"}};
    // Grid rows 0 and 1 hold the item name and the column headings, so the formula rows take rows
    // 2 to 4.
    int r = 2;
    for (const Row& row : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(row.label), this), r, 0);
        grid->addWidget(addBox(QString::fromLatin1(row.v), QString::fromLatin1(row.dv)), r, 1);
        grid->addWidget(addBox(QString::fromLatin1(row.a), QString::fromLatin1(row.da)), r, 2);
        grid->addWidget(addBox(QString::fromLatin1(row.b), QString::fromLatin1(row.db)), r, 3);
        auto* result = addBox(QString::fromLatin1(row.result), QStringLiteral("1"));
        grid->addWidget(result, r, 4);
        ++r;
    }
    const std::pair<const char*, const char*> filters[] = {
        {"minimum level required:", "Edit8"},
        {"clan required:", "Edit13"},
        {"kind (warrior, boss, etc):", "Edit14"},
        {"% that this drop will be added ", "Edit15"}};
    // The defaults follow the filters in order: minimum level 1, no clan, no kind, and 100
    // percent.
    const char* defaults[] = {"1", "", "", "100"};
    // r carries on from the formula rows, so the filters fill rows 5 to 8 and the test row lands
    // on row 9.
    for (size_t i = 0; i < 4; ++i, ++r) {
        grid->addWidget(new QLabel(QString::fromLatin1(filters[i].first), this), r, 0);
        grid->addWidget(
            addBox(QString::fromLatin1(filters[i].second), QString::fromLatin1(defaults[i])), r, 1);
    }
    grid->addWidget(new QLabel(QStringLiteral("test on level"), this), r, 0);
    grid->addWidget(addBox(QStringLiteral("Edit12"), QStringLiteral("15")), r, 1);
    auto* test = button(QStringLiteral("Button1"), QStringLiteral("test it"), this);
    grid->addWidget(test, r, 2);
    auto* all = button(QStringLiteral("Button2"), QStringLiteral("Add it to the Database"), this);
    auto* one = button(QStringLiteral("Button3"), QStringLiteral("only this cell"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(one);
    scope_ = new QLabel(this);
    scope_->setObjectName(QStringLiteral("AddDropScope"));
    scope_->setTextFormat(Qt::PlainText); // names from the file are shown as written
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scope_);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog stays open beside the table: what it names follows the filter and the selection.
    connect(npcPage_->filterBar(), &FilterBar::filterApplied, this, [this] {
        // A hidden dialog is not updated; showEvent catches up when it is opened again.
        if (isVisible())
            showScope();
    });
    connect(npcPage_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (isVisible())
            showScope();
    });
    connect(test, &QPushButton::clicked, this, &AddDropDialog::Button1Click);
    connect(all, &QPushButton::clicked, this, &AddDropDialog::Button2Click);
    connect(one, &QPushButton::clicked, this, &AddDropDialog::Button3Click);
}

void AddDropDialog::showEvent(QShowEvent* event) {
    // The scope is rebuilt before showing, so text left over from an earlier opening never
    // appears.
    showScope();
    QDialog::showEvent(event);
}

void AddDropDialog::showScope() {
    const Table& table = workspace_->npcModel.table();
    const size_t row = selectedCell(npcPage_).first;
    scope_->setText(QStringLiteral("Add it to the Database: %1, those that pass the tests below\n"
                                   "only this cell: %2")
                        .arg(shownReach(table, kGroupedDropColumn, *npcPage_->filterBar()),
                             row == 0 ? QStringLiteral("no cell is selected")
                                      : cellReach(table, row, kGroupedDropColumn)));
}

QLineEdit* AddDropDialog::box(const char* name) const {
    // An unknown name gives nullptr, which QHash::value returns by default, and the callers
    // dereference it. Names must match the ones made in the constructor.
    return boxes_.value(QString::fromLatin1(name));
}

AddDropSettings AddDropDialog::settings() const {
    const auto text = [this](const char* name) { return box(name)->text().toStdString(); };
    AddDropSettings s;
    s.item = text("Edit1");
    s.min = {text("Edit2"), text("Edit3"), text("Edit16")};
    s.max = {text("Edit4"), text("Edit5"), text("Edit17")};
    s.chance = {text("Edit6"), text("Edit7"), text("Edit18")};
    s.minLevel = text("Edit8");
    s.clan = text("Edit13");
    s.kind = text("Edit14");
    s.percent = text("Edit15");
    s.spoil = spoil_;
    return s;
}

void AddDropDialog::Button1Click() {
    runGuarded(this, [this] {
        const char divider = workspace_->divider;
        // A preview only: the table is untouched, and the level comes from the "test on level"
        // box, which starts at 15.
        const DropValues v = computeDrop(settings(), box("Edit12")->text().toStdString(), divider);
        box("Edit9")->setText(QString::fromStdString(v.min));
        box("Edit10")->setText(QString::fromStdString(v.max));
        box("Edit11")->setText(QString::fromStdString(v.chance));
    });
}

void AddDropDialog::Button2Click() {
    runGuarded(this, [this] {
        // The draw comes from a seed the recipe keeps, so the recorded step draws the same.
        const std::uint32_t seed = std::random_device{}();
        LogListSink log(npcPage_->log());
        TableModel& model = workspace_->npcModel;
        const AddDropSettings s = settings();
        // The edit reaches only the rows the filter shows now. The step records the filter's
        // conditions along with the settings and the seed, so a replay picks the same rows and
        // draws the same.
        TableEdit edit = addDropToDatabase(model.table(), s, workspace_->divider, log,
                                           percentDraw(seed), npcPage_->shownRows());
        model.apply(std::move(edit),
                    recipeStep(npcPage_->filterBar()->whereTexts(),
                               AddDropStep{recipeAddDrop(s, workspace_->divider), seed}));
    });
}

void AddDropDialog::Button3Click() {
    runGuarded(this, [this] {
        LogListSink log(npcPage_->log());
        TableModel& model = workspace_->npcModel;
        const size_t row = selectedCell(npcPage_).first;
        AddDropSettings s = settings();
        // The edit is built from the dialog's settings as entered. The overrides below change only
        // the copy the recipe step records.
        TableEdit edit = addDropToRow(model.table(), row, s, workspace_->divider, log);
        // One NPC takes the drop whatever its level, kind or clan, and without a draw.
        s.minLevel = "0";
        s.kind.clear();
        s.clan.clear();
        s.percent = "100";
        model.apply(std::move(edit),
                    recipeStep(recordWhere(model.table(), row),
                               AddDropStep{recipeAddDrop(s, workspace_->divider), 0}));
    });
}

} // namespace aethrian::ui
