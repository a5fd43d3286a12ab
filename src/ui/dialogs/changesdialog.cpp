/*
 * Builds the Changes dialog, which applies one arithmetic operation to the selected NPC cell or to
 * its column, and runs that change. openFor rewrites the number boxes for the workspace divider
 * and sets the scope label to what an Execute would reach, then shows the dialog. RadioGroup1Click
 * swaps the "by" panel for the "from/to" panel when Warp is picked. Button1Click reads the boxes
 * into a ChangeDialog and passes it through prepareChange, then writes it back to the boxes. It
 * then plans the change with runValueChange and applies it to the NPC model with a recipe step.
 * The cellScope_ flag that openFor stores decides at Execute time whether one record changes or
 * the shown part of the column does.
 */
#include "ui/dialogs/changesdialog.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "recipes/recipeprint.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/tabletarget.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"
#include "ui/workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace aethrian::ui {

ChangesDialog::ChangesDialog(Workspace* workspace, TablePage* npcPage, QWidget* parent)
    : QDialog(parent), workspace_(workspace), npcPage_(npcPage) {
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Changes"));
    setModal(true);

    scope_ = new QLabel(this);
    scope_->setObjectName(QStringLiteral("ChangesScope"));
    // It names records and keys from the file, which may hold "<": shown as written, never as
    // markup.
    scope_->setTextFormat(Qt::PlainText);
    QFont bold = scope_->font();
    bold.setBold(true);
    scope_->setFont(bold);

    auto* group = new QGroupBox(QStringLiteral("Options"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    options_ = new QButtonGroup(this);
    auto* groupLayout = new QVBoxLayout(group);
    // The index of each label becomes its button id, and readBoxes casts that id straight to
    // ChangeOption, so this order decides which option each button yields; Warp is id 4, the id
    // openFor and RadioGroup1Click test for.
    const char* items[] = {"Add", "Subtract", "Multiply", "Divide", "Warp"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(items[i]), group);
        options_->addButton(r, i);
        groupLayout->addWidget(r);
    }
    // Multiply (id 2) with "by" set to 1.0 is the starting state, so an Execute straight after the
    // first opening multiplies by 1.0.
    options_->button(2)->setChecked(true);

    panel1_ = new QWidget(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    by_ = lineEdit(QStringLiteral("Edit1"), QStringLiteral("1.0"), panel1_);
    auto* p1 = new QHBoxLayout(panel1_);
    p1->addWidget(new QLabel(QStringLiteral("by"), panel1_));
    p1->addWidget(by_);
    p1->addWidget(new QLabel(QStringLiteral("Value can be decimal"), panel1_));

    panel3_ = new QWidget(this);
    panel3_->setObjectName(QStringLiteral("Panel3"));
    from_ = lineEdit(QStringLiteral("Edit12"), QStringLiteral("1.0"), panel3_);
    to_ = lineEdit(QStringLiteral("Edit13"), QStringLiteral("1.0"), panel3_);
    auto* p3 = new QHBoxLayout(panel3_);
    p3->addWidget(new QLabel(QStringLiteral("from"), panel3_));
    p3->addWidget(from_);
    p3->addWidget(new QLabel(QStringLiteral("X"), panel3_));
    p3->addWidget(new QLabel(QStringLiteral("to"), panel3_));
    p3->addWidget(to_);
    p3->addWidget(new QLabel(QStringLiteral("X"), panel3_));
    p3->addWidget(new QLabel(QStringLiteral("Value can be decimal"), panel3_));
    // Hidden because the checked option at start is Multiply; only Warp shows this panel, and
    // RadioGroup1Click switches between the two panels.
    panel3_->hide();

    auto* panel4 = new QWidget(this);
    panel4->setObjectName(QStringLiteral("Panel4"));
    smart_ = new QCheckBox(QStringLiteral("SMART"), panel4);
    smart_->setObjectName(QStringLiteral("smart1"));
    low_ = lineEdit(QStringLiteral("Edit14"), QStringLiteral("0.1"), panel4);
    high_ = lineEdit(QStringLiteral("Edit15"), QStringLiteral("1000.0"), panel4);
    auto* p4 = new QHBoxLayout(panel4);
    p4->addWidget(smart_);
    p4->addWidget(new QLabel(QStringLiteral("more than"), panel4));
    p4->addWidget(low_);
    p4->addWidget(new QLabel(QStringLiteral("less than"), panel4));
    p4->addWidget(high_);
    p4->addWidget(new QLabel(QStringLiteral("Values can be decimal"), panel4));

    auto* panel5 = new QWidget(this);
    panel5->setObjectName(QStringLiteral("Panel5"));
    panel5->setToolTip(QStringLiteral(
        "These options will work only for drop columns.\nOtherwise leave it on exclude Adena.\n\n"
        "- if exclude is active: if the voice [adena] is found it will remain unmodified. Other "
        "data will be modified.\n"
        "- if perform is active: only the voice [adena] will be edited (if found in the column). "
        "Other data will remain unmodified.\n\n"
        "n.b. if you use this option over a not drop column (like exp, sp, etc) this option will "
        "be ignored."));
    auto* exclude = new QRadioButton(QStringLiteral("exclude [Adena]"), panel5);
    exclude->setObjectName(QStringLiteral("RadioButton1"));
    exclude->setChecked(true);
    adenaOnly_ = new QRadioButton(QStringLiteral("perform only [Adena]"), panel5);
    adenaOnly_->setObjectName(QStringLiteral("RadioButton2"));
    auto* p5 = new QHBoxLayout(panel5);
    p5->addWidget(exclude);
    p5->addWidget(adenaOnly_);

    auto* execute = button(QStringLiteral("Button1"), QStringLiteral("Execute"), this);
    auto* close = button(QStringLiteral("Button2"), QStringLiteral("Close"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(execute);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scope_);
    layout->addWidget(group);
    layout->addWidget(panel1_);
    layout->addWidget(panel3_);
    layout->addWidget(panel4);
    layout->addWidget(panel5);
    layout->addLayout(buttons);
    // The size is measured while panel3 is hidden; openFor measures it again on each opening.
    setFixedSize(sizeHint());

    // The clicked id is ignored: RadioGroup1Click reads checkedId itself, so the lambda only drops
    // the argument.
    connect(options_, &QButtonGroup::idClicked, this, [this] { RadioGroup1Click(); });
    connect(execute, &QPushButton::clicked, this, &ChangesDialog::Button1Click);
    // Close only hides the dialog, so the same object with its typed texts and checked option is
    // shown again by the next openFor.
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void ChangesDialog::openFor(bool cellScope) {
    cellScope_ = cellScope;
    // The numbers are shown with the divider they will be read with, from the first opening on.
    for (QLineEdit* box : {by_, from_, to_, low_, high_})
        box->setText(
            QString::fromStdString(dotRem(box->text().toStdString(), workspace_->divider)));
    // What Execute would change, named before the user types: a column reaches only the records
    // the filter shows, which may be few of the file's.
    const auto [row, col] = selectedCell(npcPage_);
    const Table& table = workspace_->npcModel.table();
    scope_->setText(row == 0    ? QStringLiteral("No cell is selected: Execute changes nothing")
                    : cellScope ? cellReach(table, row, col)
                                : shownReach(table, col, *npcPage_->filterBar()));
    // Fixed in size as before, to the width the text now needs.
    setFixedSize(sizeHint());
    show();
    raise();
    activateWindow();
    // Under Warp the "by" box is hidden, so the focus goes to the "to" box instead.
    QLineEdit* value = options_->checkedId() == 4 ? to_ : by_;
    value->setFocus(Qt::PopupFocusReason);
    value->selectAll();
}

void ChangesDialog::RadioGroup1Click() {
    const bool warp = options_->checkedId() == 4;
    panel1_->setVisible(!warp);
    panel3_->setVisible(warp);
}

// Button 2 is checked at construction and a QButtonGroup is exclusive by default, so checkedId
// stays within 0..4 for the cast below.
ChangeDialog ChangesDialog::readBoxes() const {
    ChangeDialog d;
    d.option = static_cast<ChangeOption>(options_->checkedId());
    d.by = by_->text().toStdString();
    d.from = from_->text().toStdString();
    d.to = to_->text().toStdString();
    d.low = low_->text().toStdString();
    d.high = high_->text().toStdString();
    d.smart = smart_->isChecked();
    d.adenaOnly = adenaOnly_->isChecked();
    return d;
}

// Only the texts go back; the option, SMART and Adena choices are left as the user set them.
void ChangesDialog::writeBoxes(const ChangeDialog& d) {
    by_->setText(QString::fromStdString(d.by));
    from_->setText(QString::fromStdString(d.from));
    to_->setText(QString::fromStdString(d.to));
    low_->setText(QString::fromStdString(d.low));
    high_->setText(QString::fromStdString(d.high));
}

void ChangesDialog::Button1Click() {
    runGuarded(this, [this] {
        ChangeDialog d = readBoxes();
        try {
            // Whatever prepareChange leaves in d is written back to the boxes on every path below,
            // including failure, so the boxes show the texts as they were last read.
            prepareChange(d, workspace_->divider);
        } catch (const ExpectedProblem& e) {
            writeBoxes(d);
            hide(); // the dialog closes whether or not a message follows
            showMessage(this, QString::fromUtf8(e.what()));
            return;
        } catch (...) {
            writeBoxes(d);
            throw;
        }
        writeBoxes(d);
        hide();
        // The selection is read again at Execute time, after the dialog has closed.
        const auto [row, col] = selectedCell(npcPage_);
        // With no cell selected the dialog closes and nothing changes, as the scope label said.
        if (row == 0)
            return;
        LogListSink log(npcPage_->log());
        TableModel& model = workspace_->npcModel;
        try {
            // A cell scope changes only that record; a column scope changes the column, limited to
            // the rows the page shows.
            TableEdit edit =
                runValueChange(model.table(), d,
                               cellScope_ ? ChangeScope::record(row) : ChangeScope::wholeColumn(),
                               col, workspace_->divider, log, npcPage_->shownRows());
            // The recipe step names its records the same way the edit chose them: the one record's
            // keys for a cell, or the filter's where texts for a column. A replay then reaches the
            // same records.
            model.apply(std::move(edit),
                        recipeStep(cellScope_ ? recordWhere(model.table(), row)
                                              : npcPage_->filterBar()->whereTexts(),
                                   ChangeStep{recipeColumn(model.table(), col),
                                              recipeChange(d, workspace_->divider)}));
        } catch (...) {
            // The change plans everything before it applies: a failure leaves the table whole,
            // and the log says so under the line that announced the change.
            log.add("stopped: nothing was changed");
            // The failure still goes on to runGuarded after the log line.
            throw;
        }
    });
}

} // namespace aethrian::ui
