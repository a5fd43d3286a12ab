/*
 * Builds the PetData page: a path box with Load and save buttons over a tab control whose Pet1 tab
 * holds a filter bar above the pet table view, beside a Generator tab. Loading, saving, closing
 * and the unsaved-edits question are all passed to one DocumentFile, which is given the model's
 * document, the path box, the save button and the divider, and keeps the page's file state. Each
 * action runs through runGuarded with the page as its widget. The save button asks for a file,
 * while Ctrl+S on the page saves in place.
 */
#include "ui/pages/petpage.h"

#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/tableview.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace aethrian::ui {

PetPage::PetPage(TableModel* model, QWidget* parent, const char* divider)
    : QWidget(parent), model_(model), file_({}) {
    pathBox_ = new PathBox(QStringLiteral("Edit55"), QStringLiteral("PetData file"), this);
    loadBtn_ = button(QStringLiteral("Button31"), QStringLiteral("Load"), this);
    saveBtn_ = button(QStringLiteral("Button30"), QStringLiteral("save"), this);
    // The pet table is written back as the item records it was read as.
    file_ = DocumentFile({.page = this,
                          .document = &model_->document(),
                          .pathBox = pathBox_,
                          .saveButton = saveBtn_,
                          .saveCaption = QStringLiteral("save"),
                          .divider = divider});
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("JvPetTab"));
    auto* generator = new QWidget(tabs_);
    generator->setObjectName(QStringLiteral("Generator"));
    auto* pet1 = new QWidget(tabs_);
    pet1->setObjectName(QStringLiteral("Pet1"));
    TableView* tableView =
        makeTableView(QStringLiteral("JvPetGrid1"), QStringLiteral("Pet table"), model_, pet1);
    view_ = tableView;
    // Starting pixel widths for the first four columns, before any file is read.
    setFirstColumnWidths(view_, {35, 136, 99, 101});
    tableView->setFreezeEnabled(true);
    // The filter bar works over the same model and view that the tab shows.
    filterBar_ = new FilterBar(model_, tableView, this, pet1);
    auto* petLayout = new QVBoxLayout(pet1);
    petLayout->addWidget(filterBar_);
    petLayout->addWidget(view_);
    tabs_->addTab(generator, QStringLiteral("Generator"));
    tabs_->addTab(pet1, QStringLiteral("Pet1"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(pathBox_, 1);
    bar->addWidget(loadBtn_);
    bar->addWidget(saveBtn_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(tabs_, 1);
    connect(loadBtn_, &QPushButton::clicked, this, &PetPage::loadClick);
    connect(saveBtn_, &QPushButton::clicked, this, &PetPage::saveClick);
    // A file dropped on the path box, or a load asked for from it, reads the file just as the Load
    // button does.
    connect(pathBox_, &PathBox::fileDropped, this, &PetPage::loadClick);
    connect(pathBox_, &PathBox::loadRequested, this, &PetPage::loadClick);
    auto* saveAction = new QAction(QStringLiteral("Save"), this);
    saveAction->setObjectName(QStringLiteral("JvPetGrid1SaveAction"));
    saveAction->setShortcut(QKeySequence::Save);
    // Ctrl+S fires only while focus is inside this page, so other pages' Save shortcuts do not
    // clash with it.
    saveAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(saveAction);
    // The shortcut is tied to save(), not saveClick(), so it writes back to the current path.
    connect(saveAction, &QAction::triggered, this, &PetPage::save);
}

void PetPage::loadClick() {
    runGuarded(this, [this] {
        // Both steps share one string: starting records the path shown before the read, and loaded
        // compares it with the path read.
        auto shownFile = std::make_shared<QString>();
        LoadSteps steps;
        steps.starting = [this, shownFile](const std::string&) {
            *shownFile = QString::fromStdString(file_.document().path());
        };
        steps.loaded = [this, shownFile](const LoadReport&) {
            // After a read, the first column goes back to 35 pixels and the rest fit their
            // contents.
            setFirstColumnWidths(view_, {35});
            fitColumnWidths(view_);
            // As on the editor pages: a filter chosen for another file does not carry over.
            if (!isSameFile(*shownFile, QString::fromStdString(file_.document().path())) &&
                filterBar_->closeForAnotherFile())
                if (auto* window = qobject_cast<QMainWindow*>(this->window()))
                    window->statusBar()->showMessage(
                        QStringLiteral("Filter turned off: it was chosen for another file"), 10000);
        };
        // The Load button and its idle caption go with the load, which runs the steps above around
        // the read.
        file_.load({.button = loadBtn_, .idleCaption = QStringLiteral("Load")}, std::move(steps));
    });
}

void PetPage::mayDropEdits(std::function<void()> then) {
    file_.mayDropEdits(std::move(then));
}

void PetPage::saveClick() {
    // "save" always asks for a file through saveAs, and save() below writes to the current path.
    runGuarded(this, [this] { file_.saveAs(); });
}

void PetPage::save() {
    runGuarded(this, [this] { file_.save(); });
}

void PetPage::closeFile() {
    runGuarded(this, [this] { file_.close(); });
}

} // namespace aethrian::ui
