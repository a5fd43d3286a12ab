/*
 * Builds a client item page: a path box and Load button above two tabs, a Text View pane with its
 * own Save button and a Table View grid shown through the given TableModel. Load, a file dropped
 * on the box, or a load request from the box (such as pressing Enter) all read the named file as a
 * client dump. The dump's text fills the pane and its table replaces the model's document. Save
 * writes the pane's text to a file the user picks, and each action reports its failures through
 * runGuarded.
 */
#include "ui/pages/clientitempage.h"

#include "app/errors.h"
#include "app/version.h"
#include "checks/pch.h"
#include "generators/clientdump.h"
#include "records/document/recordkind.h"
#include "records/document/tableio.h"
#include "ui/busybutton.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/tablepage.h"
#include "ui/panelimits.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"
#include "ui/workspace.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace aethrian::ui {

// itemNames is kept for loadClick, where it chooses between the item-name dump marks and the plain
// item marks.
ClientItemPage::ClientItemPage(const ClientItemPageNames& names, TableModel* model, bool itemNames,
                               QWidget* parent)
    : QWidget(parent), model_(model), itemNames_(itemNames) {
    path_ = new PathBox(names.pathBox, names.subject + QStringLiteral(" file"), this);
    auto* loadBtn = button(names.load, QStringLiteral("Load"), this);
    tabs_ = new QTabWidget(this);
    auto* text = new QWidget(tabs_);
    text->setObjectName(names.pane + QStringLiteral("TextView"));
    pane_ = makePane(names.pane, names.subject + QStringLiteral(" text"), text);
    auto* save = button(names.pane + QStringLiteral("Save"), QStringLiteral("Save"), text);
    auto* textLayout = new QVBoxLayout(text);
    textLayout->addWidget(save, 0, Qt::AlignRight);
    textLayout->addWidget(pane_, 1);
    auto* table = new QWidget(tabs_);
    table->setObjectName(names.grid + QStringLiteral("TableView"));
    view_ = makeTableView(names.grid, names.subject + QStringLiteral(" table"), model_, table);
    // loadClick sets these same four widths again once the document has been reset.
    setFirstColumnWidths(view_, {35, 59, 199, 90});
    auto* tableLayout = new QVBoxLayout(table);
    tableLayout->addWidget(view_);
    tabs_->addTab(text, QStringLiteral("Text View"));
    tabs_->addTab(table, QStringLiteral("Table View"));
    // Index 1 is the Table View, so the page opens on the grid.
    tabs_->setCurrentIndex(1);

    auto* bar = new QHBoxLayout;
    bar->addWidget(path_, 1);
    bar->addWidget(loadBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs_, 1);
    connect(loadBtn, &QPushButton::clicked, this, &ClientItemPage::loadClick);
    connect(path_, &PathBox::fileDropped, this, &ClientItemPage::loadClick);
    connect(path_, &PathBox::loadRequested, this, &ClientItemPage::loadClick);
    connect(save, &QPushButton::clicked, this, [this] {
        runGuarded(this,
                   [&] { savePaneToChosenFile(this, pane_, kTextFilter, QStringLiteral("txt")); });
    });
}

void ClientItemPage::loadClick() {
    runGuarded(this, [this] {
        // Both size checks run before anything is shown, so a file too large for the pane leaves
        // the text and the table as they were.
        const std::string path = path_->usePath();
        // The text view shows the file: past a pane's limits, neither view takes it.
        requirePaneFileSize(path);
        ClientDumpFile dump =
            loadClientDumpFile(path, itemNames_ ? kItemNameDumpMarks : kItemDumpMarks);
        requirePaneLines(dump.text, path);
        setPaneText(pane_, toPaneText(dump.text));
        // The table takes the loaded path along with the rows, after the pane text has been set.
        model_->document().reset(std::move(dump.table), path);
        setFirstColumnWidths(view_, {35, 59, 199, 90});
    });
}

} // namespace aethrian::ui
