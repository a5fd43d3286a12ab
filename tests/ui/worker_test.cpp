// A load reads its file on a worker thread: the window goes on handling events meanwhile, the
// table being replaced refuses edits, and the new table appears whole.
#include "uifixture.h"

#include "records/text/textfile.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"
#include "ui/worker.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include <future>

using namespace aethrian;
using namespace aethrian::ui;

TEST_F(WindowTest, ALoadReadsOnAWorkerWhileTheOldTableRefusesEdits) {
    auto* load = find<QPushButton>(QStringLiteral("Loadbtn"));
    find<PathBox>(QStringLiteral("Edit32"))
        ->setText(QString::fromStdString(examplePath("npcdata_2x.txt")));
    // clickAndWait lets this first load finish, so the dump taken below is the old table that the
    // second load must leave untouched until it completes.
    clickAndWait(load);
    window->showPage(window->npcEditor());
    TableModel& model = window->workspace().npcModel;
    const std::string first = dumpTable(model.table());

    // The worker waits until the window has been looked at during the load.
    struct Seen {
        // Each flag is set inside the look callback and checked only after lookWhileTheWorkerWaits
        // returns, so a failure names the one refusal that broke.
        bool sameTable = false, typedRefused = false, pasteRefused = false;
        bool loadDisabled = false, running = false;
    } seen;
    find<PathBox>(QStringLiteral("Edit32"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] { load->click(); },
        [&] {
            // Read while the worker is held, so jobs() must still report work; after the call
            // returns, the same query must report idle.
            seen.running = !jobs().idle();
            seen.sameTable = dumpTable(model.table()) == first;
            // The edit must fail both ways: setData returns false and the cell keeps its text.
            // Model row 0 is read as table row 1, the same pairing the check after the load relies
            // on when its edit succeeds.
            seen.typedRefused =
                !model.setData(model.index(0, 1), QStringLiteral("typed"), Qt::EditRole) &&
                model.table().cell(1, 1) != "typed";
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            // The paste goes through the window's PasteAction with the cursor on that same cell,
            // so the refusal is tested on the path a user takes as well as on setData.
            window->npcEditor()->view()->setCurrentIndex(model.index(0, 1));
            find<QAction>(QStringLiteral("PasteAction"))->trigger();
            // By this point exactly one message must have been shown.
            seen.pasteRefused = model.table().cell(1, 1) != "pasted" && messages.size() == 1;
            seen.loadDisabled = !load->isEnabled();
            load->click();  // a second load of the page waits
            answer = false; // and closing the window asks: "Wait" lets the load go on
            // Because the close is declined, the window and its model are still there for the
            // checks that follow.
            window->close();
        }));

    EXPECT_TRUE(seen.running);
    EXPECT_TRUE(seen.sameTable);
    EXPECT_TRUE(seen.typedRefused);
    EXPECT_TRUE(seen.pasteRefused) << messages.join('\n').toStdString();
    EXPECT_TRUE(seen.loadDisabled);
    // From here the held load has been let go. Idle means no job is left, including anything the
    // second click started.
    EXPECT_TRUE(jobs().idle());
    // The new table, whole, takes edits again.
    EXPECT_EQ(model.table().recordCount(), 6u);
    EXPECT_EQ(model.document().path(), examplePath("npcdata.txt"));
    EXPECT_NE(dumpTable(model.table()), first);
    EXPECT_FALSE(model.document().canUndo());
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("typed"), Qt::EditRole));
    EXPECT_EQ(model.table().cell(1, 1), "typed");
}

TEST_F(WindowTest, AHaltedComparisonSaysHowFarItCameAndChangesNoFile) {
    const std::string first = examplePath("itemdata.txt");
    const std::string before = readFileBytes(first);
    find<PathBox>(QStringLiteral("Edit37"))->setText(QString::fromStdString(first));
    // Both boxes get the same file, so the comparison reads one file twice. The byte check after
    // the halt shows that nothing was written to it.
    find<PathBox>(QStringLiteral("Edit36"))->setText(QString::fromStdString(first));
    auto* status = find<QLabel>(QStringLiteral("JvStringGrid4Status"));
    clickAndWait(find<QPushButton>(QStringLiteral("ITEMcomp")));
    // The row count of an uninterrupted comparison: the halted run must fall short of it, and the
    // next whole run must reach it again.
    const int whole = window->workspace().itemCompareModel.rowCount();
    EXPECT_TRUE(status->text().isEmpty());
    // HALT! pressed while the comparison waits to start on its worker.
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] { find<QPushButton>(QStringLiteral("ITEMcomp"))->click(); },
        [&] { find<QPushButton>(QStringLiteral("JvMultilineButton5"))->click(); }));
    // The two captures are records done and records in all; for example, "after 3 of 10 records"
    // passes, and the next check requires the first number to be below the second.
    const QRegularExpression said(QStringLiteral(
        "^Compare halted after (\\d+) of (\\d+) records: the results shown are partial$"));
    const QRegularExpressionMatch m = said.match(status->text());
    ASSERT_TRUE(m.hasMatch()) << status->text().toStdString();
    EXPECT_LT(m.captured(1).toInt(), m.captured(2).toInt());
    EXPECT_LT(window->workspace().itemCompareModel.rowCount(), whole);
    // A halt counts as no error here: no message may have been shown.
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(readFileBytes(first), before);
    // A whole run clears the line again.
    clickAndWait(find<QPushButton>(QStringLiteral("ITEMcomp")));
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_EQ(window->workspace().itemCompareModel.rowCount(), whole);
}

// A save encodes and writes on a worker: meanwhile the table refuses edits, undo and a second
// save; once written, the document is clean and the file holds the table as it was saved.
TEST_F(WindowTest, ASaveWritesOnAWorkerWhileTheTableRefusesEdits) {
    const std::string file = path("npcdata.txt");
    // The example file is copied to a test path so that the save writes over the copy, not the
    // example.
    writeFileAtomic(file, readFileBytes(examplePath("npcdata.txt")));
    TablePage* page = window->npcEditor();
    page->pathBox()->setText(QString::fromStdString(file));
    clickAndWait(page->loadButton());
    window->showPage(page);
    TableModel& model = window->workspace().npcModel;
    // One real edit marks the document modified, giving the save something to clear and the reread
    // something to find on disk.
    ASSERT_TRUE(model.setData(model.index(0, 1), QStringLiteral("saved"), Qt::EditRole));
    const std::string shown = dumpTable(model.table());
    auto* save = find<QAction>(QStringLiteral("JvStringGrid1SaveAction"));

    bool typedRefused = false, undoRefused = false, pasteRefused = false, notYetClean = false;
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] { save->trigger(); },
        [&] {
            typedRefused = !model.setData(model.index(1, 1), QStringLiteral("typed"), Qt::EditRole);
            // This second save, started while the first is still writing, must be refused; the
            // expected message list below begins with its refusal.
            save->trigger(); // refused: the first is under way
            model.document().undo();
            // Undo would take back the "saved" edit, so the cell still reading "saved" shows the
            // undo was refused.
            undoRefused = model.table().cell(1, 1) == "saved";
            QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
            page->view()->setCurrentIndex(model.index(0, 1));
            find<QAction>(QStringLiteral("PasteAction"))->trigger();
            pasteRefused = model.table().cell(1, 1) == "saved" && messages.size() == 2;
            // The document is still modified while the worker writes. It turns clean only once the
            // write is done, as the check after the release shows.
            notYetClean = model.document().modified();
        }));
    EXPECT_TRUE(typedRefused);
    EXPECT_TRUE(undoRefused);
    EXPECT_TRUE(pasteRefused) << messages.join('\n').toStdString();
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Saving npcdata.txt is under way; try again once it is "
                                          "done."),
                           QStringLiteral("NPC table is being saved: it takes edits once that is "
                                          "done")}));
    EXPECT_TRUE(notYetClean);
    EXPECT_TRUE(jobs().idle());
    EXPECT_EQ(dumpTable(model.table()), shown);
    EXPECT_FALSE(model.document().modified());
    // A fresh RecordDocument reading the written file shows that the file on disk, not just the
    // model, holds the table as it was saved.
    RecordDocument reread(RecordFormat::Npc);
    reread.open(file);
    EXPECT_EQ(dumpTable(reread.table()), shown);
    EXPECT_TRUE(model.setData(model.index(1, 1), QStringLiteral("typed"), Qt::EditRole));
}

// A comparison runs on a worker: the other pages take edits meanwhile, a second Compare waits
// for the first, and the results replace the grid whole once complete.
TEST_F(WindowTest, ACompareRunsOnAWorkerWhileOtherPagesStayUsable) {
    const std::string first = examplePath("npcdata.txt");
    find<PathBox>(QStringLiteral("Edit32"))->setText(QString::fromStdString(first));
    // Loading npcdata.txt first gives the NPC page a table to edit while the comparison runs on
    // the worker.
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    find<PathBox>(QStringLiteral("Edit33"))->setText(QString::fromStdString(first));
    find<PathBox>(QStringLiteral("Edit34"))
        ->setText(QString::fromStdString(examplePath("npcdata_2x.txt")));
    auto* run = find<QPushButton>(QStringLiteral("compBTN"));
    clickAndWait(run);
    TableModel& result = window->workspace().npcCompareModel;
    // The grid from a finished comparison of the same two files: the held run must end with
    // exactly this dump.
    const std::string whole = dumpTable(result.table());
    ASSERT_GT(result.rowCount(), 2);
    TableModel& npc = window->workspace().npcModel;

    bool noOldRows = false, otherPageEdited = false, runDisabled = false;
    ASSERT_TRUE(lookWhileTheWorkerWaits([&] { run->click(); },
                                        [&] {
                                            // While the worker is held, the grid shows at most one
                                            // row, so results from the previous run are not left
                                            // on view.
                                            noOldRows = result.rowCount() <= 1;
                                            otherPageEdited =
                                                npc.setData(npc.index(0, 1),
                                                            QStringLiteral("typed"), Qt::EditRole);
                                            runDisabled = !run->isEnabled();
                                            run->click(); // waits for the first
                                        }));
    EXPECT_TRUE(noOldRows);
    EXPECT_TRUE(otherPageEdited);
    EXPECT_EQ(npc.table().cell(1, 1), "typed");
    EXPECT_TRUE(runDisabled);
    EXPECT_TRUE(jobs().idle());
    // After the release, the grid matches the finished dump, so the results arrive whole.
    EXPECT_EQ(dumpTable(result.table()), whole);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// X during a load halts it: the table, the size and the last name shown stay those of the file
// that was there, and the log says how far the load came.
TEST_F(WindowTest, AHaltedLoadKeepsTheTableThatWasThere) {
    auto* load = find<QPushButton>(QStringLiteral("Loadbtn"));
    auto* box = find<PathBox>(QStringLiteral("Edit32"));
    box->setText(QString::fromStdString(examplePath("npcdata.txt")));
    clickAndWait(load);
    TableModel& model = window->workspace().npcModel;
    const std::string shown = dumpTable(model.table());
    // Both labels are read before the halted load; they must read the same once it has been
    // halted.
    const QString size = find<QLabel>(QStringLiteral("Label23"))->text();
    const QString last = find<QLabel>(QStringLiteral("Label24"))->text();

    std::string text;
    // A thousand generated records make the load long enough to halt, and they fix the total that
    // the log line must name as "1,000". Record 1, for example, is
    // "npc_begin\twarrior\t1\t[npc_1]\tlevel=1\tnpc_end".
    for (int i = 1; i <= 1000; ++i)
        text += "npc_begin\twarrior\t" + std::to_string(i) + "\t[npc_" + std::to_string(i) +
                "]\tlevel=1\tnpc_end\n";
    const std::string big = path("npcdata_big.txt");
    writeFileAtomic(big, text);
    box->setText(QString::fromStdString(big));
    // The flag starts true so that, if the callback never runs, the later check fails.
    bool closedInstead = true;
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] { load->click(); },
        [&] {
            // The test treats a table of one record, right after this click, as the file having
            // been closed instead of the load being halted.
            find<QPushButton>(QStringLiteral("JvMultilineButton4"))->click();
            closedInstead = model.table().recordCount() == 1;
        }));
    EXPECT_FALSE(closedInstead);
    EXPECT_EQ(dumpTable(model.table()), shown);
    EXPECT_EQ(model.document().path(), examplePath("npcdata.txt"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("Label23"))->text(), size);
    EXPECT_EQ(find<QLabel>(QStringLiteral("Label24"))->text(), last);
    const QStringList log = find<LogList>(QStringLiteral("ListBox1"))->lines();
    // The halt must leave exactly one line in the log: the report of how far the load came.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Load halted after (\\d+) of 1,000 records: the "
                                                  "table shown is the one that was there$"))
                    .match(log.front())
                    .hasMatch())
        << log.front().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Once the load has halted, the button's tooltip is back to closing the file.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("JvMultilineButton4"))->toolTip(),
              QStringLiteral("Close the file"));
}
