/*
 * Drives the main window's editing commands over the example NPC table and checks the table, the
 * log lists and the fixture's collected messages. Each test loads the example and picks a cell
 * with select. It then fires a menu action or dialog button through triggerAndWait or
 * clickAndWait. The dialogs are looked up by object name whenever they are needed, so a test can
 * still query them after they hide. The last test swaps the prompt seam for a lambda, which gives
 * Search and Fill with scripted answers.
 */
#include "uifixture.h"

#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace aethrian;
using namespace aethrian::ui;

class EditingTest : public WindowTest {
  protected:
    // Puts the example path in the NPC box and clicks Load; each test calls this before it touches
    // the grid.
    void loadExample() {
        find<PathBox>(QStringLiteral("Edit32"))
            ->setText(QString::fromStdString(examplePath("npcdata.txt")));
        clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    }
    // Takes a view row, not a table row: table row 0 is the header, so select(0, 5) lands on the
    // cell the test later reads as cell(1, 5).
    void select(int viewRow, int column) {
        auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
        view->setCurrentIndex(view->model()->index(viewRow, column));
    }
    // Looks the dialog up by name on each call; findChild gives nullptr when there is no such
    // child.
    QDialog* changes() { return window->findChild<QDialog*>(QStringLiteral("TForm2")); }
    QLineEdit* in(QDialog* d, const char* name) {
        return d->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
};

// Doubling the column turns 4.2 into 8.4. Compared against the example, the doubled file reads 2x,
// and one undo brings back 4.2.
TEST_F(EditingTest, ColumnMultiplyThroughTheChangesDialogThenCompareShowsTwoX) {
    loadExample();
    select(0, 5); // acquire_exp_rate
    triggerAndWait(actionNamed(QStringLiteral("Changevalue1")));
    ASSERT_TRUE(changes()->isVisible());
    in(changes(), "Edit1")->setText(QStringLiteral("2"));
    clickAndWait(changes()->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_FALSE(changes()->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(window->workspace().npc.table().cell(1, 5), "8.4");
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines().last(),
              QStringLiteral("Column acquire_exp_rate :: MULTIPLY by 2"));

    // nextFile is what the fixture's file dialog answers, so saveBTN writes doubled.txt without a
    // real dialog.
    nextFile = QString::fromStdString(path("doubled.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    find<PathBox>(QStringLiteral("Edit33"))->setText(nextFile);
    find<PathBox>(QStringLiteral("Edit34"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    find<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(true);
    clickAndWait(find<QPushButton>(QStringLiteral("compBTN")));
    EXPECT_EQ(window->workspace().npcCompare.table().cell(1, 5), "2x");

    // One user action, one undo step.
    window->workspace().npc.undo();
    EXPECT_EQ(window->workspace().npc.table().cell(1, 5), "4.2");
}

// The fifth radio button shows Panel3, whose Edit12 takes the factor. A factor of 0 is refused
// with one message, the dialog closes and no cell changes.
TEST_F(EditingTest, ZeroFactorClosesTheDialogWithItsMessage) {
    loadExample();
    select(0, 5);
    triggerAndWait(actionNamed(QStringLiteral("N1")));
    // The button is picked by its place in findChildren order, so a radio button added ahead of it
    // changes which one this is.
    auto* warp = changes()->findChildren<QRadioButton*>().at(4);
    clickAndWait(warp);
    EXPECT_TRUE(changes()->findChild<QWidget*>(QStringLiteral("Panel3"))->isVisibleTo(changes()));
    in(changes(), "Edit12")->setText(QStringLiteral("0"));
    const std::string before = dumpTable(window->workspace().npc.table());
    clickAndWait(changes()->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("I can't multiply or divide by zero!")});
    EXPECT_EQ(in(changes(), "Edit1")->text(), "0");
    EXPECT_FALSE(changes()->isVisible());
    EXPECT_EQ(dumpTable(window->workspace().npc.table()), before);
}

// The add-drop dialog is not modal, so the grid selection can change while it stays open. Button1
// fills Edit9 to Edit11, shown with a decimal comma, and Button3 writes the item into column 21 of
// the selected row.
TEST_F(EditingTest, AddDropTestItAndOnlyThisCell) {
    loadExample();
    triggerAndWait(actionNamed(QStringLiteral("Adddrop1")));
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("TForm3"));
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_EQ(in(dialog, "Edit9")->text(), "1");
    EXPECT_EQ(in(dialog, "Edit10")->text(), "1");
    EXPECT_EQ(in(dialog, "Edit11")->text(), "0,06625");

    in(dialog, "Edit1")->setText(QStringLiteral("sword_a"));
    select(4, 1); // cave_bat, whose grouped list is empty
    // View row 4 is table row 5. Its empty list gets one group holding the item, written with a
    // decimal point although the dialog shows commas.
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button3")));
    EXPECT_EQ(window->workspace().npc.table().cell(5, 21), "{{{{[sword_a];1;1;100}};0.02225}}");
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines().last(), "Item added");
}

// With Edit12 at 50, the value falls exactly on a half and rounds up to 4. A name holding list
// syntax is then refused by both Button3 and Button2, with one message each.
TEST_F(EditingTest, AddDropRefusesListSyntaxInTheNameAndRoundsTheExactValue) {
    loadExample();
    triggerAndWait(actionNamed(QStringLiteral("Adddrop1")));
    auto* dialog = window->findChild<QDialog*>(QStringLiteral("TForm3"));
    in(dialog, "Edit12")->setText(QStringLiteral("50"));
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_EQ(in(dialog, "Edit10")->text(), "4"); // 1 + 0,001 x 2500 = 3,5 exactly
    EXPECT_EQ(in(dialog, "Edit11")->text(), "0,635");

    // These snapshots are taken before the refused adds, so the checks below prove that neither
    // the table nor the log changed.
    const std::string before = dumpTable(window->workspace().npc.table());
    const QStringList logBefore = find<LogList>(QStringLiteral("ListBox1"))->lines();
    in(dialog, "Edit1")->setText(QStringLiteral("sword];1;1;100}};5}"));
    select(4, 1);
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button3")));
    clickAndWait(dialog->findChild<QPushButton*>(QStringLiteral("Button2")));
    EXPECT_EQ(messages, QStringList(2, QStringLiteral("An item name cannot hold [ ] { } or ;")));
    EXPECT_EQ(dumpTable(window->workspace().npc.table()), before);
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines(), logBefore);
}

TEST_F(EditingTest, SearchFindNextSortAndCleanUpCommands) {
    loadExample();
    QString answerText = QStringLiteral("blue");
    // The lambda captures answerText by reference, so setting it between actions scripts each
    // later answer; each prompt's title and label are recorded in questions.
    aethrian::ui::seams().prompt = [&](const QString& title, const QString& label, const QString&) {
        questions << title + "|" + label;
        return std::optional<QString>(answerText);
    };
    triggerAndWait(actionNamed(QStringLiteral("Search1")));
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    EXPECT_EQ(questions.last(), "Search for a name:|Name:");
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_EQ(view->currentIndex().column(), 1);
    view->selectionModel()->clearSelection();
    triggerAndWait(actionNamed(QStringLiteral("Findnext1")));
    EXPECT_EQ(view->currentIndex().row(), 5);

    answerText.clear();
    triggerAndWait(actionNamed(QStringLiteral("Search1")));
    // After the empty search, Find next reports that nothing was searched, so the earlier blue
    // search no longer counts.
    EXPECT_EQ(messages.last(), "You must insert a name to search");
    triggerAndWait(actionNamed(QStringLiteral("Findnext1")));
    EXPECT_EQ(messages.last(), "You must first search something...");

    select(0, 3); // ID column
    // ClearAndSelect makes the current cell the whole selection, which the next action works on.
    view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
    triggerAndWait(actionNamed(QStringLiteral("FindDuplicates2")));
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines().last(), "Found 1 duplicates");

    answerText = QStringLiteral("x");
    select(0, 10);
    view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect);
    triggerAndWait(actionNamed(QStringLiteral("Fillwith1")));
    EXPECT_EQ(window->workspace().npc.table().cell(6, 10), "x");
    window->workspace().npc.undo();
    EXPECT_NE(window->workspace().npc.table().cell(6, 10), "x");

    // Opened over another table that shares it, the ITEM menu's Find duplicates still acts on
    // the ITEM table and logs into its list.
    find<PathBox>(QStringLiteral("Edit35"))
        ->setText(QString::fromStdString(examplePath("itemdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Load2BTN")));
    // No popup opens here. sourceWidget is set by hand and aboutToShow is emitted, which is the
    // point where the menu enables its actions for that table.
    QMenu* itemMenu = window->popupMenu(QStringLiteral("PopupMenu3"));
    itemMenu->setProperty("sourceWidget", QVariant::fromValue<QObject*>(
                                              find<QTableView>(QStringLiteral("JvPetGrid1"))));
    emit itemMenu->aboutToShow();
    QAction* duplicates = actionNamed(QStringLiteral("Findduplicates1"));
    EXPECT_TRUE(duplicates->isEnabled());
    triggerAndWait(duplicates);
    const QStringList itemLog = find<LogList>(QStringLiteral("Listbox3"))->lines();
    ASSERT_GE(itemLog.size(), 2) << messages.join(QChar(10)).toStdString();
    EXPECT_EQ(itemLog.mid(itemLog.size() - 2),
              (QStringList{"wolf_pelt (ID:73) is a duplicate of wolf_pelt(ID:1867)",
                           "Found 1 duplicates"}));
    // and leaves that table sorted by ID, as the duplicates stand side by side there.
    const aethrian::Table& items = window->workspace().item.table();
    // Row 0 is the header, so IDs start at row 1; std::stol throws on a non-numeric cell, which
    // fails the test.
    std::vector<long> ids;
    for (size_t r = 1; r < items.rowCount(); ++r)
        ids.push_back(std::stol(items.cell(r, aethrian::kIdColumn)));
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << ::testing::PrintToString(ids);
}
