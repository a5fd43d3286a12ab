#include "ui/menubar.h"

#include "app/version.h"
#include "ui/editcommands.h"
#include "ui/mainwindow.h"
#include "ui/memory.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/checkpage.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/tableview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>

namespace aethrian::ui {

namespace {

constexpr const char* kGettingStarted = R"(# Getting started

1. **File > Open...** (Ctrl+O) and pick one or more server files: `npcdata.txt`, `itemdata.txt`,
   `skilldata.txt`, `petdata.txt` or a side file. Each goes to the page its name selects, which
   comes to the front with the file loaded. **File > Open server folder...** (Ctrl+Shift+O) fills
   every page's path box from a server's folder instead, without loading anything.
2. Edit cells in place (type, or double-click). **Edit** copies and pastes blocks of cells
   (Ctrl+C, Ctrl+V, as tab-separated text a spreadsheet understands), inserts, duplicates and
   deletes records; every command is one undo step (Ctrl+Z, Ctrl+Y).
3. Find what you need: **Edit > Find** (Ctrl+F) by name, **Go to ID** (Ctrl+G), **Find and
   replace** (Ctrl+H), **View > Filter rows** (Ctrl+Shift+F) to see only some records.
4. Change many values at once from the table's right-click menu: change values, add a drop, fill
   or round a column.
5. **Tools > Check everything** checks the server's files against each other.
6. **File > Save** (Ctrl+S) writes the table back to its file; the title shows `*` while it holds
   unsaved edits. **File > Close** (Ctrl+W, or the X beside Load) empties the table; X during a
   load stops it.
)";

QString aboutText() {
    return QStringLiteral("<h3>Aethrian Script Editor</h3><p>Version %1</p>"
                          "<p>Proprietary software: all rights reserved.</p><p>Built with Qt %2 "
                          "(running on Qt %3).</p>")
        .arg(QString::fromUtf8(kVersion), QStringLiteral(QT_VERSION_STR),
             QString::fromLatin1(qVersion()));
}

// A text window of the Help menu, made once and shown again.
void showTextWindow(QWidget* parent, const QString& name, const QString& title, const QString& text,
                    bool markdown) {
    auto* dialog = parent->findChild<QDialog*>(name);
    if (!dialog) {
        dialog = new QDialog(parent);
        dialog->setObjectName(name);
        dialog->setWindowTitle(title);
        auto* browser = new QTextBrowser(dialog);
        browser->setObjectName(name + QStringLiteral("Text"));
        browser->setOpenExternalLinks(true);
        markdown ? browser->setMarkdown(text) : browser->setHtml(text);
        auto* close = new QPushButton(QStringLiteral("Close"), dialog);
        QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::close);
        auto* layout = new QVBoxLayout(dialog);
        layout->addWidget(browser);
        layout->addWidget(close, 0, Qt::AlignRight);
        dialog->resize(markdown ? 640 : 380, markdown ? 480 : 220);
    }
    dialog->show();
    dialog->raise();
}

FilterBar* filterBarOf(const TableTarget& t) {
    if (auto* page = qobject_cast<TablePage*>(t.page))
        return page->filterBar();
    if (auto* pet = qobject_cast<PetPage*>(t.page))
        return pet->filterBar();
    return nullptr;
}

void saveTable(const TableTarget& t, bool as) {
    if (auto* page = qobject_cast<TablePage*>(t.page))
        as ? page->saveClick() : page->save();
    else if (auto* pet = qobject_cast<PetPage*>(t.page))
        as ? pet->saveClick() : pet->save();
}

void closeTable(const TableTarget& t) {
    if (auto* page = qobject_cast<TablePage*>(t.page))
        page->closeFile();
    else if (auto* pet = qobject_cast<PetPage*>(t.page))
        pet->closeFile();
}

// An editor that has not loaded anything shows one empty row, which holds nothing to act on.
bool holdsRecords(const Table& table) {
    if (table.recordCount() != 1)
        return table.recordCount() > 1;
    const Table::Row& row = table.row(1);
    return std::any_of(row.begin(), row.end(), [](const std::string& c) { return !c.empty(); });
}

bool hasRecords(const TableTarget* t) {
    return t && holdsRecords(t->model->table());
}

} // namespace

MenuBar::MenuBar(MainWindow* window, EditCommands* edit)
    : QObject(window), window_(window), targets_(tableTargets(window)),
      baseTitle_(window->windowTitle()) {
    buildFile();
    buildEdit(edit);
    buildView();
    buildTools();
    buildHelp();
    // At once, not later: a disabled entry's shortcut does nothing, so a stale state would swallow
    // the first Ctrl+V after a load or a copy.
    const auto soon = [this] { refresh(); };
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>())
        connect(tabs, &QTabWidget::currentChanged, this, soon);
    for (const TableTarget& t : targets_) {
        connect(t.model, &TableModel::modifiedChanged, this, soon);
        connect(t.model, &QAbstractItemModel::modelReset, this, soon);
        connect(t.model, &QAbstractItemModel::rowsInserted, this, soon);
        connect(t.model, &QAbstractItemModel::rowsRemoved, this, soon);
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, soon);
    refresh();
}

QMenu* MenuBar::menu(const QString& name, const QString& caption) {
    QMenu* m = window_->menuBar()->addMenu(caption);
    m->setObjectName(name);
    connect(m, &QMenu::aboutToShow, this, &MenuBar::refresh);
    return m;
}

QAction* MenuBar::add(QMenu* m, const QString& name, const QString& caption,
                      std::function<void()> run, const QString& keys) {
    QAction* a = m->addAction(keys.isEmpty() ? caption : caption + QLatin1Char('\t') + keys);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this,
            [this, run = std::move(run)] { runGuarded(window_, run); });
    return a;
}

void MenuBar::buildFile() {
    QMenu* file = menu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    QAction* open = add(file, QStringLiteral("FileOpen"), QStringLiteral("&Open..."), [this] {
        FileRequest request{false, kTextFilter};
        request.dialog = QStringLiteral("open.files");
        request.many = true;
        const QStringList files = chooseFiles(window_, request);
        if (!files.isEmpty())
            window_->openFiles(files);
    });
    open->setShortcut(QKeySequence::Open);
    QMenu* recent = file->addMenu(QStringLiteral("Open &Recent"));
    recent->setObjectName(QStringLiteral("FileRecentMenu"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecent(recent); });
    // The window's own shortcut opens the folder; the entry names it.
    add(
        file, QStringLiteral("FileOpenServerFolder"), QStringLiteral("Open server &folder..."),
        [this] {
            if (auto* shortcut =
                    window_->findChild<QShortcut*>(QStringLiteral("OpenServerFolderShortcut")))
                emit shortcut->activated();
        },
        QStringLiteral("Ctrl+Shift+O"));
    file->addSeparator();
    QAction* save = add(
        file, QStringLiteral("FileSave"), QStringLiteral("&Save"),
        [this] {
            if (const TableTarget* t = currentTarget(targets_))
                saveTable(*t, false);
        },
        QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
    QAction* saveAs =
        add(file, QStringLiteral("FileSaveAs"), QStringLiteral("Save &as..."), [this] {
            if (const TableTarget* t = currentTarget(targets_))
                saveTable(*t, true);
        });
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QAction* close = add(file, QStringLiteral("FileClose"), QStringLiteral("&Close"), [this] {
        if (const TableTarget* t = currentTarget(targets_))
            closeTable(*t);
    });
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    QAction* quit = add(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"),
                        [this] { window_->close(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    const auto onTable = [this] { return currentTarget(targets_) != nullptr; };
    enabledWhen_.emplace_back(save, onTable);
    enabledWhen_.emplace_back(saveAs, onTable);
    // A table holding a file or records can be closed.
    enabledWhen_.emplace_back(close, [this] {
        const TableTarget* t = currentTarget(targets_);
        return t && (!t->model->document().path().empty() || hasRecords(t));
    });
}

void MenuBar::fillRecent(QMenu* recent) {
    recent->clear();
    QStringList paths;
    for (PathBox* box : window_->findChildren<PathBox*>())
        for (const QString& path : box->recent())
            if (!paths.contains(path) && paths.size() < 20)
                paths << path;
    for (const QString& path : paths) {
        QAction* a = recent->addAction(path);
        connect(a, &QAction::triggered, this, [this, path] { window_->openFiles({path}); });
    }
    if (paths.isEmpty())
        recent->addAction(QStringLiteral("(none yet)"))->setEnabled(false);
}

void MenuBar::runPopupCommand(const TableTarget& t, const char* npcName, const char* otherName) {
    const bool npc = t.page == window_->npcEditor();
    QMenu* popup =
        window_->popupMenu(npc ? QStringLiteral("PopupMenu1") : QStringLiteral("PopupMenu3"));
    // The shared menu acts on the table it was last opened on: this one now.
    popup->setProperty("sourceWidget", QVariant::fromValue<QObject*>(t.view));
    window_->action(QString::fromLatin1(npc ? npcName : otherName))->trigger();
}

void MenuBar::buildEdit(EditCommands* edit) {
    QMenu* m = menu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    const auto target = [this] { return currentTarget(targets_); };
    QAction* undo = add(
        m, QStringLiteral("EditUndo"), QStringLiteral("&Undo"),
        [target] {
            if (const TableTarget* t = target())
                t->model->document().undo();
        },
        QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText));
    QAction* redo = add(
        m, QStringLiteral("EditRedo"), QStringLiteral("&Redo"),
        [target] {
            if (const TableTarget* t = target())
                t->model->document().redo();
        },
        QStringLiteral("Ctrl+Y"));
    enabledWhen_.emplace_back(undo, [target] {
        const TableTarget* t = target();
        return t && t->model->document().canUndo();
    });
    enabledWhen_.emplace_back(redo, [target] {
        const TableTarget* t = target();
        return t && t->model->document().canRedo();
    });
    m->addSeparator();
    const auto rows = [target] { return hasRecords(target()); };
    for (QAction* a : edit->actions()) {
        if (a->objectName() == QLatin1String("InsertRecordAction"))
            m->addSeparator();
        m->addAction(a);
        if (a == edit->pasteAction())
            enabledWhen_.emplace_back(
                a, [rows] { return rows() && !QGuiApplication::clipboard()->text().isEmpty(); });
        else if (a->objectName() == QLatin1String("InsertRecordAction"))
            enabledWhen_.emplace_back(a, [target] { return target() != nullptr; });
        else
            enabledWhen_.emplace_back(a, rows);
        if (a->objectName() == QLatin1String("DeleteCellsAction"))
            m->addSeparator();
    }
    m->addSeparator();
    const auto popupEntry = [&](const char* name, const QString& caption, const char* npc,
                                const char* other, const QString& keys) {
        QAction* a = add(
            m, QString::fromLatin1(name), caption,
            [this, target, npc, other] {
                if (const TableTarget* t = target())
                    runPopupCommand(*t, npc, other);
            },
            keys);
        enabledWhen_.emplace_back(a, rows);
    };
    popupEntry("EditFind", QStringLiteral("&Find..."), "Search1", "NewSearch1",
               QStringLiteral("Ctrl+F"));
    popupEntry("EditFindNext", QStringLiteral("Find &next"), "Findnext1", "Findnext2",
               QStringLiteral("F3"));
    const auto windowCommand = [&](const char* name, const QString& caption, const char* command,
                                   const QString& keys) {
        QAction* a = add(
            m, QString::fromLatin1(name), caption,
            [this, command] {
                window_->findChild<QAction*>(QString::fromLatin1(command))->trigger();
            },
            keys);
        enabledWhen_.emplace_back(a, rows);
    };
    windowCommand("EditFindReplace", QStringLiteral("Find and &replace..."), "FindReplaceAction",
                  QStringLiteral("Ctrl+H"));
    windowCommand("EditGoToId", QStringLiteral("&Go to ID..."), "GoToIdAction",
                  QStringLiteral("Ctrl+G"));
}

TableView* MenuBar::viewOnScreen() const {
    if (const TableTarget* t = currentTarget(targets_))
        return qobject_cast<TableView*>(t->view);
    for (TableView* view : window_->findChildren<TableView*>())
        if (view->isVisible() && isCurrentPage(view))
            return view;
    return nullptr;
}

void MenuBar::buildView() {
    QMenu* m = menu(QStringLiteral("ViewMenu"), QStringLiteral("&View"));
    const auto target = [this] { return currentTarget(targets_); };
    QAction* filter = add(
        m, QStringLiteral("ViewFilter"), QStringLiteral("&Filter rows"),
        [target] {
            if (const TableTarget* t = target())
                if (FilterBar* bar = filterBarOf(*t))
                    bar->toggle();
        },
        QStringLiteral("Ctrl+Shift+F"));
    enabledWhen_.emplace_back(filter, [target] { return target() != nullptr; });
    freeze_ =
        add(m, QStringLiteral("ViewFreeze"), QStringLiteral("Free&ze Name, Type and ID"), [this] {
            if (TableView* view = viewOnScreen())
                view->setFreezeEnabled(freeze_->isChecked());
        });
    freeze_->setCheckable(true);
    enabledWhen_.emplace_back(freeze_, [this] { return viewOnScreen() != nullptr; });
    log_ = add(m, QStringLiteral("ViewLog"), QStringLiteral("The &log"), [this, target] {
        if (const TableTarget* t = target(); t && t->log)
            t->log->parentWidget()->setVisible(log_->isChecked());
    });
    log_->setCheckable(true);
    enabledWhen_.emplace_back(log_, [target] {
        const TableTarget* t = target();
        return t && t->log;
    });
    QAction* rates =
        add(m, QStringLiteral("ViewRatesByLevel"), QStringLiteral("&Rates by level"), [this] {
            for (ComparePage* page : window_->findChildren<ComparePage*>())
                if (page->ratesButton() && page->ratesButton()->isEnabled()) {
                    window_->showPage(page);
                    page->showRatesByLevel();
                }
        });
    enabledWhen_.emplace_back(rates, [this] {
        for (ComparePage* page : window_->findChildren<ComparePage*>())
            if (page->ratesButton() && page->ratesButton()->isEnabled())
                return true;
        return false;
    });
}

void MenuBar::buildTools() {
    QMenu* m = menu(QStringLiteral("ToolsMenu"), QStringLiteral("&Tools"));
    add(m, QStringLiteral("ToolsCheckEverything"), QStringLiteral("&Check everything"), [this] {
        auto* page = window_->findChild<CheckEverythingPage*>();
        window_->showPage(page);
        page->run();
    });
    m->addSeparator();
    const auto command = [&](const char* name, const QString& caption, const char* action,
                             TablePage* needs) {
        QAction* a = add(m, QString::fromLatin1(name), caption, [this, action] {
            window_->action(QString::fromLatin1(action))->trigger();
        });
        enabledWhen_.emplace_back(a, [needs] { return holdsRecords(needs->model()->table()); });
    };
    command("ToolsGenerateNpcPch", QStringLiteral("Generate &NPC_PCH"), "GenerateNPCPCH1",
            window_->npcEditor());
    command("ToolsGenerateItemPch", QStringLiteral("Generate &ITEM_PCH"), "GenerateITEMPCH1",
            window_->itemEditor());
    command("ToolsDuals", QStringLiteral("Make a &duals..."), "Duals1", window_->itemEditor());
    // The recipe panel's own show/hide toggle, so the menu and Ctrl+Shift+R stay one action.
    if (QAction* recipe = window_->findChild<QAction*>(QStringLiteral("ShowRecipePanel"))) {
        m->addSeparator();
        recipe->setText(QStringLiteral("Tuning &recipe panel"));
        m->addAction(recipe);
    }
}

void MenuBar::buildHelp() {
    QMenu* m = menu(QStringLiteral("HelpMenu"), QStringLiteral("&Help"));
    add(m, QStringLiteral("HelpGettingStarted"), QStringLiteral("&Getting started"), [this] {
        showTextWindow(window_, QStringLiteral("GettingStartedWindow"),
                       QStringLiteral("Getting started"), QString::fromUtf8(kGettingStarted), true);
    });
    add(m, QStringLiteral("HelpAbout"), QStringLiteral("&About"), [this] {
        showTextWindow(window_, QStringLiteral("AboutWindow"),
                       QStringLiteral("About Aethrian Script Editor"), aboutText(), false);
    });
}

void MenuBar::refresh() {
    for (const auto& [action, test] : enabledWhen_)
        action->setEnabled(test());
    if (const TableView* view = viewOnScreen())
        freeze_->setChecked(view->freezeEnabled());
    const TableTarget* t = currentTarget(targets_);
    log_->setChecked(t && t->log && t->log->parentWidget()->isVisibleTo(t->page));
    retitle(t);
}

void MenuBar::retitle(const TableTarget* t) {
    if (!t) {
        window_->setWindowTitle(baseTitle_);
        window_->setWindowModified(false);
        return;
    }
    const RecordDocument& doc = t->model->document();
    const QString name =
        doc.path().empty() ? t->name : QFileInfo(QString::fromStdString(doc.path())).fileName();
    window_->setWindowTitle(QStringLiteral("%1[*] - %2").arg(name, baseTitle_));
    window_->setWindowModified(doc.modified());
}

} // namespace aethrian::ui
