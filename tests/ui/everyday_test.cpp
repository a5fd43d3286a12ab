/*
 * Checks how tables reach and leave disk and what the window remembers. It covers saving in place
 * and as a new file, byte-exact round trips, and loading or closing over unsaved edits. It also
 * covers opening command-line files, Enter in a path box, and recent paths kept across a restart.
 * The fixture stands in for dialogs: nextFile answers the file dialog (empty means cancel),
 * requests records each file dialog, answer and saveAnswer reply to questions, and questions and
 * messages collect what was asked and shown. SavingTest edits a copy of the example NPC file and
 * reaches its model through npc().
 */
#include "uifixture.h"

#include "records/table/table.h"
#include "records/text/textfile.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QCloseEvent>
#include <QCompleter>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <filesystem>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// The text of a saved file, decoded (tables are saved as UTF-16).
std::string readAll(const std::string& path) {
    return readPaneFile(path);
}

} // namespace

class SavingTest : public WindowTest {
  protected:
    // Loads a copy of the example npcdata into the NPC editor.
    std::string loadNpcCopy(const std::string& name = "npcdata.txt") {
        // overwrite_existing keeps the copy from failing when the target file is already there.
        const std::string file = path(name);
        std::filesystem::copy_file(examplePath("npcdata.txt"), file,
                                   std::filesystem::copy_options::overwrite_existing);
        window->npcEditor()->pathBox()->setText(QString::fromStdString(file));
        clickAndWait(window->npcEditor()->loadButton());
        return file;
    }
    // Model row 0 is table row 1, since the header is row 0, so setData(index(0, 4)) is read back
    // as cell(1, 4).
    TableModel& npc() { return window->workspace().npcModel; }
};

// Records separated by tabs or by blanks all load into five columns, and each cell keeps its
// surrounding blanks, so saving writes the same bytes back. Record 3's name holds a blank, which
// is logged, yet its fields still show and save.
TEST_F(SavingTest, SkillRecordsSeparatedByBlanksShowTheirFieldsAndSaveAsRead) {
    const std::string text =
        "skill_begin\tskill_name = [s_a]\tskill_id = 1 \tlevel = 1 \tskill_end\r\n"
        "skill_begin skill_name = [s_b] skill_id = 2  level = 2  skill_end\r\n"
        "skill_begin skill_name = [s c] skill_id = 3  level = 3  skill_end\r\n";
    const std::string file = path("skilldata.txt");
    // The file is written as UTF-16LE, the form tables are saved in, so the final check can
    // compare raw bytes.
    writeFileAtomic(file, encodeUtf16LE(text, true));
    TablePage* page = window->skillEditor();
    page->pathBox()->setText(QString::fromStdString(file));
    clickAndWait(page->loadButton());
    const TableModel& skills = window->workspace().skillModel;
    ASSERT_EQ(skills.columnCount(), 5);
    // Both the header and the value keep their blanks, "skill_id " and " 2 ", and that is what
    // lets the save reproduce the spacing.
    EXPECT_EQ(skills.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
              QStringLiteral("skill_id "));
    EXPECT_EQ(skills.data(skills.index(1, 3), Qt::DisplayRole).toString(), QStringLiteral(" 2 "));
    EXPECT_EQ(skills.data(skills.index(2, 2), Qt::DisplayRole).toString(),
              QStringLiteral(" [s c]"));
    EXPECT_EQ(page->log()->lines(),
              QStringList{QStringLiteral("Record 3 [s c] (line 3) could not be split into fields: "
                                         "the value of \"skill_name\" holds a blank (\"[s c]\")")});
    nextFile = QString::fromStdString(path("saved.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("JvMultilineButton10")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(readFileBytes(path("saved.txt")), encodeUtf16LE(text, true));
}

// Ctrl+S writes the loaded file in place with no dialog and clears the modified flag. Save as then
// proposes the loaded path, writes the same text and moves the page to the new file, so a later
// Save no longer touches the first one.
TEST_F(SavingTest, SaveWritesTheLoadedFileAndSaveAsMovesTheTableToTheNewFile) {
    const std::string file = loadNpcCopy();
    ASSERT_GT(npc().rowCount(), 2);
    EXPECT_EQ(window->npcEditor()->filePath(), QString::fromStdString(file));
    ASSERT_TRUE(npc().setData(npc().index(0, 4), QStringLiteral("77"), Qt::EditRole));

    // Ctrl+S on the page writes back in place, without a dialog, in Save as's format.
    window->npcEditor()->view()->setFocus();
    triggerAndWait(find<QAction>(QStringLiteral("JvStringGrid1SaveAction")));
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_FALSE(npc().document().modified());
    nextFile = QString::fromStdString(path("as.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    // The decoded text of the in-place save and of Save as must match, which shows both use one
    // format.
    EXPECT_EQ(readAll(file), readAll(path("as.txt")));

    // Save as opened in the loaded file's folder with its name, and the page now holds the new
    // file.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].suggestedPath, QString::fromStdString(file));
    EXPECT_EQ(window->npcEditor()->pathBox()->text(), nextFile);
    npc().setData(npc().index(1, 4), QStringLiteral("88"), Qt::EditRole);
    clickAndWait(find<QPushButton>(QStringLiteral("JvStringGrid1Save")));
    // The 88 edit reached only as.txt, so Save followed the page to its new file.
    EXPECT_NE(readAll(file), readAll(path("as.txt")));
    EXPECT_NE(readAll(path("as.txt")).find("88"), std::string::npos);
}

// A table built in memory has no file, so Save opens the file dialog. Cancelling writes nothing
// and leaves the table modified; given a path, Save writes it, clears the flag and adopts that
// path.
TEST_F(SavingTest, SaveWithoutAFileAsksLikeSaveAsAndFieldOrderStillAsksFirst) {
    Table t;
    // Row 0 is the header; level names column 4, and the one appended row is the record the edit
    // changes.
    t.resetHeaderOnly();
    t.setColCount(5);
    t.setCell(0, 4, "level");
    t.appendRow({"npc_begin", "a", "warrior", "1", "1"});
    npc().document().reset(std::move(t));
    npc().setData(npc().index(0, 4), QStringLiteral("2"), Qt::EditRole);
    nextFile.clear(); // cancelled: nothing written, still modified
    clickAndWait(find<QPushButton>(QStringLiteral("JvStringGrid1Save")));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(npc().document().modified());
    nextFile = QString::fromStdString(path("new.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("JvStringGrid1Save")));
    EXPECT_FALSE(npc().document().modified());
    EXPECT_EQ(window->npcEditor()->filePath(), nextFile);

    // A file whose records disagree on field order: Save asks before writing, "No" writes nothing.
    const std::string odd = path("odd.txt");
    // The two records hold exp and sp after level, so their field order disagrees.
    writeFileAtomic(odd, "npc_begin\twarrior\t1\t[a]\tlevel=1\texp=2\tnpc_end\n"
                         "npc_begin\twarrior\t2\t[b]\tlevel=1\tsp=2\tnpc_end\n");
    window->npcEditor()->pathBox()->setText(QString::fromStdString(odd));
    clickAndWait(window->npcEditor()->loadButton());
    const std::string before = readAll(odd);
    npc().setData(npc().index(0, 4), QStringLiteral("5"), Qt::EditRole);
    // Replies No to the single question Save asks, which must leave the file as it was read.
    answer = false;
    questions.clear();
    clickAndWait(find<QPushButton>(QStringLiteral("JvStringGrid1Save")));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(readAll(odd), before);
}

// Each load over unsaved edits asks first. Cancel keeps the edit; after Save, the table is clean
// and still reads 77; Discard drops 99 for the saved 77. A failed Save keeps both the edit and the
// modified flag.
TEST_F(SavingTest, LoadingOverEditsOffersSaveDiscardAndCancel) {
    const std::string file = loadNpcCopy();
    const std::string original = readAll(file);
    auto* load = window->npcEditor()->loadButton();
    npc().setData(npc().index(0, 4), QStringLiteral("77"), Qt::EditRole);

    saveAnswer = SaveChoice::Cancel;
    clickAndWait(load);
    EXPECT_EQ(questions, QStringList{QStringLiteral("Discard unsaved changes?")});
    EXPECT_EQ(window->workspace().npc.table().cell(1, 4), "77");

    saveAnswer = SaveChoice::Save; // saved to the file, then the file is read again
    clickAndWait(load);
    EXPECT_NE(readAll(file), original);
    EXPECT_EQ(window->workspace().npc.table().cell(1, 4), "77");
    EXPECT_FALSE(npc().document().modified());

    npc().setData(npc().index(0, 4), QStringLiteral("99"), Qt::EditRole);
    saveAnswer = SaveChoice::Discard;
    clickAndWait(load);
    // The file was saved with 77, so discarding 99 reloads 77.
    EXPECT_EQ(window->workspace().npc.table().cell(1, 4), "77");
    // The three choices, and before the Save the example's comment line that is not written back.
    EXPECT_EQ(questions.size(), 4);

    // A Save that fails (a folder now stands where the file was) keeps the edits: nothing is
    // loaded over them.
    npc().setData(npc().index(0, 4), QStringLiteral("55"), Qt::EditRole);
    // A folder at the file's path makes the write fail.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    // The box now names another file, so the 55 still present shows nothing was loaded after the
    // failed save.
    window->npcEditor()->pathBox()->setText(QString::fromStdString(examplePath("npcdata.txt")));
    messages.clear();
    saveAnswer = SaveChoice::Save;
    clickAndWait(load);
    EXPECT_EQ(messages.size(), 1); // why the save failed
    EXPECT_EQ(window->workspace().npc.table().cell(1, 4), "55");
    EXPECT_TRUE(npc().document().modified());
}

// Closing asks about each edited table in turn. Cancel at the first refuses the close event; Save
// writes every table to its own file and the window hides once they are written. No file dialog is
// opened, since both tables have files.
TEST_F(SavingTest, ClosingOffersEveryEditedTableAndCancelKeepsTheWindow) {
    const std::string file = loadNpcCopy();
    npc().setData(npc().index(0, 4), QStringLiteral("77"), Qt::EditRole);
    std::filesystem::copy_file(examplePath("petdata.txt"), path("pet.txt"));
    window->petPage()->pathBox()->setText(QString::fromStdString(path("pet.txt")));
    // Loading through the page and then waiting for jobs fills the pet table before it is edited.
    window->petPage()->loadClick();
    waitForJobs();
    TableModel& pet = window->workspace().petModel;
    ASSERT_GT(pet.rowCount(), 0);
    pet.setData(pet.index(0, 1), QStringLiteral("renamed"), Qt::EditRole);

    saveAnswer = SaveChoice::Cancel;
    // A new QCloseEvent starts accepted, so isAccepted() returning false means the window ignored
    // it.
    QCloseEvent cancelled;
    QApplication::sendEvent(window.get(), &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    EXPECT_EQ(questions.size(), 1); // Cancel stops at the first table

    // Save writes each table back to its own file, each on its worker; the window closes once
    // the last is written.
    window->show();
    questions.clear();
    saveAnswer = SaveChoice::Save;
    QCloseEvent saved;
    QApplication::sendEvent(window.get(), &saved);
    waitForJobs();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(questions.size(), 4); // each table's choice and its file's comment line
    EXPECT_NE(readAll(file).find("77"), std::string::npos);
    EXPECT_NE(readAll(path("pet.txt")).find("renamed"), std::string::npos);
    EXPECT_TRUE(requests.empty());
}

// openFiles sends each path to the page its file name selects. The NPC, skill and weapon group
// editors load their tables, npcpos fills its pane, and skilldata only names the pane's box. Only
// notes.txt, a name no page takes, is reported, in one message that names it.
TEST_F(WindowTest, FilesFromTheCommandLineLoadIntoThePagesTheirNamesSelect) {
    const std::string unknown = path("notes.txt");
    writeFileAtomic(unknown, "x");
    window->openFiles({QString::fromStdString(examplePath("npcdata.txt")),
                       QString::fromStdString(examplePath("skilldata.txt")),
                       QString::fromStdString(examplePath("npcpos.txt")),
                       QString::fromStdString(unknown),
                       QString::fromStdString(examplePath("weapongrp.txt"))});
    waitForJobs();
    EXPECT_GT(window->workspace().npcModel.rowCount(), 2);
    EXPECT_GT(window->workspace().skillModel.rowCount(), 0);
    EXPECT_EQ(window->skillEditor()->filePath(),
              QString::fromStdString(examplePath("skilldata.txt")));
    // The Skilldata pane's box names the file as "Open server folder..." would; only the editor
    // loads.
    EXPECT_EQ(window->workspace().panes.skilldata->pathBox()->text(),
              QString::fromStdString(examplePath("skilldata.txt")));
    EXPECT_TRUE(window->workspace().panes.skilldata->pane()->toPlainText().isEmpty());
    EXPECT_FALSE(window->workspace().panes.npcpos->pane()->toPlainText().isEmpty());
    EXPECT_GT(window->workspace().weaponGrpModel.rowCount(), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QString::fromStdString(unknown))) << messages[0].toStdString();
    EXPECT_FALSE(messages[0].contains(QStringLiteral("npcpos")));
}

// Return in the ITEM box loads that table, and keypad Enter in the first compare box fills the
// compare model, so either key runs the page's action.
TEST_F(WindowTest, EnterInAPathBoxRunsThePagesLoadOrWatch) {
    auto* box = find<PathBox>(QStringLiteral("Edit35"));
    box->setText(QString::fromStdString(examplePath("itemdata.txt")));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_GT(window->workspace().itemModel.rowCount(), 0);

    auto* first = find<PathBox>(QStringLiteral("Edit33"));
    first->setText(QString::fromStdString(examplePath("npcdata.txt")));
    QTest::keyClick(first, Qt::Key_Enter);
    EXPECT_GT(window->workspace().npcCompareModel.rowCount(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Path boxes remember loaded files newest first, skip missing ones and hold ten entries, each
// once; their completer uses the same list. After a restart, the recent lists, dialog folders,
// shown page and window size come back, but the Float divider does not. ForgetRecentFiles clears
// both the lists and the folders.
TEST_F(WindowTest, RecentPathsPagesAndDialogFoldersSurviveARestartUntilForgotten) {
    auto* box = find<PathBox>(QStringLiteral("Edit32"));
    EXPECT_TRUE(box->recent().isEmpty());
    const std::string second = path("npcdata.txt");
    std::filesystem::copy_file(examplePath("npcdata.txt"), second);
    for (const std::string& file : {examplePath("npcdata.txt"), second, path("missing.txt")}) {
        box->setText(QString::fromStdString(file));
        QTest::keyClick(box, Qt::Key_Return);
        waitForJobs();
    }
    messages.clear(); // the missing file's message; a missing file is not remembered
    const QStringList expected{QString::fromStdString(second),
                               QString::fromStdString(examplePath("npcdata.txt"))};
    EXPECT_EQ(box->recent(), expected);
    EXPECT_EQ(box->completer()->model()->rowCount(), 2); // typing completes from the same list

    // A box keeps ten, newest first, each once.
    auto* pane = find<PathBox>(QStringLiteral("Edit48"));
    // i % 11 gives paths 0 to 10 and then 0 again. After the first eleven, the cap of ten has
    // dropped 0. The twelfth brings 0 back to the front and drops 1, so the list reads 0, 10, 9
    // down to 2.
    for (int i = 0; i < 12; ++i) {
        pane->setText(QStringLiteral("/srv/%1/npcpos.txt").arg(i % 11));
        pane->remember();
    }
    ASSERT_EQ(pane->recent().size(), 10);
    EXPECT_EQ(pane->recent().front(), QStringLiteral("/srv/0/npcpos.txt"));
    EXPECT_EQ(pane->recent()[1], QStringLiteral("/srv/10/npcpos.txt"));
    EXPECT_EQ(pane->recent().back(), QStringLiteral("/srv/2/npcpos.txt"));
    // A path from the middle of the list moves to the front, still once.
    pane->setText(QStringLiteral("/srv/5/npcpos.txt"));
    pane->remember();
    ASSERT_EQ(pane->recent().size(), 10);
    EXPECT_EQ(pane->recent().front(), QStringLiteral("/srv/5/npcpos.txt"));
    EXPECT_EQ(pane->recent().count(QStringLiteral("/srv/5/npcpos.txt")), 1);
    EXPECT_EQ(pane->recent().back(), QStringLiteral("/srv/2/npcpos.txt"));

    // Each file dialog opens where it last found a file.
    nextFile = QString::fromStdString(path("itemdata.txt"));
    // The first browse has no folder to suggest; the second opens in dir, where the first one
    // found itemdata.txt.
    find<PathBox>(QStringLiteral("Edit35"))->browse();
    find<PathBox>(QStringLiteral("Edit35"))->browse();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].suggestedPath.isEmpty());
    EXPECT_EQ(requests[1].suggestedPath, QString::fromStdString(dir.string()));

    window->showPage(window->skillEditor());
    window->resize(900, 700);
    find<QLineEdit>(QStringLiteral("divid"))->setText(QStringLiteral("."));
    QCloseEvent close;
    QApplication::sendEvent(window.get(), &close);
    ASSERT_TRUE(close.isAccepted());
    // The closed window's state is read by this new one, so the checks below see what the restart
    // restored.
    window = std::make_unique<MainWindow>();

    EXPECT_EQ(find<PathBox>(QStringLiteral("Edit32"))->recent(), expected);
    EXPECT_EQ(find<PathBox>(QStringLiteral("Edit48"))->recent().size(), 10);
    EXPECT_TRUE(
        find<PathBox>(QStringLiteral("Edit32"))->text().isEmpty()); // offered, not filled in
    auto* top = find<QTabWidget>(QStringLiteral("JvPageControl1"));
    EXPECT_EQ(top->tabText(top->currentIndex()), QStringLiteral("SKILLData"));
    auto* skill = find<QTabWidget>(QStringLiteral("JvPageControl4"));
    EXPECT_EQ(skill->currentWidget(), window->skillEditor());
    EXPECT_EQ(window->size(), QSize(900, 700));
    EXPECT_EQ(window->workspace().divider, ','); // the Float divider lives only for the run

    // Forgetting clears the lists at once and for later runs: after another restart both boxes are
    // empty, and browse suggests no folder.
    clickAndWait(find<QPushButton>(QStringLiteral("ForgetRecentFiles")));
    EXPECT_TRUE(find<PathBox>(QStringLiteral("Edit32"))->recent().isEmpty());
    window = std::make_unique<MainWindow>();
    EXPECT_TRUE(find<PathBox>(QStringLiteral("Edit32"))->recent().isEmpty());
    EXPECT_TRUE(find<PathBox>(QStringLiteral("Edit48"))->recent().isEmpty());
    find<PathBox>(QStringLiteral("Edit35"))->browse();
    EXPECT_TRUE(requests.back().suggestedPath.isEmpty());
}
