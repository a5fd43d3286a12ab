// The clipboard and record commands on the NPC table: blocks out and in as tab-separated text,
// refusals that change nothing, and records inserted, duplicated and deleted, each one undo step,
// also with the filter on.
#include "uifixture.h"

#include "records/document/recorddocument.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace aethrian;
using namespace aethrian::ui;

// The example npcdata: view rows 0 to 5 are orc_grunt, porta, karik (the only boss), blue_wolf,
// cave_bat and blue_wolf again.
class ClipboardTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        loadNpcExample();
        view = find<QTableView>(QStringLiteral("JvStringGrid1"));
        original = dumpTable(npc());
    }

    const Table& npc() { return window->workspace().npc.table(); }
    RecordDocument& doc() { return window->workspace().npc; }
    void run(const char* action) { triggerAndWait(find<QAction>(QString::fromLatin1(action))); }
    // Selects view rows top..bottom, columns left..right, the current cell at the top left.
    void selectBlock(int top, int left, int bottom, int right) {
        view->setCurrentIndex(view->model()->index(top, left));
        view->selectionModel()->select(
            QItemSelection(view->model()->index(top, left), view->model()->index(bottom, right)),
            QItemSelectionModel::ClearAndSelect);
    }
    std::string names() {
        std::string s;
        for (size_t r = 1; r < npc().rowCount(); ++r)
            s += (r > 1 ? "," : "") + (npc().cell(r, 1).empty() ? "_" : npc().cell(r, 1));
        return s;
    }
    void filterWarriors() {
        triggerAndWait(find<QAction>(QStringLiteral("JvStringGrid1FilterAction")));
        auto* columns = find<QComboBox>(QStringLiteral("JvStringGrid1FilterColumn0"));
        columns->setCurrentIndex(columns->findData(static_cast<int>(kTypeColumn)));
        auto* tests = find<QComboBox>(QStringLiteral("JvStringGrid1FilterTest0"));
        tests->setCurrentIndex(tests->findText(QStringLiteral("contains")));
        auto* box = find<QLineEdit>(QStringLiteral("JvStringGrid1FilterText0"));
        box->setText(QStringLiteral("warrior"));
        emit box->returnPressed();
        waitForJobs();
        ASSERT_TRUE(view->isRowHidden(2)) << "karik is shown";
    }
    QStringList log() { return find<LogList>(QStringLiteral("ListBox1"))->lines(); }
    QString clipboard() { return QGuiApplication::clipboard()->text(); }

    QTableView* view = nullptr;
    std::string original;
};

TEST_F(ClipboardTest, CopyTakesTheShownBlockAsTsvAndCtrlCOnTheTableReachesIt) {
    selectBlock(0, 1, 1, 3);
    run("CopyAction");
    EXPECT_EQ(clipboard().toStdString(), npc().cell(1, 1) + "\t" + npc().cell(1, 2) + "\t" +
                                             npc().cell(1, 3) + "\n" + npc().cell(2, 1) + "\t" +
                                             npc().cell(2, 2) + "\t" + npc().cell(2, 3));
    // Under the filter a block over karik's row leaves him out.
    filterWarriors();
    selectBlock(1, 1, 3, 1);
    QGuiApplication::clipboard()->clear();
    // A shortcut acts in the active window only.
    window->show();
    QApplication::setActiveWindow(window.get());
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("porta\nblue_wolf"));
}

TEST_F(ClipboardTest, PasteWritesTheBlockAsOneUndoStepOrRefusesItWhole) {
    QGuiApplication::clipboard()->setText(QStringLiteral("a1\tb1\r\na2\tb2\r\n"));
    selectBlock(3, 1, 3, 1);
    run("PasteAction");
    EXPECT_EQ(npc().cell(4, 1), "a1");
    EXPECT_EQ(npc().cell(4, 2), "b1");
    EXPECT_EQ(npc().cell(5, 1), "a2");
    EXPECT_EQ(npc().cell(5, 2), "b2");
    EXPECT_TRUE(doc().modified());
    doc().undo();
    EXPECT_EQ(dumpTable(npc()), original);
    EXPECT_FALSE(doc().canUndo());

    // From the last record two lines run past the end; from the last column two cells do.
    selectBlock(5, 1, 5, 1);
    run("PasteAction");
    selectBlock(0, static_cast<int>(npc().colCount()) - 1, 0,
                static_cast<int>(npc().colCount()) - 1);
    run("PasteAction");
    EXPECT_EQ(dumpTable(npc()), original);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("nothing was pasted")))
        << messages[0].toStdString();
    EXPECT_FALSE(doc().canUndo());

    // Under the filter the lines go to the records shown: porta, then blue_wolf past karik.
    filterWarriors();
    QGuiApplication::clipboard()->setText(QStringLiteral("x\ny"));
    selectBlock(1, 1, 1, 1);
    run("PasteAction");
    EXPECT_EQ(names(), "orc_grunt,x,karik,y,cave_bat,blue_wolf");
}

TEST_F(ClipboardTest, CutAndDeleteEmptyTheBlockAsOneUndoStep) {
    selectBlock(0, 4, 2, 5);
    std::string block;
    for (size_t r = 1; r <= 3; ++r)
        block += (r > 1 ? "\n" : "") + npc().cell(r, 4) + "\t" + npc().cell(r, 5);
    run("CutAction");
    EXPECT_EQ(clipboard().toStdString(), block);
    for (size_t r = 1; r <= 3; ++r)
        for (size_t c = 4; c <= 5; ++c)
            EXPECT_EQ(npc().cell(r, c), "") << r << "," << c;
    doc().undo();
    EXPECT_EQ(dumpTable(npc()), original);
    selectBlock(5, 1, 5, 3);
    run("DeleteCellsAction");
    EXPECT_EQ(npc().cell(6, 1) + npc().cell(6, 2) + npc().cell(6, 3), "");
    doc().undo();
    EXPECT_EQ(dumpTable(npc()), original);
}

TEST_F(ClipboardTest, RecordsAreInsertedDuplicatedAndDeletedAsOneUndoStepEach) {
    const std::string all = names();
    selectBlock(1, 1, 1, 1);
    run("InsertRecordAction");
    EXPECT_EQ(names(), "orc_grunt,porta,_,karik,blue_wolf,cave_bat,blue_wolf");
    EXPECT_EQ(view->currentIndex().row(), 2);
    doc().undo();
    EXPECT_EQ(names(), all);

    selectBlock(0, 1, 1, 1);
    run("DuplicateRecordsAction");
    EXPECT_EQ(names(), "orc_grunt,porta,orc_grunt,porta,karik,blue_wolf,cave_bat,blue_wolf");
    EXPECT_EQ(npc().row(3), npc().row(1));
    // The copies are selected with the ID column current, for the user to retype.
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_EQ(view->currentIndex().column(), static_cast<int>(kIdColumn));
    EXPECT_EQ(view->selectionModel()->selectedRows().size(), 2);
    EXPECT_EQ(log().back(), QStringLiteral("2 records duplicated: give them their own IDs"));
    doc().undo();

    selectBlock(2, 1, 4, 1);
    answer = false;
    run("DeleteRecordsAction");
    EXPECT_EQ(names(), all);
    answer = true;
    run("DeleteRecordsAction");
    EXPECT_EQ(questions.back(), QStringLiteral("Delete 3 records?"));
    EXPECT_EQ(names(), "orc_grunt,porta,blue_wolf");
    doc().undo();
    EXPECT_EQ(dumpTable(npc()), original);
    doc().redo();
    EXPECT_EQ(names(), "orc_grunt,porta,blue_wolf");
}

TEST_F(ClipboardTest, RecordCommandsUnderTheFilterReachOnlyTheRecordsShown) {
    filterWarriors();
    // porta, karik (hidden) and blue_wolf: only the two shown are duplicated and deleted.
    selectBlock(1, 1, 3, 1);
    run("DuplicateRecordsAction");
    EXPECT_EQ(names(), "orc_grunt,porta,karik,blue_wolf,porta,blue_wolf,cave_bat,blue_wolf");
    EXPECT_FALSE(view->isRowHidden(4));
    EXPECT_FALSE(view->isRowHidden(5));
    doc().undo();
    selectBlock(1, 1, 3, 1);
    run("DeleteRecordsAction");
    EXPECT_EQ(questions.back(), QStringLiteral("Delete 2 records?"));
    EXPECT_EQ(names(), "orc_grunt,karik,cave_bat,blue_wolf");
    EXPECT_TRUE(view->isRowHidden(1)) << "the filter no longer hides karik";
    doc().undo();
    EXPECT_EQ(dumpTable(npc()), original);
}

TEST_F(ClipboardTest, ASavedTableHoldsInsertedRecordsInTableOrder) {
    selectBlock(0, 1, 0, 1);
    run("DuplicateRecordsAction");
    nextFile = QString::fromStdString(path("out.txt"));
    run("FileSaveAs");
    RecordDocument again(RecordFormat::Npc);
    again.open(path("out.txt"));
    EXPECT_EQ(dumpTable(again.table()), dumpTable(npc()));
}

// A spreadsheet's copy is read with its quotes; a cell a record cannot hold (a quoted line break,
// a "]" in a name) refuses the paste or the typing whole, names the cell and shifts nothing.
TEST_F(ClipboardTest, PasteAndTypingKeepTheCellLaw) {
    QGuiApplication::clipboard()->setText(QStringLiteral("\"first\nsecond\"\t7\n"));
    selectBlock(3, 1, 3, 1);
    run("PasteAction");
    EXPECT_EQ(dumpTable(npc()), original);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("A cell cannot hold a TAB or a line break: row 1, cell 1 "
                                          "of the clipboard; nothing was pasted"));

    QGuiApplication::clipboard()->setText(QStringLiteral("\"say \"\"hi\"\"\"\t7\r\n"));
    run("PasteAction");
    EXPECT_EQ(npc().cell(4, 1), "say \"hi\"");
    EXPECT_EQ(npc().cell(4, 2), "7");
    EXPECT_EQ(npc().cell(5, 1), "cave_bat");
    selectBlock(3, 1, 3, 1);
    run("CopyAction");
    EXPECT_EQ(clipboard(), QStringLiteral("\"say \"\"hi\"\"\""));
    doc().undo();

    // A name holding "]" from the clipboard: the cell is named and selected.
    QGuiApplication::clipboard()->setText(QStringLiteral("wolf\n]x"));
    selectBlock(0, 1, 0, 1);
    run("PasteAction");
    EXPECT_EQ(dumpTable(npc()), original);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(
        messages[1].endsWith(QStringLiteral("at row 2, record \"porta\", ID 20002, column Name")))
        << messages[1].toStdString();
    EXPECT_EQ(view->currentIndex().row(), 1);

    // Typed in place: refused with the same words, the cell as it was.
    EXPECT_FALSE(view->model()->setData(view->model()->index(2, 1), QStringLiteral("a]b")));
    EXPECT_EQ(npc().cell(3, 1), "karik");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].startsWith(QStringLiteral("A name cannot hold [ or ]")));
    EXPECT_FALSE(doc().canUndo());
}
