/*
 * Drives the main window through the WindowTest fixture and checks what the user would see:
 * widgets are found by object name, path boxes are filled, buttons are clicked, and the results
 * are read back from the messages, questions and file requests the fixture records, from the
 * workspace's tables and models, and from widget state. Several tests also call the table library
 * directly (LoadTable, EncodeTable, sortTable, the document's apply, undo and redo) and watch the
 * model or a BusyButton through an observer. Each test starts with a fresh window and cleared
 * settings, and writes its files only into its own temporary folder. The large-load timing test is
 * disabled and needs a file named by an environment variable.
 */
#include "uifixture.h"

#include "app/version.h"
#include "editing/valuechange.h"
#include "records/document/tableio.h"
#include "records/table/tablesort.h"
#include "ui/busybutton.h"
#include "ui/models/rowfilter.h"
#include "ui/pages/panepage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/resource.h>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// Returns the tab captions in index order, so one comparison checks both the captions and their
// order.
QStringList tabCaptions(const QTabWidget* tabs) {
    QStringList out;
    for (int i = 0; i < tabs->count(); ++i)
        out << tabs->tabText(i);
    return out;
}

// Turns a menu into strings. A separator becomes "-", and a non-empty shortcut is added in
// parentheses, so an action "Find next" with F3 gives "Find next (F3)". Entries such as "Filter
// rows\tCtrl+Shift+F" carry the key inside their text and have no shortcut of their own, because
// otherwise " (...)" would be appended.
QStringList menuEntries(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu->actions()) {
        QString entry = a->isSeparator() ? QStringLiteral("-") : a->text();
        if (!a->shortcut().isEmpty())
            entry += QStringLiteral(" (") + a->shortcut().toString() + QStringLiteral(")");
        out << entry;
    }
    return out;
}

// Binary mode writes NUL and CR bytes unchanged. The temporary stream is flushed and closed at the
// end of the statement, before any load reads the file.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Builds one tab-separated npc record. For example, i=2 with fields "level=1\t" gives
// "npc_begin\twarrior\t1002\t[npc_2]\tlevel=1\tnpc_end\n". Nothing is inserted before npc_end, so
// the fields must end with their own tab.
std::string npcLine(int i, const std::string& fields) {
    return "npc_begin\twarrior\t" + std::to_string(1000 + i) + "\t[npc_" + std::to_string(i) +
           "]\t" + fields + "npc_end\n";
}

} // namespace

// Checks the window size, the captions of each tab tree, which page each tree starts on, and that
// the dialogs start hidden.
TEST_F(WindowTest, PageTreeAndStartPages) {
    EXPECT_EQ(window->size(), QSize(851, 646));
    auto* top = find<QTabWidget>(QStringLiteral("JvPageControl1"));
    EXPECT_EQ(tabCaptions(top), (QStringList{"NPCData", "ITEMData", "SKILLData", "PetData",
                                             "AI.obj", "Settings and Info"}));
    EXPECT_EQ(tabCaptions(find<QTabWidget>(QStringLiteral("JvPageControl2"))),
              (QStringList{"NPCData Checker", "NPCData Compare", "NPCData Editor", "Npc_pch",
                           "Npcpos", "Client:npcgrp", "Client:npcname"}));
    auto* item = find<QTabWidget>(QStringLiteral("JvPageControl3"));
    EXPECT_EQ(tabCaptions(item), (QStringList{"ITEMData Compare", "ITEMData Editor", "Item_pch",
                                              "Recipe", "Client:WeaponGrp", "Client:ArmorGrp",
                                              "Client:EtcItemGrp", "Client:itemname"}));
    auto* skill = find<QTabWidget>(QStringLiteral("JvPageControl4"));
    EXPECT_EQ(tabCaptions(skill),
              (QStringList{"SKILLData Compare", "Skilldata", "Skill_pch", "Client:Skillname",
                           "Client:Skillgrp", "Skill_pch2", "Skill_acquire", "SKILLData Editor"}));
    EXPECT_EQ(tabCaptions(find<QTabWidget>(QStringLiteral("JvPetTab"))),
              (QStringList{"Generator", "Pet1"}));

    EXPECT_EQ(top->tabText(top->currentIndex()), "NPCData"); // a first run: the NPCData Editor
    EXPECT_EQ(item->tabText(item->currentIndex()), "Client:WeaponGrp");
    // The current weapon page holds its own nested tab widget. The ASSERT stops the test before a
    // null pointer is dereferenced.
    auto* weaponTabs = item->currentWidget()->findChild<QTabWidget*>();
    ASSERT_NE(weaponTabs, nullptr);
    EXPECT_EQ(weaponTabs->tabText(weaponTabs->currentIndex()), "Table View");
    EXPECT_EQ(skill->tabText(skill->currentIndex()), "Skilldata");
    auto* npc = find<QTabWidget>(QStringLiteral("JvPageControl2"));
    EXPECT_EQ(npc->tabText(npc->currentIndex()), "NPCData Editor");

    // find itself fails the test if a dialog is missing. Here each dialog must exist and must not
    // be visible.
    for (const char* dialog : {"TForm2", "TForm3", "TForm5", "TForm6"})
        EXPECT_FALSE(find<QDialog>(QString::fromLatin1(dialog))->isVisible()) << dialog;
    // Away from the tables, the title is the program's alone.
    window->showPage(item->currentWidget());
    // The title is checked after a page that is not a table is shown.
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Aethrian - Kestrune - Script Editor - v.0.000000001 ultraalpha"));
}

// Pins every entry of the three main popup menus, with their separators and shortcuts, in order.
TEST_F(WindowTest, PopupMenusListTheirCommandsInOrder) {
    const QMenu* npc = window->popupMenu(QStringLiteral("PopupMenu1"));
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(menuEntries(npc), (QStringList{"New Search... (Ctrl+F)",
                                             "Find next (F3)",
                                             "-",
                                             "Sort by this column",
                                             "-",
                                             "Change values of this CELL...",
                                             "Change values of the entire COLUMN...",
                                             "Add drop...",
                                             "Add spoil...",
                                             "Fill with...",
                                             "Remove drop...",
                                             "-",
                                             "Generate NPC_PCH",
                                             "-",
                                             "Check if all items exists in ITEMData",
                                             "Find drop number errors",
                                             "Check presence inside NPC_PCH",
                                             "Find if all npcs inside NPCPOS exists",
                                             "Check presence inside Client:npcgrp",
                                             "Check presence inside Client:npcname",
                                             "Find Duplicates",
                                             "Correct list drops",
                                             "-",
                                             "Round column to INTEGER",
                                             "-",
                                             "Go to item... (F12)",
                                             "-",
                                             "Filter rows\tCtrl+Shift+F",
                                             "Freeze Name, Type and ID"}));
    // The default action is checked by object name, which is what actionNamed and the tests use.
    EXPECT_EQ(npc->defaultAction()->objectName(), "N1");
    EXPECT_EQ(
        menuEntries(window->popupMenu(QStringLiteral("PopupMenu3"))),
        (QStringList{"New Search... (Ctrl+F)", "Find next (F3)", "-", "Sort by this column", "-",
                     "Make a duals...", "Generate ITEM_PCH", "-",
                     "Show items not dropped/spoiled (check on NPCData)",
                     "Check presence inside ITEM_PCH", "Check presence inside Client:itemname",
                     "Check presence inside Client:WeaponGrp|ArmorGrp|EtcItemGrp (merged)",
                     "Find duplicates", "-", "Where is this item dropped? (Shift+F12)", "-",
                     "Filter rows\tCtrl+Shift+F", "Freeze Name, Type and ID"}));
    EXPECT_EQ(menuEntries(window->popupMenu(QStringLiteral("PopupMenu5"))),
              (QStringList{"Find all inside Skill_PCH", "Find all inside Skillgrp",
                           "Find all inside Skillname"}));
    // Items that have never done anything are not shown until they do.
    EXPECT_EQ(menuEntries(window->popupMenu(QStringLiteral("PopupMenu8"))),
              (QStringList{"Export as PHP..."}));
    // For these menus only non-emptiness is checked; their contents are not pinned.
    for (const char* name : {"compareMenu", "PopupMenu2", "PopupMenu4", "PopupMenu6", "PopupMenu7"})
        EXPECT_FALSE(window->popupMenu(QString::fromLatin1(name))->actions().isEmpty()) << name;
}

// Each dialog opened by a path box is recorded in requests and answered with nextFile.
TEST_F(WindowTest, PathBoxOpensTheDialogOnEmptyClickOrDoubleClick) {
    auto* box = find<PathBox>(QStringLiteral("Edit32"));
    nextFile = QStringLiteral("/data/npcdata.txt");
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(box->text(), nextFile);
    ASSERT_EQ(requests.size(), 1u);
    // The open dialog for Edit32 asks with the txt filter and save set to false.
    EXPECT_EQ(requests[0].filter, QStringLiteral("*.txt|*.txt|*.*|*.*"));
    EXPECT_FALSE(requests[0].save);

    nextFile = QStringLiteral("/data/other.txt");
    QTest::mouseClick(box, Qt::LeftButton); // holds text: nothing happens
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(box->text(), QStringLiteral("/data/npcdata.txt"));

    QTest::mouseDClick(box, Qt::LeftButton);
    EXPECT_EQ(box->text(), nextFile);

    nextFile.clear(); // cancelled
    QTest::mouseDClick(box, Qt::LeftButton);
    // An empty answer leaves the box's earlier text unchanged.
    EXPECT_EQ(box->text(), QStringLiteral("/data/other.txt"));

    // Each path box carries its own request: Edit38 asks for obj files and supplies "obj" as the
    // default suffix.
    QTest::mouseDClick(find<PathBox>(QStringLiteral("Edit38")), Qt::LeftButton);
    EXPECT_EQ(requests.back().filter, QStringLiteral("*.obj|*.obj|*.*|*.*"));
    EXPECT_EQ(requests.back().defaultSuffix, QStringLiteral("obj"));
}

TEST_F(WindowTest, LogListSelectsTheNewestLineAndDoubleClickClearsOnlyItself) {
    auto* pchLog = find<LogList>(QStringLiteral("JvListBox2"));
    auto* npcLog = find<LogList>(QStringLiteral("ListBox1"));
    pchLog->append(QStringLiteral("one"));
    pchLog->append(QStringLiteral("two"));
    EXPECT_EQ(pchLog->currentRow(), 1);
    pchLog->setCurrentRow(0);
    pchLog->append(QStringLiteral("three"));
    EXPECT_EQ(pchLog->currentRow(), 2);
    npcLog->append(QStringLiteral("kept"));
    // Double-clicking one list clears it, while the other log keeps its line.
    QTest::mouseDClick(pchLog->viewport(), Qt::LeftButton);
    EXPECT_EQ(pchLog->count(), 0);
    EXPECT_EQ(npcLog->count(), 1);
}

// The button of a job shows "Working" (a save keeps its caption), the dots advance at each
// refresh in which the job came further, and the idle caption is back once it ends.
TEST_F(WindowTest, BusyCaptionStagesForLoadAndSave) {
    // 250 records give the load enough work to report progress more than once.
    std::string text;
    for (int i = 0; i < 250; ++i)
        text += npcLine(i, "level=1\t");
    QPushButton button(QStringLiteral("Load"));
    QStringList captions;
    // Refreshed at every update, as if each came in a refresh period of its own.
    struct Refreshed : LoadObserver {
        BusyButton* busy = nullptr;
        QPushButton* b = nullptr;
        QStringList* out = nullptr;
        size_t updates = 0;
        bool update(size_t, size_t) override {
            busy->step(++updates);
            busy->step(updates); // no further update: the dots stay
            *out << b->text();
            // Returns true on every update.
            return true;
        }
    };
    // The same table is loaded first and then encoded.
    Table table;
    {
        // Building the BusyButton disables the button and sets "Working". The closing brace
        // destroys it, which brings back the idle caption and enables the button, so the checks
        // after the block depend on this scope.
        BusyButton busy(&button, QStringLiteral("Load"));
        Refreshed seen;
        seen.busy = &busy;
        seen.b = &button;
        seen.out = &captions;
        EXPECT_FALSE(button.isEnabled());
        EXPECT_EQ(button.text(), "Working");
        LoadTable(splitRecordLines(text), kNpcMarks, table, &seen);
    }
    // The 250-record load reported two updates, so the test expects the captions for counts 1 and
    // 2.
    EXPECT_EQ(captions, (QStringList{".Working.", "..Working.."}));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_EQ(button.text(), "Load");

    // 8005 rows give the encoder more updates. With four updates the test expects the dots to go
    // 1, 2, 3 and then back to plain "Working".
    table.setRowCount(8005);
    captions.clear();
    button.setText(QStringLiteral("Save as"));
    {
        // With false, the button keeps its caption when the job starts (checked on the next line)
        // instead of showing "Working".
        BusyButton busy(&button, QStringLiteral("Save as"), false);
        Refreshed seen;
        seen.busy = &busy;
        seen.b = &button;
        seen.out = &captions;
        EXPECT_EQ(button.text(), "Save as");
        EncodeTable(table, kNpcMarks, ',', &seen);
    }
    EXPECT_EQ(captions, (QStringList{".Working.", "..Working..", "...Working...", "Working"}));
    EXPECT_EQ(button.text(), "Save as");
    // A caption of the job's own stands in for the dots while it is given.
    {
        // With an empty idle caption, the test expects the button to show its earlier text, "Save
        // as", once the BusyButton is gone.
        BusyButton busy(&button, {}, false);
        busy.step(1, "Decoding...");
        EXPECT_EQ(button.text(), "Decoding...");
        // A step without a caption of its own goes back to the dots for its count.
        busy.step(2);
        EXPECT_EQ(button.text(), ".Working.");
    }
    EXPECT_EQ(button.text(), "Save as");
}

TEST_F(WindowTest, MissingFilesShowTheirMessagesAndKeepTheTable) {
    auto* npcBox = find<PathBox>(QStringLiteral("Edit32"));
    auto* load = find<QPushButton>(QStringLiteral("Loadbtn"));
    npcBox->setText(QString::fromStdString(examplePath("npcdata.txt")));
    clickAndWait(load);
    const std::string loaded = dumpTable(window->workspace().npc.table());
    // A path that does not exist, an empty path and a folder (the test's own) each give the same
    // message, and none of them touches the loaded table.
    for (const std::string& bad :
         {std::string("/nonexistent/npcdata.txt"), std::string(), dir.string()}) {
        npcBox->setText(QString::fromStdString(bad));
        clickAndWait(load);
    }
    EXPECT_EQ(messages, QStringList(3, QStringLiteral("NPCData files doesn't exists...")));
    EXPECT_EQ(dumpTable(window->workspace().npc.table()), loaded);
    EXPECT_TRUE(load->isEnabled());
    EXPECT_EQ(load->text(), "Load");

    messages.clear();
    // The item, pet and AI.obj loaders each report a missing path with their own message, in click
    // order.
    find<PathBox>(QStringLiteral("Edit35"))->setText(QStringLiteral("/nonexistent"));
    clickAndWait(find<QPushButton>(QStringLiteral("Load2BTN")));
    find<PathBox>(QStringLiteral("Edit55"))->setText(QStringLiteral("/nonexistent"));
    clickAndWait(find<QPushButton>(QStringLiteral("Button31")));
    find<PathBox>(QStringLiteral("Edit38"))->setText(QStringLiteral("/nonexistent"));
    clickAndWait(find<QPushButton>(QStringLiteral("JvMultilineButton2")));
    EXPECT_EQ(messages,
              (QStringList{"ITEMData files doesn't exists...", "PETData files doesn't exists...",
                           "AI.obj files doesn't exists..."}));
}

TEST_F(WindowTest, PlatformErrorsAreShownAndButtonsComeBack) {
    // A pane load of an empty path box fails with the open error; the pane keeps its text.
    auto* pane = find<QPlainTextEdit>(QStringLiteral("TntMemo7"));
    pane->setPlainText(QStringLiteral("kept"));
    // Button16 is clicked with its path box still empty.
    clickAndWait(find<QPushButton>(QStringLiteral("Button16")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Cannot open file \"\".")));
    EXPECT_EQ(pane->toPlainText(), "kept");

    // A save into a folder that does not exist fails; Save as is enabled again.
    nextFile = QString::fromStdString(path("missing/dir/out.txt"));
    auto* save = find<QPushButton>(QStringLiteral("saveBTN"));
    clickAndWait(save);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Cannot create file")))
        << messages[1].toStdString();
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(save->text(), "Save as");
    // The save dialog asks with the "txt" default suffix and save set to true.
    EXPECT_EQ(requests.back().defaultSuffix, "txt");
    EXPECT_TRUE(requests.back().save);
}

TEST_F(WindowTest, DividerBoxRefusesAnythingButCommaAndPoint) {
    auto* divid = find<QLineEdit>(QStringLiteral("divid"));
    EXPECT_EQ(divid->text(), ",");
    EXPECT_EQ(divid->maxLength(), 1);
    EXPECT_TRUE(divid->font().bold());
    divid->selectAll();
    // Typing over the selected character changes the workspace divider at once.
    QTest::keyClicks(divid, QStringLiteral("."));
    EXPECT_EQ(window->workspace().divider, '.');
    divid->selectAll();
    // ';' is refused with a message, and both the box and the divider keep '.'.
    QTest::keyClicks(divid, QStringLiteral(";"));
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("The float divider can only be \",\" or \".\".")});
    EXPECT_EQ(divid->text(), ".");
    EXPECT_EQ(window->workspace().divider, '.');
}

TEST_F(WindowTest, EditSaveAndReloadKeepsTheEditAndAsksBeforeDiscarding) {
    find<PathBox>(QStringLiteral("Edit32"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    auto* load = find<QPushButton>(QStringLiteral("Loadbtn"));
    clickAndWait(load);
    TableModel& model = window->workspace().npcModel;
    ASSERT_GT(model.rowCount(), 2);
    // Label23 shows the loaded file's size as sizeText formats it, and Label24 no longer shows its
    // placeholder.
    EXPECT_EQ(find<QLabel>(QStringLiteral("Label23"))->text(),
              QString::fromStdString(sizeText(fileSize(examplePath("npcdata.txt")))));
    EXPECT_NE(find<QLabel>(QStringLiteral("Label24"))->text(), "<name>");

    EXPECT_FALSE(model.setData(model.index(0, 4), QStringLiteral("7\t7"),
                               Qt::EditRole)); // would split the record
    EXPECT_EQ(messages, QStringList{QStringLiteral("A cell cannot hold a TAB or a line break")});
    messages.clear();
    // The Unicode line ends split the record as a LF does; the message names the character.
    EXPECT_FALSE(model.setData(model.index(0, 4), QString::fromUtf8("7\u20287"), Qt::EditRole));
    EXPECT_FALSE(model.setData(model.index(0, 1), QString::fromUtf8("a\u2029"), Qt::EditRole));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("A cell cannot hold a line break (U+2028)"),
                                     QStringLiteral("A cell cannot hold a line break (U+2029)")}));
    // Refused edits leave the document unmodified, so no "discard" question is due yet.
    EXPECT_FALSE(model.document().modified());
    messages.clear();
    // This edit is accepted and marks the document modified.
    ASSERT_TRUE(model.setData(model.index(0, 4), QStringLiteral("77"), Qt::EditRole));
    // Loading over an edited table asks first; "No" keeps the edit.
    answer = false;
    clickAndWait(load);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Discard unsaved changes?")});
    // Row 0 of the table is the header, so model row 0 is table row 1: the edit at model.index(0,
    // 4) is read back as cell(1, 4).
    EXPECT_EQ(window->workspace().npc.table().cell(1, 4), "77");

    nextFile = QString::fromStdString(path("saved.txt"));
    // Saving clears the modified state, so reloading the saved copy asks nothing and still shows
    // "77".
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    find<PathBox>(QStringLiteral("Edit32"))->setText(nextFile);
    questions.clear();
    clickAndWait(load);
    EXPECT_TRUE(questions.isEmpty()); // saved: nothing to discard
    EXPECT_EQ(window->workspace().npc.table().cell(1, 4), "77");

    // A fresh edit makes the document modified again. With answer false the fixture's save choice
    // is Cancel, so the close event must be refused after exactly one question.
    model.setData(model.index(1, 1), QStringLiteral("renamed"), Qt::EditRole);
    answer = false;
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(questions.size(), 1);
}

// Ten edits, ten undo clicks, then ten redos; the button states follow the document at each end.
TEST_F(WindowTest, UndoAndRedoRestoreTheTableCellForCell) {
    find<PathBox>(QStringLiteral("Edit32"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    TableModel& model = window->workspace().npcModel;
    const std::string original = dumpTable(model.table());
    // Edit i goes to row i % rowCount, column 4+i, with value i*11. For example, i=3 writes "33"
    // into row 3, column 7.
    for (int i = 0; i < 10; ++i)
        model.setData(model.index(i % model.rowCount(), 4 + i), QString::number(i * 11),
                      Qt::EditRole);
    const std::string edited = dumpTable(model.table());
    ASSERT_NE(edited, original);
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setFocus();
    auto* undo = find<QPushButton>(QStringLiteral("JvStringGrid1Undo"));
    auto* redo = find<QPushButton>(QStringLiteral("JvStringGrid1Redo"));
    EXPECT_FALSE(redo->isEnabled());
    // Ten clicks undo all ten edits, which leaves canUndo false and the undo button disabled.
    for (int i = 0; i < 10; ++i)
        clickAndWait(undo);
    EXPECT_EQ(dumpTable(model.table()), original);
    EXPECT_FALSE(model.document().canUndo());
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    // Every edit undone is the loaded table again: loading over it and closing ask nothing.
    EXPECT_FALSE(model.document().modified());
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    EXPECT_TRUE(close.isAccepted());
    EXPECT_TRUE(questions.isEmpty());
    // Redo is called on the document directly, and the buttons are expected to follow its state
    // all the same.
    for (int i = 0; i < 10; ++i)
        model.document().redo();
    EXPECT_EQ(dumpTable(model.table()), edited);
    EXPECT_TRUE(model.document().modified());
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    // After the redos the table differs from the loaded one again, so loading asks once.
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    EXPECT_EQ(questions.size(), 1); // "Discard unsaved changes?"
}

// Views are told of a change when the table already holds it: a sort's reset, an appended row's
// insertion and a column's dataChanged each find the new texts, and undo likewise.
TEST_F(WindowTest, ModelSignalsArriveWithTheDataConsistent) {
    TableModel& model = window->workspace().npcModel;
    aethrian::Table t;
    // Row 0 is the header row holding the column names "level" and "exp" in columns 4 and 5.
    t.resetHeaderOnly();
    t.setColCount(6);
    t.setCell(0, 4, "level");
    t.setCell(0, 5, "exp");
    // The rows are b, c, a, each with "10" in column 5.
    for (const char* name : {"b", "c", "a"}) {
        aethrian::Table::Row row(6);
        row[1] = name;
        row[3] = name[0] == 'a' ? "3" : name[0] == 'b' ? "1" : "2";
        row[5] = "10";
        t.appendRow(row);
    }
    // The reset happens before any signal is connected, so it is not recorded in seen.
    model.document().reset(std::move(t));
    QStringList seen;
    // Reads column 1 through the model at the moment a signal arrives, so each entry shows what a
    // view would find then.
    const auto names = [&] {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.data(model.index(r, 1), Qt::DisplayRole).toString();
        return out.join(',');
    };
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { seen << "reset " + names(); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int first, int last) {
                         seen << QStringLiteral("inserted %1-%2 ").arg(first).arg(last) + names();
                     });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&] { seen << "removed " + names(); });
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& tl, const QModelIndex& br) {
                         QStringList cells;
                         for (int r = tl.row(); r <= br.row(); ++r)
                             cells << model.data(model.index(r, 5), Qt::DisplayRole).toString();
                         seen << "changed " + cells.join(',');
                     });
    // Sorting on column 1 gives a reset that already holds "a,b,c".
    model.document().apply(aethrian::sortTable(model.table(), 1, aethrian::npcSortRule(1), ','));
    aethrian::TableEdit append;
    // The appended record "d" has "7" in column 5. It becomes model row 3, so the test expects
    // "inserted 3-3" with d already present.
    append.appended.push_back({"", "d", "", "4", "", "7"});
    model.document().apply(append);
    aethrian::TableEdit column;
    // Table rows 1 to 4 are the four records. Each cell entry holds the row, column 5, the old
    // text and the new text "1" to "4".
    for (size_t r = 1; r <= 4; ++r)
        column.cells.push_back({r, 5, model.table().cell(r, 5), std::to_string(r)});
    model.document().apply(column);
    // Three undos reverse the edits newest first: the column goes back to "10,10,10,7", the
    // appended row is removed, and the sort's reset restores b,c,a.
    model.document().undo();
    model.document().undo();
    model.document().undo();
    EXPECT_EQ(seen, (QStringList{"reset a,b,c", "inserted 3-3 a,b,c,d", "changed 1,2,3,4",
                                 "changed 10,10,10,7", "removed a,b,c", "reset b,c,a"}));
}

TEST_F(WindowTest, FieldOrderMismatchIsLoggedAndSaveAsksFirst) {
    const std::string file = path("misaligned.txt");
    // Both records hold level first, but column 5 holds exp in the first record and sp in the
    // second, so the log names row 2 [npc_2], column 5.
    writeFile(file, npcLine(1, "level=1\texp=2\t") + npcLine(2, "level=1\tsp=2\t"));
    find<PathBox>(QStringLiteral("Edit32"))->setText(QString::fromStdString(file));
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    const QStringList log = find<LogList>(QStringLiteral("ListBox1"))->lines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Field order differs: row 2 [npc_2], column 5")))
        << log[0].toStdString();
    // The save first asks because of the logged mismatch. Answering no must leave no output file.
    answer = false;
    nextFile = QString::fromStdString(path("out.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_FALSE(std::filesystem::exists(path("out.txt")));
}

TEST_F(WindowTest, ANulIsKeptAndItsLineLogged) {
    using namespace std::string_literals;
    const std::string file = path("nul.txt");
    writeFile(file,
              npcLine(1, "level=1\t") + npcLine(2, "level=2\0x\t"s) + npcLine(3, "level=3\t"));
    find<PathBox>(QStringLiteral("Edit32"))->setText(QString::fromStdString(file));
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines(),
              QStringList{QStringLiteral("Line 2 holds a NUL character")});
    const Table& table = window->workspace().npc.table();
    ASSERT_EQ(table.recordCount(), 3u);
    // The cell in column 4 holds the value after "level=", with its NUL and the bytes after it
    // kept.
    EXPECT_EQ(table.cell(2, 4), "2\0x"s);
}

// The editor saves through the CLI's writer: with SIGXFSZ ignored (as the editor's main does), a
// file-size limit fails the write, which the message box reports; the old file stays.
TEST_F(WindowTest, AFileSizeLimitGivesTheMessageBoxAndKeepsTheOldFile) {
    find<PathBox>(QStringLiteral("Edit32"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    const std::string target = path("saved.txt");
    writeFile(target, "old contents");
    nextFile = QString::fromStdString(target);

    // With SIGXFSZ ignored, going past the limit makes the write fail with EFBIG instead of ending
    // the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, to 1024 bytes; the hard limit stays so the saved limits can
    // be set back.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Cannot create file \"%1\". %2")
                               .arg(nextFile, QString::fromLocal8Bit(std::strerror(EFBIG))));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
    // The folder holds only saved.txt: the failed save leaves no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST_F(WindowTest, DroppingAFileFillsThePathBoxAndLoadsIt) {
    auto* box = find<PathBox>(QStringLiteral("Edit35"));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(examplePath("itemdata.txt")))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    static_cast<QObject*>(box)->event(&drop); // delivered as the drag manager would
    // The load starts from the drop and runs as a job, so the jobs must end before the box and the
    // model are checked.
    waitForJobs();
    EXPECT_EQ(box->text(), QString::fromStdString(examplePath("itemdata.txt")));
    EXPECT_GT(window->workspace().itemModel.rowCount(), 1);
}

// Timing by hand, outside `make test`: AETHRIAN_BIG_NPCDATA=file ui_tests
// --gtest_also_run_disabled_tests --gtest_filter='*DISABLED_LargeLoad*'
TEST_F(WindowTest, PanesKeepEveryCharacter) {
    // A non-breaking space, a NUL, a final line end.
    const std::string text = std::string("a\xC2\xA0"
                                         "b\r\nc\0d\r\nx\r\n",
                                         14);
    auto* pane = find<QPlainTextEdit>(QStringLiteral("TntMemo11"));
    // The text is built with an explicit length of 14 (3 bytes in the first literal piece, 11 in
    // the second), so the embedded NUL does not end it. The round trip through the pane must
    // return every byte.
    setPaneText(pane, text);
    EXPECT_EQ(paneText(pane), text);
}

// Runs only by hand. It prints its timings and checks no limits.
TEST_F(WindowTest, DISABLED_LargeLoadIsShownQuickly) {
    const char* big = std::getenv("AETHRIAN_BIG_NPCDATA");
    // Without the environment variable there is no file to load, so the test stops here.
    ASSERT_NE(big, nullptr);
    // The window is shown so that painting is part of the measured times.
    window->show();
    find<PathBox>(QStringLiteral("Edit32"))->setText(QString::fromLocal8Bit(big));
    QElapsedTimer timer;
    timer.start();
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    QApplication::processEvents();
    const qint64 loaded = timer.elapsed();
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    TableModel& model = window->workspace().npcModel;
    timer.restart();
    view->scrollToBottom();
    const QModelIndex last = model.index(model.rowCount() - 1, 5);
    view->setCurrentIndex(last);
    // Only the last row's edit and the events it queues are timed, together with the scroll.
    model.setData(last, QStringLiteral("9"), Qt::EditRole);
    QApplication::processEvents();
    const qint64 edited = timer.elapsed();
    // A whole-column multiply, then its undo.
    aethrian::ChangeDialog twice;
    twice.by = "2";
    aethrian::prepareChange(twice, ',');
    aethrian::VectorLog log;
    model.document().apply(aethrian::runValueChange(
        model.table(), twice, aethrian::ChangeScope::wholeColumn(), 5, ',', log));
    timer.restart();
    model.document().undo();
    QApplication::processEvents();
    const qint64 undone = timer.elapsed();
    // A regular expression over every column, applied as Enter in the filter bar applies it,
    // and the rows it leaves painted.
    triggerAndWait(find<QAction>(QStringLiteral("JvStringGrid1FilterAction")));
    auto* columns = find<QComboBox>(QStringLiteral("JvStringGrid1FilterColumn0"));
    // kAnyColumn is looked up as item data, and the test is looked up by its visible text.
    columns->setCurrentIndex(columns->findData(aethrian::ui::FilterCondition::kAnyColumn));
    auto* tests = find<QComboBox>(QStringLiteral("JvStringGrid1FilterTest0"));
    tests->setCurrentIndex(tests->findText(QStringLiteral("regular expression")));
    auto* text = find<QLineEdit>(QStringLiteral("JvStringGrid1FilterText0"));
    text->setText(QStringLiteral("sword_?[0-9]+"));
    QApplication::processEvents();
    timer.restart();
    // Emitting returnPressed is how Enter in the filter's text box applies the filter.
    emit text->returnPressed();
    waitForJobs();
    // The repaint forces the rows left by the filter to be painted before the time is read.
    view->viewport()->repaint();
    QApplication::processEvents();
    // The timer was restarted before the filter, so the last elapsed time covers filtering and
    // painting; the count label's text is printed alongside.
    std::printf(
        "load and show: %lld ms; scroll to the last row and edit: %lld ms; undo of a "
        "%zu-row column multiply: %lld ms; regular expression over every column, rows "
        "hidden and painted: %lld ms (%s)\n",
        static_cast<long long>(loaded), static_cast<long long>(edited), model.table().recordCount(),
        static_cast<long long>(undone), static_cast<long long>(timer.elapsed()),
        find<QLabel>(QStringLiteral("JvStringGrid1FilterCount"))->text().toUtf8().constData());
}

// The version label comes third in the panel's layout, after the title and the text.
TEST_F(WindowTest, InformationPanelShowsTheVersionBelowItsTexts) {
    auto* panel = find<QWidget>(QStringLiteral("InfoPanel"));
    auto* version = find<QLabel>(QStringLiteral("InfoVersion"));
    ASSERT_TRUE(panel && version);
    // The version text is built from kVersion, so it follows that constant without a change to the
    // test.
    EXPECT_EQ(version->text(), QStringLiteral("Version ") + QString::fromUtf8(kVersion));
    const QLayout* layout = panel->layout();
    EXPECT_EQ(layout->indexOf(find<QLabel>(QStringLiteral("InfoTitle"))), 0);
    EXPECT_EQ(layout->indexOf(find<QLabel>(QStringLiteral("InfoText"))), 1);
    EXPECT_EQ(layout->indexOf(version), 2);
}
