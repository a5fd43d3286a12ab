/*
 * Builds the editor's whole window and carries out its close. The constructor lays out a top page
 * control of NPCData, ITEMData and SKILLData groups, each filled by its build*Pages method, which
 * keeps the editor and compare pages in members and the side panes in workspace_.panes. It adds
 * the PetData page, the AI.obj page and a Settings group, then gathers those pages, the dialogs
 * and the command objects into one CommandTools bundle that CommandManager takes over. closeEvent,
 * askAboutTheJobs, waitThenClose and askBeforeClosing form one close path: running jobs are first
 * stopped or waited for, then each edited table is offered for saving in turn. Several of these
 * steps end by calling close() again, which re-enters closeEvent with member flags recording how
 * far the close has come.
 */
#include "ui/mainwindow.h"

#include "records/document/recordkind.h"
#include "records/document/skilltable.h"
#include "ui/checkcommands.h"
#include "ui/commands/commandmanager.h"
#include "ui/dialogs/adddropdialog.h"
#include "ui/dialogs/changesdialog.h"
#include "ui/dialogs/dualsdialog.h"
#include "ui/dialogs/exportwindow.h"
#include "ui/editcommands.h"
#include "ui/findcommands.h"
#include "ui/memory.h"
#include "ui/menubar.h"
#include "ui/messages.h"
#include "ui/navigation.h"
#include "ui/pages/aiobjpage.h"
#include "ui/pages/checkerpage.h"
#include "ui/pages/checkpage.h"
#include "ui/pages/clientitempage.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/droppanel.h"
#include "ui/pages/npcpchpage.h"
#include "ui/pages/panepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/querypage.h"
#include "ui/pages/settingspage.h"
#include "ui/pages/tablepage.h"
#include "ui/recipepanel.h"
#include "ui/serverfolder.h"
#include "ui/tablecommands.h"
#include "ui/tablestatus.h"
#include "ui/widgets/pathbox.h"
#include "ui/worker.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>

namespace aethrian::ui {

namespace {

// Keeps letters and digits only and appends "Page": "NPCData Editor" gives "NPCDataEditorPage",
// "Client:npcgrp" gives "ClientnpcgrpPage" and "AI.obj Editor" gives "AIobjEditorPage".
QString pageObjectName(const QString& caption) {
    QString name;
    for (QChar c : caption)
        if (c.isLetterOrNumber())
            name += c;
    return name + QStringLiteral("Page");
}

// F6 on a page control's tab bar enters the page in front: its own F6 (a table page's, which
// goes to the table first) where it has one, else its first control. The page's own key does
// not reach a tab bar, which sits outside the page.
void holdF6OnTabBars(QWidget* window) {
    // Only tab widgets that already exist when this runs get the action, which is why the
    // constructor calls it after every page is built.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        auto* enter = new QAction(QStringLiteral("Enter the page"), tabs->tabBar());
        enter->setObjectName(tabs->objectName() + QStringLiteral("EnterPage"));
        enter->setShortcut(QKeySequence(Qt::Key_F6));
        // WidgetShortcut makes F6 fire only while the tab bar itself has focus, so it does not
        // take F6 from the pages.
        enter->setShortcutContext(Qt::WidgetShortcut);
        tabs->tabBar()->addAction(enter);
        QObject::connect(enter, &QAction::triggered, tabs, [tabs] {
            QWidget* page = tabs->currentWidget();
            // Group pages are tab widgets themselves, so the walk goes down to the innermost page
            // in front: from the top control through NPCData to its current editor page.
            while (auto* inner = qobject_cast<QTabWidget*>(page))
                page = inner->currentWidget();
            if (!page)
                return;
            // A page's own F6 action is preferred, because it knows its first stop better than the
            // focus order does.
            for (QAction* own : page->actions())
                if (own->shortcut() == QKeySequence(Qt::Key_F6)) {
                    own->trigger();
                    return;
                }
            // The focus chain from the page is walked until it comes back to the page or ends. The
            // first widget inside the page that is visible, enabled and takes Tab focus gets the
            // focus; when none qualifies, focus stays on the tab bar.
            for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain())
                if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus)) {
                    w->setFocus(Qt::ShortcutFocusReason);
                    return;
                }
        });
    }
}

} // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(
        QStringLiteral("Aethrian - Kestrune - Script Editor - v.0.000000001 ultraalpha"));
    resize(851, 646);
    // The first size is centred on the primary screen; without one the window keeps its default
    // place. restoreWindowState at the end can replace both.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    auto* top = new QTabWidget(this);
    top->setObjectName(QStringLiteral("JvPageControl1"));
    top->setDocumentMode(true);
    top->tabBar()->setExpanding(false);
    setCentralWidget(top);

    auto* npc = pageControl(QStringLiteral("JvPageControl2"), top);
    top->addTab(npc, QStringLiteral("NPCData"));
    buildNpcPages(npc);
    auto* item = pageControl(QStringLiteral("JvPageControl3"), top);
    top->addTab(item, QStringLiteral("ITEMData"));
    buildItemPages(item);
    auto* skill = pageControl(QStringLiteral("JvPageControl4"), top);
    top->addTab(skill, QStringLiteral("SKILLData"));
    buildSkillPages(skill);

    // PetData is a single page placed straight on the top control, with no group page control
    // around it.
    petPage_ = new PetPage(&workspace_.petModel, top, &workspace_.divider);
    petPage_->setObjectName(QStringLiteral("PetDataPage"));
    top->addTab(petPage_, QStringLiteral("PetData"));

    auto* ai = pageControl(QStringLiteral("JvPageControl5"), top);
    auto* aiPage = new AiObjPage(ai);
    aiPage->setObjectName(pageObjectName(QStringLiteral("AI.obj Editor")));
    ai->addTab(aiPage, QStringLiteral("AI.obj Editor"));
    top->addTab(ai, QStringLiteral("AI.obj"));

    auto* settingsTabs = pageControl(QStringLiteral("SettingsPageControl"), top);
    auto* settings = new SettingsPage(&workspace_, settingsTabs);
    settings->setObjectName(pageObjectName(QStringLiteral("Settings and Info")));
    settingsTabs->addTab(settings, QStringLiteral("Settings and Info"));
    // The server folder is created here because the Check everything page takes it in its
    // constructor.
    auto* serverFolder = serverFolder_ = new ServerFolder(this);
    auto* checkAll = new CheckEverythingPage(workspace_, *serverFolder, settingsTabs);
    checkAll->setObjectName(pageObjectName(QStringLiteral("Check everything")));
    settingsTabs->addTab(checkAll, QStringLiteral("Check everything"));
    auto* query = new QueryPage(workspace_, settingsTabs);
    query->setObjectName(pageObjectName(QStringLiteral("Query")));
    settingsTabs->addTab(query, QStringLiteral("Query"));
    top->addTab(settingsTabs, QStringLiteral("Settings and Info"));
    // The Settings page only asks for these actions; the server folder and the window carry them
    // out.
    connect(settings, &SettingsPage::openServerFolderRequested, serverFolder, &ServerFolder::open);
    connect(settings, &SettingsPage::forgetRecentFilesRequested, this,
            &MainWindow::forgetRecentFiles);

    // A first run starts on the NPCData Editor, the page a newcomer comes for; the other controls
    // on their usual pages.
    npc->setCurrentWidget(npcEditor_);
    // By the order buildSkillPages and buildItemPages add their pages, SKILLData index 1 is the
    // Skilldata page and ITEMData index 4 is Client:WeaponGrp.
    skill->setCurrentIndex(1);
    item->setCurrentIndex(4);
    top->setCurrentWidget(npc);

    // tableTargets is read here, after every group is built, so it can find all the editor pages.
    CommandTools tools{.window = this,
                       .workspace = &workspace_,
                       .tables = tableTargets(this),
                       .npcEditor = npcEditor_,
                       .itemEditor = itemEditor_,
                       .skillEditor = skillEditor_,
                       .petPage = petPage_,
                       .npcCompare = npcCompare_,
                       .itemCompare = itemCompare_,
                       .skillCompare = skillCompare_,
                       .checkEverything = checkAll,
                       .query = query,
                       .serverFolder = serverFolder};
    // Each dialog is created once here and stays hidden until a command shows it; the spoil dialog
    // is an AddDropDialog with the extra true argument.
    tools.changes = new ChangesDialog(&workspace_, npcEditor_, this);
    tools.addDrop = new AddDropDialog(&workspace_, npcEditor_, this);
    tools.addSpoil = new AddDropDialog(&workspace_, npcEditor_, this, true);
    tools.duals = new DualsDialog(itemEditor_, this);
    for (QDialog* dialog :
         {static_cast<QDialog*>(tools.changes), static_cast<QDialog*>(tools.addDrop),
          static_cast<QDialog*>(tools.addSpoil), static_cast<QDialog*>(tools.duals)})
        dialog->hide();
    tools.exportWindow = exportWindow_ = new ExportWindow(this);
    exportWindow_->hide();
    // The command objects each take the window and look up what they need from it; EditCommands
    // reads tableTargets again in its own constructor.
    tools.tableCommands = new TableCommands(this);
    tools.checks = new CheckCommands(this);
    tools.find = new FindCommands(this);
    tools.edit = new EditCommands(this);
    tools.recipePanel = new RecipePanel(this);
    tools.drops = new DropPanel(this, npcEditor_);
    tools.navigator = navigator_ = new Navigator(this);
    // Choosing a finding on the check page and choosing a record on the query page both lead to
    // Navigator::showFinding, so they open a record the same way.
    connect(checkAll, &CheckEverythingPage::findingChosen, navigator_, &Navigator::showFinding);
    connect(query, &QueryPage::recordChosen, navigator_, &Navigator::showFinding);
    // commands_ is a plain pointer that the destructor deletes explicitly.
    commands_ = new CommandManager(std::move(tools));
    new MenuBar(this, commands_, serverFolder_);
    new TableStatus(this);
    // This comes after every page, dialog and command is created, so that all tab widgets built so
    // far are covered.
    holdF6OnTabBars(this);
    // Last, over the usual start pages and size: the pages and geometry of the last run.
    restoreWindowState(*this);
}

MainWindow::~MainWindow() {
    // First: a worker may still read a table of the workspace, which goes with the window; what
    // was to follow its job goes unrun.
    jobs().abandonAll();
    // Then the commands, which follow the focus, the tabs and the models, which go one by one
    // from here on; they must not be asked about half-gone pages.
    delete commands_;
}

QTabWidget* MainWindow::pageControl(const QString& name, QWidget* parent) {
    // A control gets no parent other than the one given; the constructor hands each group control
    // to addTab, and QTabWidget::addTab reparents the page it adds.
    auto* tabs = new QTabWidget(parent);
    tabs->setObjectName(name);
    return tabs;
}

QWidget* MainWindow::emptyPage(const QString& caption) {
    // The page is made without a parent; addTab gives it the tab widget as parent.
    auto* page = new QWidget;
    page->setObjectName(pageObjectName(caption));
    return page;
}

void MainWindow::buildNpcPages(QTabWidget* tabs) {
    auto* checker = new CheckerPage(&workspace_, tabs);
    checker->setObjectName(pageObjectName(QStringLiteral("NPCData Checker")));
    tabs->addTab(checker, QStringLiteral("NPCData Checker"));
    // The names given are object names for the page's own controls; only the NPC compare names an
    // xRate box.
    auto* compare = new ComparePage(kNpcCompare,
                                    {.subject = "NPCData Compare",
                                     .firstPath = "Edit33",
                                     .firstSize = "Label19",
                                     .secondPath = "Edit34",
                                     .secondSize = "Label20",
                                     .run = "compBTN",
                                     .halt = "JvMultilineButton1",
                                     .onlyDifferences = "CheckBox1",
                                     .showMissing = "CheckBox2",
                                     .xRate = "CheckBox3",
                                     .grid = "JvStringGrid2",
                                     .table = "NPC comparison table",
                                     .notFound = "ListBox2"},
                                    &workspace_.npcCompareModel, tabs, &workspace_.divider);
    compare->setObjectName(pageObjectName(QStringLiteral("NPCData Compare")));
    // The compare and editor pointers kept in members go into CommandTools and the close path
    // later.
    npcCompare_ = compare;
    tabs->addTab(compare, QStringLiteral("NPCData Compare"));

    npcEditor_ = new TablePage({.groupTitle = "NPCData",
                                .subject = "NPCData Editor",
                                .pathBox = "Edit32",
                                .sizeLabel = "Label23",
                                .load = "Loadbtn",
                                .halt = "JvMultilineButton4",
                                .grid = "JvStringGrid1",
                                .table = "NPC table",
                                .lastRead = "Label24",
                                .save = "saveBTN",
                                .log = "ListBox1"},
                               {.divider = &workspace_.divider}, &workspace_.npcModel, tabs);
    npcEditor_->setObjectName(pageObjectName(QStringLiteral("NPCData Editor")));
    tabs->addTab(npcEditor_, QStringLiteral("NPCData Editor"));

    // The chained assignment stores the page both in workspace_.panes and in the local used to
    // name and add it.
    auto* pch = workspace_.panes.npcPch = new NpcPchPage(tabs);
    pch->setObjectName(pageObjectName(QStringLiteral("Npc_pch")));
    tabs->addTab(pch, QStringLiteral("Npc_pch"));

    auto* npcpos = workspace_.panes.npcpos = new PanePage({.subject = "Npcpos",
                                                           .pathBox = "Edit48",
                                                           .load = "Button16",
                                                           .pane = "TntMemo7",
                                                           .save = "Button17"},
                                                          tabs);
    npcpos->setObjectName(pageObjectName(QStringLiteral("Npcpos")));
    tabs->addTab(npcpos, QStringLiteral("Npcpos"));

    auto* npcgrp = workspace_.panes.npcgrp = new PanePage({.subject = "Client:npcgrp",
                                                           .pathBox = "Edit49",
                                                           .load = "Button18",
                                                           .pane = "TntMemo8",
                                                           .save = "Button19"},
                                                          tabs);
    npcgrp->setObjectName(pageObjectName(QStringLiteral("Client:npcgrp")));
    tabs->addTab(npcgrp, QStringLiteral("Client:npcgrp"));
    auto* npcname = workspace_.panes.npcname = new PanePage({.subject = "Client:npcname",
                                                             .pathBox = "Edit50",
                                                             .load = "Button20",
                                                             .pane = "TntMemo9",
                                                             .save = "Button21"},
                                                            tabs);
    npcname->setObjectName(pageObjectName(QStringLiteral("Client:npcname")));
    tabs->addTab(npcname, QStringLiteral("Client:npcname"));
}

void MainWindow::buildItemPages(QTabWidget* tabs) {
    auto* compare = new ComparePage(kItemCompare,
                                    {.subject = "ITEMData Compare",
                                     .firstPath = "Edit37",
                                     .firstSize = "Label31",
                                     .secondPath = "Edit36",
                                     .secondSize = "Label30",
                                     .run = "ITEMcomp",
                                     .halt = "JvMultilineButton5",
                                     .onlyDifferences = "CheckBox4",
                                     .showMissing = "CheckBox5",
                                     .grid = "JvStringGrid4",
                                     .table = "ITEM comparison table",
                                     .notFound = "ListBox5"},
                                    &workspace_.itemCompareModel, tabs, &workspace_.divider);
    compare->setObjectName(pageObjectName(QStringLiteral("ITEMData Compare")));
    itemCompare_ = compare;
    tabs->addTab(compare, QStringLiteral("ITEMData Compare"));

    itemEditor_ = new TablePage({.groupTitle = "ITEMData",
                                 .subject = "ITEMData Editor",
                                 .pathBox = "Edit35",
                                 .sizeLabel = "Label25",
                                 .load = "Load2BTN",
                                 .halt = "JvMultilineButton3",
                                 .grid = "JvStringGrid3",
                                 .table = "ITEM table",
                                 .lastRead = "Label28",
                                 .save = "SaveITEMbtn",
                                 .log = "Listbox3"},
                                {.divider = &workspace_.divider}, &workspace_.itemModel, tabs);
    itemEditor_->setObjectName(pageObjectName(QStringLiteral("ITEMData Editor")));
    tabs->addTab(itemEditor_, QStringLiteral("ITEMData Editor"));

    auto* itemPch = workspace_.panes.itemPch = new PanePage({.subject = "Item_pch",
                                                             .pathBox = "Edit43",
                                                             .load = "Button5",
                                                             .pane = "TntMemo2",
                                                             .save = "Button6"},
                                                            tabs);
    itemPch->setObjectName(pageObjectName(QStringLiteral("Item_pch")));
    tabs->addTab(itemPch, QStringLiteral("Item_pch"));
    tabs->addTab(emptyPage(QStringLiteral("Recipe")), QStringLiteral("Recipe"));

    // page is a reference to a slot in workspace_.panes, so assigning c.page in the loop below
    // stores each new page there even though c is const.
    struct Client {
        ClientItemPageNames names;
        TableModel* model;
        bool itemNames; // an item name dump rather than a group dump
        ClientItemPage*& page;
    };
    SidePanes& panes = workspace_.panes;
    const Client clients[] = {
        {.names = {.subject = "Client:WeaponGrp",
                   .pathBox = "Edit44",
                   .load = "Button8",
                   .pane = "TntMemo3",
                   .grid = "JvStringGrid9"},
         .model = &workspace_.weaponGrpModel,
         .itemNames = false,
         .page = panes.weaponGrp},
        {.names = {.subject = "Client:ArmorGrp",
                   .pathBox = "Edit45",
                   .load = "Button9",
                   .pane = "TntMemo4",
                   .grid = "JvStringGrid8"},
         .model = &workspace_.armorGrpModel,
         .itemNames = false,
         .page = panes.armorGrp},
        {.names = {.subject = "Client:EtcItemGrp",
                   .pathBox = "Edit46",
                   .load = "Button10",
                   .pane = "TntMemo5",
                   .grid = "JvStringGrid7"},
         .model = &workspace_.etcItemGrpModel,
         .itemNames = false,
         .page = panes.etcItemGrp},
        {.names = {.subject = "Client:itemname",
                   .pathBox = "Edit47",
                   .load = "Button11",
                   .pane = "TntMemo6",
                   .grid = "JvStringGrid10"},
         .model = &workspace_.itemNameModel,
         .itemNames = true,
         .page = panes.itemName},
    };
    // The pages are added in the array's order, which puts Client:WeaponGrp at index 4 of the
    // ITEMData group.
    for (const Client& c : clients) {
        auto* page = c.page = new ClientItemPage(c.names, c.model, c.itemNames, tabs);
        page->setObjectName(pageObjectName(c.names.subject));
        tabs->addTab(page, c.names.subject);
    }
}

void MainWindow::buildSkillPages(QTabWidget* tabs) {
    auto* compare = new ComparePage(kSkillCompare,
                                    {.subject = "SKILLData Compare",
                                     .firstPath = "Edit40",
                                     .firstSize = "Label40",
                                     .secondPath = "Edit39",
                                     .secondSize = "Label39",
                                     .run = "JvMultilineButton8",
                                     .halt = "JvMultilineButton9",
                                     .onlyDifferences = "CheckBox6",
                                     .showMissing = "CheckBox7",
                                     .grid = "JvStringGrid5",
                                     .table = "SKILL comparison table",
                                     .notFound = "ListBox8"},
                                    &workspace_.skillCompareModel, tabs, &workspace_.divider);
    compare->setObjectName(pageObjectName(QStringLiteral("SKILLData Compare")));
    skillCompare_ = compare;
    tabs->addTab(compare, QStringLiteral("SKILLData Compare"));

    // The Skilldata and Client:Skillname panes both get a save button and an extra sort button,
    // and each tells its pane kind apart through skillSort.
    auto* skillPage = workspace_.panes.skilldata =
        new PanePage({.subject = "Skilldata",
                      .pathBox = "Edit51",
                      .load = "Button22",
                      .pane = "TntMemo11",
                      .save = "Button23",
                      .saveCaption = "save",
                      .extraButtons = {{.name = "Button24", .caption = "sort by ID and Level"}},
                      .progressLabel = "Label48",
                      .progressCaption = "...",
                      .skillSort = SkillPane::Skilldata,
                      .paneName = "The skilldata pane (Skilldata page)"},
                     tabs);
    skillPage->setObjectName(pageObjectName(QStringLiteral("Skilldata")));
    tabs->addTab(skillPage, QStringLiteral("Skilldata"));

    auto* pchPage = workspace_.panes.skillPch = new PanePage({.subject = "Skill_pch",
                                                              .pathBox = "Edit52",
                                                              .load = "Button25",
                                                              .pane = "TntMemo12",
                                                              .progressLabel = "Label50",
                                                              .progressCaption = "...",
                                                              .resultList = "ListBox9"},
                                                             tabs);
    pchPage->setObjectName(pageObjectName(QStringLiteral("Skill_pch")));
    tabs->addTab(pchPage, QStringLiteral("Skill_pch"));

    // Like Skilldata, this pane sorts by ID and level, but with SkillPane::Skillname, and it also
    // lists results in ListBox10.
    auto* namePage = workspace_.panes.skillname =
        new PanePage({.subject = "Client:Skillname",
                      .pathBox = "Edit53",
                      .load = "Button26",
                      .pane = "TntMemo13",
                      .save = "Button29",
                      .saveCaption = "save",
                      .extraButtons = {{.name = "Button28", .caption = "sort by ID and Level"}},
                      .progressLabel = "Label49",
                      .progressCaption = "...",
                      .resultList = "ListBox10",
                      .skillSort = SkillPane::Skillname,
                      .paneName = "The skillname pane (Client:Skillname page)"},
                     tabs);
    namePage->setObjectName(pageObjectName(QStringLiteral("Client:Skillname")));
    tabs->addTab(namePage, QStringLiteral("Client:Skillname"));

    auto* grpPage = workspace_.panes.skillgrp = new PanePage({.subject = "Client:Skillgrp",
                                                              .pathBox = "Edit54",
                                                              .load = "Button27",
                                                              .pane = "TntMemo14",
                                                              .progressLabel = "Label51",
                                                              .progressCaption = "...",
                                                              .resultList = "ListBox11"},
                                                             tabs);
    grpPage->setObjectName(pageObjectName(QStringLiteral("Client:Skillgrp")));
    tabs->addTab(grpPage, QStringLiteral("Client:Skillgrp"));

    tabs->addTab(emptyPage(QStringLiteral("Skill_pch2")), QStringLiteral("Skill_pch2"));
    tabs->addTab(emptyPage(QStringLiteral("Skill_acquire")), QStringLiteral("Skill_acquire"));

    // SKILLData Editor is added last, so it is the highest index in its group; the constructor
    // selects Skilldata at index 1 instead.
    skillEditor_ = new TablePage({.groupTitle = "SKILLData",
                                  .subject = "SKILLData Editor",
                                  .pathBox = "Edit41",
                                  .sizeLabel = "Label45",
                                  .load = "JvMultilineButton11",
                                  .halt = "JvMultilineButton12",
                                  .grid = "JvStringGrid6",
                                  .table = "SKILL table",
                                  .lastRead = "Label43",
                                  .save = "JvMultilineButton10",
                                  .log = "JvListBox1"},
                                 {.divider = &workspace_.divider}, &workspace_.skillModel, tabs);
    skillEditor_->setObjectName(pageObjectName(QStringLiteral("SKILLData Editor")));
    tabs->addTab(skillEditor_, QStringLiteral("SKILLData Editor"));
}

QMenu* MainWindow::popupMenu(const QString& name) const {
    return commands_->popupMenu(name);
}

void MainWindow::showPage(QWidget* page) {
    ui::showPage(page);
}

void MainWindow::openFiles(const QStringList& paths) {
    serverFolder_->openFiles(paths);
}

void MainWindow::forgetRecentFiles() {
    // Only PathBox widgets that are children of the window are reloaded, and they are reloaded
    // after the list is cleared.
    ui::forgetRecentFiles();
    for (PathBox* box : findChildren<PathBox*>())
        box->reloadRecent();
}

// A first call ignores the event and decides: jobs may need stopping or waiting, then each edited
// table is asked about. closeConfirmed_ set on entry means that work is done, and the close goes
// straight to acceptance.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (!closeConfirmed_) {
        // The event stays ignored unless the checks below end by confirming; then the code falls
        // through and accepts it.
        event->ignore();
        if (!jobs().idle()) {
            const QuitDuringJobs answer = askAboutTheJobs();
            if (answer == QuitDuringJobs::Ignore)
                return;
            // The answer took a while: the work may have ended meanwhile.
            if (!jobs().idle()) {
                // waitThenClose registers a close() for when the jobs end, which re-enters this
                // method once the workspace is idle.
                waitThenClose(answer == QuitDuringJobs::Stop);
                return;
            }
        }
        // inCloseEvent_ tells the callback whether it runs synchronously here. If every table was
        // unmodified or discarded, the code below accepts the event; if a save ran on its worker,
        // the callback comes later and calls close() itself.
        inCloseEvent_ = true;
        runGuarded(this, [this] {
            askBeforeClosing(0, [this] {
                closeConfirmed_ = true;
                if (!inCloseEvent_)
                    close(); // after a save the operator chose: the window closes now
            });
        });
        inCloseEvent_ = false;
        // Cancel on any table, or a save still being written, leaves closeConfirmed_ false and the
        // window open for now.
        if (!closeConfirmed_)
            return;
    }
    // The flag is cleared before acceptance, so a close that a later handler refuses starts the
    // questions afresh next time.
    closeConfirmed_ = false;
    // Window state is saved only on a close that goes through.
    saveWindowState(*this);
    event->accept();
}

namespace {

// "A load is running. Stop it and quit?", "A load and a comparison are running. Stop them and
// quit?", and a word for the save that is finished first.
QString stopQuestion(const QStringList& halted, const QStringList& waited) {
    // The caller passes at least one name: {"a load"} gives "a load", and {"a load", "a
    // comparison", "a check"} gives "a load, a comparison and a check".
    QString jobs = halted.size() == 1
                       ? halted.front()
                       : halted.mid(0, halted.size() - 1).join(QStringLiteral(", ")) +
                             QStringLiteral(" and ") + halted.back();
    // Only the first letter is raised, giving "A load and a comparison are running. Stop them and
    // quit?".
    if (!jobs.isEmpty())
        jobs[0] = jobs[0].toUpper();
    QString text = halted.size() == 1
                       ? QStringLiteral("%1 is running. Stop it and quit?").arg(jobs)
                       : QStringLiteral("%1 are running. Stop them and quit?").arg(jobs);
    // "a save" is matched as a literal name in the list of jobs that are waited for.
    if (waited.contains(QStringLiteral("a save")))
        text += QStringLiteral("\nThe save under way is finished first.");
    return text;
}

} // namespace

MainWindow::QuitDuringJobs MainWindow::askAboutTheJobs() {
    // The operator already chose to quit: the window closes once the work has ended.
    if (closeWaiting_)
        return QuitDuringJobs::Wait;
    // A second close while the question is open (a key, the window manager) is the same close.
    if (askingToStop_)
        return QuitDuringJobs::Ignore;
    // calledRunning(true) names the jobs that can be halted; when it is empty only jobs that are
    // waited for remain, and no question is needed.
    const QStringList halted = jobs().calledRunning(true);
    if (halted.isEmpty())
        return QuitDuringJobs::Wait; // only what is never cut short (a save) or cannot stop
    // The flag is set only while the modal question is open, so a close that arrives meanwhile
    // takes the Ignore return above.
    askingToStop_ = true;
    const bool stop = askStopAndQuit(this, stopQuestion(halted, jobs().calledRunning(false)));
    askingToStop_ = false;
    // Waiting is still quitting: the operator asked to quit, and a window left open after the
    // job would ignore that.
    return stop ? QuitDuringJobs::Stop : QuitDuringJobs::Wait;
}

void MainWindow::waitThenClose(bool halt) {
    // What the operator chose to stop hears its halt; a save is not cut short, and what cannot
    // stop, or was let go on, is waited for. The close goes on once every job has ended.
    if (halt)
        jobs().haltForClose();
    // The message is chosen in order: a save under way comes first, then whether the jobs were
    // halted or let run on.
    const QStringList waited = jobs().calledRunning(false);
    statusBar()->showMessage(
        waited.contains(QStringLiteral("a save"))
            ? QStringLiteral("The window closes once the save under way is written")
        : halt ? QStringLiteral("The window closes once the work under way has stopped")
               : QStringLiteral("The window closes once the work under way is done"));
    // A second close while waiting still halts and updates the message, but registers no second
    // whenIdle.
    if (closeWaiting_)
        return;
    closeWaiting_ = true;
    // When the work ends, the flag is cleared before close() re-enters closeEvent, which then
    // finds no jobs and goes on to askBeforeClosing.
    jobs().whenIdle(this, [this] {
        closeWaiting_ = false;
        close();
    });
}

void MainWindow::askBeforeClosing(size_t page, std::function<void()> then) {
    // Each table with unsaved edits is shown and offered in turn: Save, Discard, or Cancel keeping
    // the window open. A save chosen runs on its worker, and the next table is asked about once
    // it has written.
    struct Ask {
        // The page shown while its table is asked about.
        QWidget* page;
        // Used only to check whether there are unsaved edits to show.
        const RecordDocument& document;
        // Receives the step that asks about the next table; the page decides whether to call it
        // (after Save or Discard) or not (on Cancel).
        std::function<void(std::function<void()>)> mayDropEdits;
    };
    // The order is fixed: NPC, ITEM, SKILL, then pet; page is an index into this array, from 0 to
    // 4.
    const Ask asks[] = {
        {npcEditor_, workspace_.npc, [this](auto next) { npcEditor_->mayDropEdits(next); }},
        {itemEditor_, workspace_.item, [this](auto next) { itemEditor_->mayDropEdits(next); }},
        {skillEditor_, workspace_.skill, [this](auto next) { skillEditor_->mayDropEdits(next); }},
        {petPage_, workspace_.pet, [this](auto next) { petPage_->mayDropEdits(next); }}};
    // Past the last of the four tables every one has been settled, and `then` runs.
    if (page == std::size(asks)) {
        then();
        return;
    }
    const Ask& ask = asks[page];
    // A table's page is brought forward only when it has unsaved edits, but every table's
    // mayDropEdits is called.
    if (ask.document.modified())
        showPage(ask.page);
    // page and then are captured by value, so the next step still works when it runs after this
    // call has returned, once a save has written.
    ask.mayDropEdits([this, page, then] { askBeforeClosing(page + 1, then); });
}

} // namespace aethrian::ui
