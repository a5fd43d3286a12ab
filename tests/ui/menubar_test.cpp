// The menu bar: each entry reaches its command on the table on screen and is disabled where it
// cannot act; the window title names that table's file and marks unsaved edits.
#include "uifixture.h"

#include "app/version.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/tableview.h"

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDockWidget>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>

#include <map>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

class MenuBarTest : public WindowTest {
  protected:
    QAction* entry(const char* name) { return find<QAction>(QString::fromLatin1(name)); }
    // What the user sees on opening the menu that holds `name`.
    bool enabled(const char* name) {
        for (QMenu* menu : window->menuBar()->findChildren<QMenu*>())
            emit menu->aboutToShow();
        return entry(name)->isEnabled();
    }
    void openNpc() {
        nextFile = QString::fromStdString(examplePath("npcdata.txt"));
        triggerAndWait(entry("FileOpen"));
    }
    const QString base = QStringLiteral("Aethrian - Kestrune - Script Editor - v.0.000000001 "
                                        "ultraalpha");
};

} // namespace

TEST_F(MenuBarTest, TheMenusAreThereInTheirOrder) {
    QStringList titles;
    for (QAction* a : window->menuBar()->actions())
        titles << a->text();
    EXPECT_EQ(titles.join(','), QStringLiteral("&File,&Edit,&View,T&able,&Tools,&Help"));
    EXPECT_EQ(entry("FileOpen")->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(entry("FileQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(entry("CopyAction")->shortcut(), QKeySequence(QKeySequence::Copy));
    EXPECT_TRUE(entry("EditFind")->text().endsWith(QStringLiteral("\tCtrl+F")));
    // The Tools menu shows and hides the recipe panel, the same action as Ctrl+Shift+R.
    QAction* recipe = entry("ShowRecipePanel");
    ASSERT_TRUE(recipe);
    const auto* tools = window->menuBar()->findChild<QMenu*>(QStringLiteral("ToolsMenu"));
    ASSERT_TRUE(tools);
    EXPECT_TRUE(tools->actions().contains(recipe));
    auto* dock = window->findChild<QDockWidget*>(QStringLiteral("RecipeDock"));
    ASSERT_TRUE(dock);
    triggerAndWait(recipe);
    EXPECT_TRUE(dock->isVisibleTo(window.get()));
    triggerAndWait(recipe);
    EXPECT_FALSE(dock->isVisibleTo(window.get()));
}

TEST_F(MenuBarTest, AwayFromATableOnlyWhatNeedsNoTableIsOffered) {
    // A client dump's page: no editable table.
    window->showPage(find<QWidget>(QStringLiteral("ClientWeaponGrpPage")));
    for (const char* name :
         {"FileSave", "FileSaveAs", "FileClose", "EditUndo", "EditRedo", "CopyAction",
          "PasteAction", "InsertRecordAction", "DeleteRecordsAction", "EditFind", "EditGoToId",
          "ViewFilter", "ViewLog", "ViewRatesByLevel", "ToolsGenerateNpcPch", "ToolsDuals"})
        EXPECT_FALSE(enabled(name)) << name << " on " << window->windowTitle().toStdString();
    for (const char* name : {"FileOpen", "FileOpenAs", "FileOpenServerFolder", "FileQuit",
                             "ToolsCheckEverything", "HelpGettingStarted", "HelpAbout"})
        EXPECT_TRUE(enabled(name)) << name;
    EXPECT_EQ(window->windowTitle(), base);
    // An empty editor takes a new record, but has nothing to copy.
    window->showPage(window->npcEditor());
    EXPECT_TRUE(enabled("InsertRecordAction"));
    EXPECT_FALSE(enabled("CopyAction"));
    EXPECT_FALSE(enabled("EditUndo"));
}

TEST_F(MenuBarTest, OpenLoadsIntoThePageTheNameSelectsAndTheTitleFollowsTheTable) {
    openNpc();
    EXPECT_EQ(window->workspace().npc.table().recordCount(), 6u);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("npcdata.txt[*] - ") + base);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_TRUE(enabled("ToolsGenerateNpcPch"));
    EXPECT_FALSE(enabled("ToolsGenerateItemPch"));
    EXPECT_TRUE(enabled("CopyAction"));

    window->workspace().npcModel.setData(window->workspace().npcModel.index(0, 1),
                                         QStringLiteral("renamed"), Qt::EditRole);
    EXPECT_TRUE(enabled("EditUndo"));
    EXPECT_FALSE(enabled("EditRedo"));
    EXPECT_TRUE(window->isWindowModified());
    triggerAndWait(entry("EditUndo"));
    EXPECT_EQ(window->workspace().npc.table().cell(1, 1), "orc_grunt");
    EXPECT_TRUE(enabled("EditRedo"));
    EXPECT_FALSE(window->isWindowModified());
    triggerAndWait(entry("EditRedo"));
    EXPECT_TRUE(window->isWindowModified());

    // Save writes where the table came from; Save as asks for a file and the title follows it.
    nextFile = QString::fromStdString(path("copy.txt"));
    triggerAndWait(entry("FileSaveAs"));
    enabled("FileSave");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("copy.txt[*] - ") + base);
    EXPECT_FALSE(window->isWindowModified());

    // Another page: the title is the window's own again.
    window->showPage(window->itemEditor());
    enabled("FileSave");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("ITEM table[*] - ") + base);
    EXPECT_FALSE(window->isWindowModified());
}

TEST_F(MenuBarTest, EditAndViewEntriesReachTheCommandsOfTheTableOnScreen) {
    openNpc();
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setCurrentIndex(view->model()->index(0, 1));
    triggerAndWait(entry("EditFindReplace"));
    EXPECT_TRUE(find<QDialog>(QStringLiteral("FindReplaceDialog"))->isVisible());
    find<QDialog>(QStringLiteral("FindReplaceDialog"))->hide();

    seams().prompt = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("karik"));
    };
    triggerAndWait(entry("EditFind"));
    EXPECT_EQ(view->currentIndex().row(), 2);

    triggerAndWait(entry("ViewFilter"));
    EXPECT_TRUE(window->npcEditor()->filterBar()->isOpen());
    triggerAndWait(entry("ViewFilter"));
    EXPECT_FALSE(window->npcEditor()->filterBar()->isOpen());

    auto* table = qobject_cast<TableView*>(view);
    ASSERT_TRUE(enabled("ViewFreeze"));
    EXPECT_TRUE(entry("ViewFreeze")->isChecked());
    triggerAndWait(entry("ViewFreeze"));
    EXPECT_FALSE(table->freezeEnabled());

    ASSERT_TRUE(enabled("ViewLog"));
    triggerAndWait(entry("ViewLog"));
    EXPECT_FALSE(enabled("ViewLog") && entry("ViewLog")->isChecked());
}

TEST_F(MenuBarTest, HelpShowsGettingStartedAndAbout) {
    triggerAndWait(entry("HelpGettingStarted"));
    auto* text = find<QTextBrowser>(QStringLiteral("GettingStartedWindowText"));
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(text->toPlainText().contains(QStringLiteral("File > Open...")));
    triggerAndWait(entry("HelpAbout"));
    const QString about = find<QTextBrowser>(QStringLiteral("AboutWindowText"))->toPlainText();
    EXPECT_TRUE(about.contains(QString::fromUtf8(kVersion)));
    EXPECT_TRUE(about.contains(QStringLiteral("Qt ")));
}

TEST_F(MenuBarTest, QuitAsksAboutUnsavedEditsAndCancelKeepsTheWindow) {
    openNpc();
    window->show();
    window->workspace().npcModel.setData(window->workspace().npcModel.index(0, 1),
                                         QStringLiteral("renamed"), Qt::EditRole);
    answer = false; // Cancel
    triggerAndWait(entry("FileQuit"));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(window->isVisible());
}

// File > Close and the X button close the table's file after the unsaved-edits question: Cancel
// keeps everything, Discard empties the table, which then belongs to no file, while the path box
// keeps the path for the next Load.
TEST_F(MenuBarTest, CloseAndTheXButtonCloseTheFileAfterTheQuestion) {
    window->showPage(window->npcEditor());
    EXPECT_FALSE(enabled("FileClose")); // nothing loaded
    openNpc();
    ASSERT_TRUE(enabled("FileClose"));
    auto& model = window->workspace().npcModel;
    model.setData(model.index(0, 1), QStringLiteral("renamed"), Qt::EditRole);
    auto* x = find<QPushButton>(QStringLiteral("JvMultilineButton4"));
    EXPECT_EQ(x->toolTip(), QStringLiteral("Close the file"));
    answer = false; // Cancel
    clickAndWait(x);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(window->workspace().npc.table().cell(1, 1), "renamed");
    EXPECT_TRUE(window->isWindowModified());

    answer = true; // Discard
    triggerAndWait(entry("FileClose"));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(window->workspace().npc.table().recordCount(), 1u);
    EXPECT_TRUE(window->workspace().npc.path().empty());
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_FALSE(window->workspace().npc.canUndo());
    EXPECT_FALSE(enabled("FileClose"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("NPC table[*] - ") + base);
    EXPECT_EQ(find<QLabel>(QStringLiteral("Label23"))->text(), QStringLiteral("<bytes>"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("Label24"))->text(), QStringLiteral("<name>"));
    EXPECT_EQ(window->npcEditor()->pathBox()->text().toStdString(), examplePath("npcdata.txt"));

    // Load reads it again; X closes an unedited file without asking.
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    EXPECT_GT(window->workspace().npc.table().recordCount(), 1u);
    clickAndWait(x);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(window->workspace().npc.table().recordCount(), 1u);

    // The AI.obj page's X empties its text, asking first when it holds edits.
    auto* pane = find<QPlainTextEdit>(QStringLiteral("TntMemo10"));
    pane->setPlainText(QStringLiteral("class_begin"));
    pane->document()->setModified(true);
    auto* aiX = find<QPushButton>(QStringLiteral("JvMultilineButton6"));
    EXPECT_EQ(aiX->toolTip(), QStringLiteral("Close the file"));
    answer = false;
    clickAndWait(aiX);
    EXPECT_EQ(pane->toPlainText(), QStringLiteral("class_begin"));
    answer = true;
    clickAndWait(aiX);
    EXPECT_EQ(questions.size(), 4);
    EXPECT_TRUE(pane->toPlainText().isEmpty());
}

// A file's name reaches the window title and the Open Recent menu as it is named: '&' is not taken
// for a mnemonic, a TAB does not start the shortcut column and "[*]" is not Qt's modified mark.
TEST_F(MenuBarTest, AFileNameIsTitledAndListedAsItIsNamed) {
    const std::string named = path("R&D\t[*].txt");
    std::filesystem::copy_file(examplePath("npcdata.txt"), named);
    find<QLineEdit>(QStringLiteral("Edit32"))->setText(QString::fromStdString(named));
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    ASSERT_EQ(window->workspace().npc.path(), named);
    window->showPage(window->npcEditor());
    window->show();
    window->workspace().npcModel.setData(window->workspace().npcModel.index(0, 1),
                                         QStringLiteral("renamed"), Qt::EditRole);
    EXPECT_EQ(window->windowHandle()->title().toStdString(),
              "R&D\\x09[*].txt* - " + base.toStdString());

    auto* recent = find<QMenu>(QStringLiteral("FileRecentMenu"));
    emit recent->aboutToShow();
    QStringList shown;
    for (const QAction* a : recent->actions())
        shown << a->text();
    EXPECT_TRUE(
        shown.contains(QString::fromStdString(dir.string()) + QStringLiteral("/R&&D\\x09[*].txt")))
        << shown.join(QLatin1Char('\n')).toStdString();
}

// Alt and a letter reach every item of the bar: each menu title and each item has a mnemonic of
// its own within its menu (the Table menu's column commands and checks included).
TEST_F(MenuBarTest, EveryMenuAndItemOfTheBarHasAMnemonicOfItsOwn) {
    const auto letter = [](const QAction* a) {
        return QKeySequence::mnemonic(a->text().section(QLatin1Char('\t'), 0, 0));
    };
    std::vector<const QMenu*> menus;
    std::map<QKeySequence, QString> titles;
    for (QAction* a : window->menuBar()->actions()) {
        EXPECT_FALSE(letter(a).isEmpty()) << a->text().toStdString();
        const auto [at, added] = titles.emplace(letter(a), a->text());
        EXPECT_TRUE(added) << a->text().toStdString() << " and " << at->second.toStdString();
        menus.push_back(a->menu());
    }
    size_t items = 0;
    for (size_t m = 0; m < menus.size(); ++m) {
        std::map<QKeySequence, QString> taken;
        for (QAction* a : menus[m]->actions()) {
            if (a->isSeparator())
                continue;
            // The recent files are named by their paths, not lettered.
            if (a->menu() && a->menu()->objectName() != QStringLiteral("FileRecentMenu"))
                menus.push_back(a->menu());
            ++items;
            EXPECT_FALSE(letter(a).isEmpty())
                << menus[m]->objectName().toStdString() << ": " << a->text().toStdString();
            const auto [at, added] = taken.emplace(letter(a), a->text());
            EXPECT_TRUE(added) << menus[m]->objectName().toStdString() << ": "
                               << a->text().toStdString() << " and " << at->second.toStdString();
        }
    }
    EXPECT_GT(items, 50u);
    // The Table menu holds the column commands the NPC table's pop-up menu offers.
    const auto* table = window->menuBar()->findChild<QMenu*>(QStringLiteral("TableMenu"));
    ASSERT_TRUE(table);
    for (const char* name :
         {"TableChangeCell", "TableChangeColumn", "TableAddDrop", "TableFill", "TableRound",
          "TableSort", "TableCheckDropNumbers", "TableCheckItemDuplicates"})
        EXPECT_TRUE(table->actions().contains(entry(name))) << name;
}

// Shift+F10 opens a table's pop-up menu as the Menu key does, at its current cell.
TEST_F(MenuBarTest, ShiftF10OpensTheTablesPopupMenu) {
    openNpc();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* view = window->npcEditor()->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(2, 3));
    QMenu* popup = window->popupMenu(QStringLiteral("PopupMenu1"));
    ASSERT_TRUE(popup);
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->property("sourceWidget").value<QObject*>(), view);
    popup->close();
}
