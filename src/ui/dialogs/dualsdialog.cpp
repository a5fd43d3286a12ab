/*
 * Builds the modeless Duals dialog, which makes a dual item from two rows of the item table. For
 * each of the two boxes, the user selects a row on the item page and presses its "<" button. pick
 * copies that row's ID into the box, puts its name in the box's tooltip, stores the row number as
 * text in a hidden label, and renders the combined name. Once both hidden labels hold a row,
 * recompute fills grade and shot boxes from recomputeDual. Add passes both rows, the typed ID and
 * the shown values to addDual and applies the resulting edit to the item document.
 */
#include "ui/dialogs/dualsdialog.h"

#include "generators/duals.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace aethrian::ui {

namespace {

// A line edit with an object name; the read-only display boxes below pass an empty name and
// enabled false.
QLineEdit* edit(const char* name, QWidget* parent, bool enabled = true) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(enabled);
    return e;
}

} // namespace

DualsDialog::DualsDialog(TablePage* itemPage, QWidget* parent)
    : QDialog(parent), itemPage_(itemPage) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Duals..."));
    setModal(false);
    // Stays on top of the main window so rows can be selected on the item page while the dialog is
    // open.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* grid = new QGridLayout(this);
    main_ = edit("Edit1", this);
    second_ = edit("Edit2", this);
    auto* pickMain = button("Button1", "<", this);
    auto* pickSecond = button("Button2", "<", this);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("Label4"));
    name_->setAlignment(Qt::AlignCenter);
    mainRow_ = new QLabel(this);
    mainRow_->setObjectName(QStringLiteral("Label5"));
    // The two hidden labels hold the picked row numbers as text; recompute and Add parse them back
    // with toULongLong.
    mainRow_->hide();
    secondRow_ = new QLabel(this);
    secondRow_->setObjectName(QStringLiteral("Label6"));
    secondRow_->hide();
    id_ = edit("Edit3", this);
    grade_ = edit("Edit4", this);
    soulshots_ = edit("Edit16", this);
    spiritshots_ = edit("Edit15", this);
    auto* add = button("Button3", "Add", this);
    int r = 0;
    grid->addWidget(new QLabel(QStringLiteral("Main"), this), r, 0);
    grid->addWidget(main_, r, 1);
    grid->addWidget(pickMain, r++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Second"), this), r, 0);
    grid->addWidget(second_, r, 1);
    grid->addWidget(pickSecond, r++, 2);
    grid->addWidget(name_, r++, 0, 1, 3);
    const std::pair<const char*, QLineEdit*> boxes[] = {
        {"ID", id_}, {"Grade", grade_}, {"SS", soulshots_}, {"SpS", spiritshots_}};
    for (const auto& [label, box] : boxes) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
        grid->addWidget(box, r++, 1);
    }
    // Shown for orientation; the generator computes none of these values.
    for (const char* label : {"Type", "Physical Dmg", "Random Dmg", "Critical", "Hit Modify",
                              "Atk Speed", "Magical Dmg", "Can Penet.", "Dual fHit r."}) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), r, 0);
        grid->addWidget(edit("", this, false), r++, 1);
    }
    for (const char* label : {"Warriors Algorithm", "Thieves Algorithm", "Mages Algorithm"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(label), this);
        radio->setEnabled(false);
        // Only the Warriors button is checked; all three are disabled, so the choice cannot
        // change.
        radio->setChecked(label[0] == 'W');
        grid->addWidget(radio, r++, 0, 1, 2);
    }
    grid->addWidget(add, r, 1);
    connect(pickMain, &QPushButton::clicked, this, &DualsDialog::Button1Click);
    connect(pickSecond, &QPushButton::clicked, this, &DualsDialog::Button2Click);
    connect(add, &QPushButton::clicked, this, &DualsDialog::Button3Click);
}

void DualsDialog::pick(QLineEdit* box, QLabel* rowLabel) {
    runGuarded(this, [&] {
        // Row 0 means no selection, and rows past the table's end are ignored, so the box keeps
        // its earlier pick.
        const size_t row = selectedCell(itemPage_).first;
        const Table& t = itemPage_->model()->table();
        if (row == 0 || row >= t.rowCount())
            return;
        box->setText(QString::fromUtf8(t.cell(row, kIdColumn)));
        box->setToolTip(QString::fromUtf8(t.cell(row, kNameColumn)));
        // The name is built from both tooltips on each pick, so after the first pick one of them
        // is still empty.
        name_->setText(QString::fromStdString(
            dualName(main_->toolTip().toStdString(), second_->toolTip().toStdString())));
        rowLabel->setText(QString::number(row));
        recompute();
    });
}

void DualsDialog::recompute() {
    // Nothing is computed until both rows are picked, so the grade and shot boxes keep what they
    // held.
    if (mainRow_->text().isEmpty() || secondRow_->text().isEmpty())
        return;
    const DualValues v = recomputeDual(itemPage_->model()->table(), mainRow_->text().toULongLong(),
                                       secondRow_->text().toULongLong());
    grade_->setText(QString::fromStdString(v.grade));
    soulshots_->setText(QString::fromStdString(v.soulshots));
    spiritshots_->setText(QString::fromStdString(v.spiritshots));
}

void DualsDialog::Button1Click() {
    pick(main_, mainRow_);
}
void DualsDialog::Button2Click() {
    pick(second_, secondRow_);
}

void DualsDialog::Button3Click() {
    runGuarded(this, [this] {
        LogListSink log(itemPage_->log());
        // The name shown since the picks, even if a Name cell was edited after them.
        DualValues v{grade_->text().toStdString(), soulshots_->text().toStdString(),
                     spiritshots_->text().toStdString(), name_->text().toStdString()};
        TableModel* model = itemPage_->model();
        model->document().apply(addDual(model->table(), mainRow_->text().toULongLong(),
                                        secondRow_->text().toULongLong(), id_->text().toStdString(),
                                        v, log));
    });
}

} // namespace aethrian::ui
