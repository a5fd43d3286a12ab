/*
 * Drives the window's Check everything tool from end to end through the test fixture. A stubbed
 * folder dialog opens a server folder, which fills the path boxes, and clickAndWait presses the
 * buttons. Results are read from the FindingsModel behind the results table, from the counts
 * label, and from the fixture's message list. A run reads the folder's aethrian-lint.toml. The
 * results model is kept between runs, so the findings and the filter choice outlast a refused or a
 * later run. Worker timing is probed with lookWhileTheWorkerWaits, whose second callback runs
 * while the job waits.
 */
#include "uifixture.h"

#include "ui/models/findingsmodel.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/checkpage.h"
#include "ui/widgets/loglist.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// Built from the compile-time AETHRIAN_SOURCE_DIR. The boxes are compared as exact strings, so
// this must match what the dialog stub returns, joined to each file name with a single "/".
const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

} // namespace

TEST_F(WindowTest, ServerFolderFillsTheBoxesThenCheckEverythingFindsAndShowsTheExamplesFaults) {
    QStringList asked;
    // The stub records every title it is asked with, so the test can count exactly one dialog per
    // click.
    seams().folderDialog = [&](const QString& title) {
        asked << title;
        return QString::fromStdString(kExamples);
    };
    clickAndWait(find<QPushButton>(QStringLiteral("OpenServerFolder")));
    ASSERT_EQ(asked.size(), 1);
    // Every box of a file the folder holds, and nothing loaded by itself.
    for (const auto& [box, file] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Edit32", "npcdata.txt"},
                                                                    {"Edit48", "npcpos.txt"},
                                                                    {"Edit43", "item_pch.txt"},
                                                                    {"Edit44", "weapongrp.txt"},
                                                                    {"Edit47", "itemname.txt"},
                                                                    {"Edit51", "skilldata.txt"},
                                                                    {"Edit54", "skillgrp.txt"}})
        EXPECT_EQ(find<QLineEdit>(QString::fromLatin1(box))->text().toStdString(),
                  kExamples + "/" + file)
            << box;
    EXPECT_EQ(window->workspace().npc.table().text(1, 1),
              ""); // the empty start row: nothing loaded
    const QStringList log = find<LogList>(QStringLiteral("ListBox1"))->lines();
    // filter() counts the lines containing the text. Requiring exactly one rules out a file being
    // reported twice.
    EXPECT_TRUE(log.filter(QStringLiteral("  Npcpos (npcpos): ")).size() == 1)
        << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("npc_pch")).size() == 1);

    // The shortcut asks too; a cancelled choice changes nothing.
    seams().folderDialog = [&](const QString&) { return QString(); };
    // The signal is emitted directly. The stub now returns an empty string, which the window takes
    // as a cancel, so the box keeps the path from the first open.
    find<QShortcut>(QStringLiteral("OpenServerFolderShortcut"))->activated();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("Edit32"))->text().toStdString(),
              kExamples + "/npcdata.txt");

    // The NPC table is still unloaded here, as the double-click check below shows. The run
    // therefore works from the files the boxes name.
    clickAndWait(find<QPushButton>(QStringLiteral("CheckEverythingRun")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    auto* view = find<QTableView>(QStringLiteral("CheckEverythingResults"));
    auto* model = qobject_cast<FindingsModel*>(view->model());
    ASSERT_NE(model, nullptr);
    // This count follows from the faults in the example files. Changing those files changes the
    // number.
    EXPECT_EQ(model->rowCount(), 27);
    // Once clickAndWait returns, the button shows its idle caption.
    EXPECT_EQ(find<QPushButton>(QStringLiteral("CheckEverythingRun"))->text(),
              QStringLiteral("Check everything"));
    const QString counts = find<QLabel>(QStringLiteral("CheckEverythingCounts"))->text();
    // The counts label lists each check as "name count". For example, the one npcgrp finding
    // appears as "npcgrp 1".
    EXPECT_TRUE(counts.contains(QStringLiteral("npcgrp 1"))) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QStringLiteral("items-not-dropped 3"))) << counts.toStdString();

    // This stays -1 unless an npcgrp row is found, and the ASSERT_GE stops the test in that case.
    // Only one such row is expected, per the counts label.
    int karik = -1;
    for (int r = 0; r < model->rowCount(); ++r) {
        // The order is ascending by file, with line numbers non-decreasing inside one file.
        if (r > 0) { // sorted by file, then line
            const Finding& a = model->findings()[static_cast<size_t>(r - 1)];
            const Finding& b = model->findings()[static_cast<size_t>(r)];
            EXPECT_TRUE(a.file < b.file || (a.file == b.file && a.line <= b.line));
        }
        if (model->index(r, 0).data().toString() == QStringLiteral("npcgrp"))
            karik = r;
    }
    ASSERT_GE(karik, 0);
    EXPECT_EQ(model->index(karik, 2).data().toInt(), 4);
    EXPECT_EQ(model->index(karik, 3).data().toString(), QStringLiteral("karik"));
    EXPECT_EQ(model->index(karik, 4).data().toString(),
              QStringLiteral("NPC [karik] (20003) not found."));

    // Not loaded yet: a double-click selects nothing. Loaded: it selects the record's row.
    auto* npcView = find<QTableView>(QStringLiteral("JvStringGrid1"));
    emit view->doubleClicked(model->index(karik, 4));
    // The guard covers a view that has no selection model yet.
    EXPECT_FALSE(npcView->selectionModel() && npcView->selectionModel()->hasSelection());
    clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
    // The example npcdata holds six records, so the load must finish before the second
    // double-click.
    ASSERT_EQ(window->workspace().npc.table().recordCount(), 6u);
    emit view->doubleClicked(model->index(karik, 4));
    const QModelIndexList rows = npcView->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    // Table row 0 comes before the first record, so view row r is table row r + 1.
    EXPECT_EQ(window->workspace().npc.table().cell(static_cast<size_t>(rows[0].row()) + 1, 1),
              "karik");
}

// With no folder opened, every box is empty, and the run refuses with a single message.
TEST_F(WindowTest, CheckEverythingWithoutFilesSaysSo) {
    clickAndWait(find<QPushButton>(QStringLiteral("CheckEverythingRun")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("No server file is named")));
}

// Check everything reads the opened folder's aethrian-lint.toml as the command line's lint does:
// its choice of checks, its severities and the operator's own rules; a configuration that does
// not read is a message, and nothing is checked.
TEST_F(WindowTest, CheckEverythingFollowsTheFolderConfigurationAndItsOwnRules) {
    // The folder is removed and recreated, so every run starts with only the two copied files and
    // the config.
    const std::filesystem::path server = std::filesystem::path(testing::TempDir()) / "configured";
    std::filesystem::remove_all(server);
    std::filesystem::create_directories(server);
    for (const char* file : {"npcdata.txt", "itemdata.txt"})
        std::filesystem::copy_file(std::filesystem::path(kExamples) / file, server / file);
    // This overwrites the config each time. Binary mode keeps each "\n" exactly as written.
    const auto writeConfig = [&](const std::string& text) {
        std::ofstream(server / "aethrian-lint.toml", std::ios::binary) << text;
    };
    // The config selects only npc-duplicates and adds an operator rule named exp-typo on npcdata.
    // That rule matches acquire_exp_rate above 4, and its message fills {name} and
    // {acquire_exp_rate} from the record.
    writeConfig(
        "select = [\"npc-duplicates\"]\n"
        "[[rule]]\nname = \"exp-typo\"\nfile = \"npcdata\"\n"
        "where = [\"acquire_exp_rate > 4\"]\nmessage = \"{name} gives {acquire_exp_rate}\"\n");
    seams().folderDialog = [&](const QString&) { return QString::fromStdString(server.string()); };
    clickAndWait(find<QPushButton>(QStringLiteral("OpenServerFolder")));
    clickAndWait(find<QPushButton>(QStringLiteral("CheckEverythingRun")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    auto* model = qobject_cast<FindingsModel*>(
        find<QTableView>(QStringLiteral("CheckEverythingResults"))->model());
    ASSERT_NE(model, nullptr);
    std::vector<std::string> checks;
    for (const Finding& f : model->findings())
        checks.push_back(f.check + ": " + f.message);
    // Sorting makes the check independent of finding order, and "exp-typo" sorts before
    // "npc-duplicates".
    std::sort(checks.begin(), checks.end());
    ASSERT_EQ(checks.size(), 2u) << ::testing::PrintToString(checks);
    // Among the copied records, only orc_grunt is over the limit, with a rate of 4.2.
    EXPECT_EQ(checks[0], "exp-typo: orc_grunt gives 4.2");
    // rfind with position 0 returns 0 only when the string starts with the prefix.
    EXPECT_EQ(checks[1].rfind("npc-duplicates: ", 0), 0u) << checks[1];

    // An unknown field makes the config unreadable. The run stops with a message naming 'levl',
    // and no checks run.
    writeConfig(
        "[[rule]]\nname = \"r\"\nfile = \"npcdata\"\nwhere = [\"levl > 1\"]\nmessage = \"m\"\n");
    clickAndWait(find<QPushButton>(QStringLiteral("CheckEverythingRun")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("unknown field 'levl'")))
        << messages[0].toStdString();
    EXPECT_EQ(model->rowCount(), 2); // the last results stay

    // An empty select list skips every check. This gives a second message, and the earlier two
    // findings stay shown.
    writeConfig("select = []\n");
    clickAndWait(find<QPushButton>(QStringLiteral("CheckEverythingRun")));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], "No check ran: every check is skipped by the folder's configuration or "
                           "lacks its files.");
    EXPECT_EQ(model->rowCount(), 2);
}

// Check everything runs on a worker: the editors take edits meanwhile, a second run waits for
// the first, and HALT! pressed while the job waits for its first step reaches the checks, whose
// count line says so. (Pressed by a timer instead, the halt raced the run on the examples.)
TEST_F(WindowTest, CheckEverythingRunsOnAWorkerAndHALTReachesIt) {
    // The NPC example is loaded into the editor so the observer has a record to edit while the
    // worker runs.
    loadNpcExample();
    seams().folderDialog = [&](const QString&) { return QString::fromStdString(kExamples); };
    clickAndWait(find<QPushButton>(QStringLiteral("OpenServerFolder")));
    auto* run = find<QPushButton>(QStringLiteral("CheckEverythingRun"));
    auto* counts = find<QLabel>(QStringLiteral("CheckEverythingCounts"));
    TableModel& npc = window->workspace().npcModel;
    bool edited = false, runDisabled = false;
    auto* halt = find<QPushButton>(QStringLiteral("CheckEverythingHalt"));
    // The first callback starts the run. The second runs while the job waits: it halts, edits a
    // cell, notes whether Run is disabled, and clicks Run again, which queues behind the first
    // run.
    ASSERT_TRUE(lookWhileTheWorkerWaits([&] { run->click(); },
                                        [&] {
                                            halt->click();
                                            edited =
                                                npc.setData(npc.index(0, 1),
                                                            QStringLiteral("typed"), Qt::EditRole);
                                            runDisabled = !run->isEnabled();
                                            run->click(); // waits for the first
                                        }));
    EXPECT_TRUE(edited);
    EXPECT_TRUE(runDisabled);
    // The halt reached the checks, and the counts label marks the run as halted.
    EXPECT_TRUE(counts->text().contains(QStringLiteral("(halted)")))
        << counts->text().toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    // Both the halted run and the queued one have finished by now.
    EXPECT_TRUE(jobs().idle());
    // A whole run afterwards finds everything again.
    clickAndWait(run);
    EXPECT_FALSE(counts->text().contains(QStringLiteral("(halted)")));
}

// The findings as the configuration grades them: a severity column read first, a choice of one
// check, single-height rows whatever a message holds, and no count line of the last run while a
// run goes.
TEST_F(WindowTest, CheckEverythingShowsSeveritiesAndFiltersByCheck) {
    const std::filesystem::path server = std::filesystem::path(testing::TempDir()) / "graded";
    std::filesystem::remove_all(server);
    std::filesystem::create_directories(server);
    for (const char* file : {"npcdata.txt", "itemdata.txt"})
        std::filesystem::copy_file(std::filesystem::path(kExamples) / file, server / file);
    // The rule's name and message contain tag-like text, so the test can prove they are shown as
    // written. The [severity] table grades npc-duplicates as info, and the rule grades itself as
    // error.
    std::ofstream(server / "aethrian-lint.toml", std::ios::binary)
        << "select = [\"npc-duplicates\"]\n[severity]\nnpc-duplicates = \"info\"\n"
           "[[rule]]\nname = \"<i>exp</i>\"\nseverity = \"error\"\nfile = \"npcdata\"\n"
           "where = [\"acquire_exp_rate > 4\"]\nmessage = \"{name} gives <b>{acquire_exp_rate}\"\n";
    seams().folderDialog = [&](const QString&) { return QString::fromStdString(server.string()); };
    clickAndWait(find<QPushButton>(QStringLiteral("OpenServerFolder")));
    auto* run = find<QPushButton>(QStringLiteral("CheckEverythingRun"));
    auto* counts = find<QLabel>(QStringLiteral("CheckEverythingCounts"));
    clickAndWait(run);
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    auto* view = find<QTableView>(QStringLiteral("CheckEverythingResults"));
    auto* model = qobject_cast<FindingsModel*>(view->model());
    ASSERT_EQ(model->rowCount(), 2);
    // The severity column is moved to the first visual position, whatever its logical index.
    EXPECT_EQ(view->horizontalHeader()->logicalIndex(0), FindingsModel::kSeverityColumn);
    // Findings are keyed by check name in column 0. The two findings come from different checks,
    // so no key is overwritten.
    std::map<QString, QString> graded;
    for (int r = 0; r < model->rowCount(); ++r)
        graded[model->index(r, 0).data().toString()] =
            model->index(r, FindingsModel::kSeverityColumn).data().toString();
    EXPECT_EQ(graded[QStringLiteral("<i>exp</i>")], QStringLiteral("error"));
    EXPECT_EQ(graded[QStringLiteral("npc-duplicates")], QStringLiteral("info"));
    // The count line shows a rule's name as it is written, never as markup.
    EXPECT_TRUE(counts->text().contains(QStringLiteral("<i>exp</i> 1")))
        << counts->text().toStdString();
    // With plain text, a name such as "<i>exp</i>" is never rendered as markup.
    EXPECT_EQ(counts->textFormat(), Qt::PlainText);
    // Each row keeps the NPC grid's default height, even if its message would wrap.
    for (int r = 0; r < model->rowCount(); ++r)
        EXPECT_EQ(view->rowHeight(r), find<QTableView>(QStringLiteral("JvStringGrid1"))
                                          ->verticalHeader()
                                          ->defaultSectionSize());

    auto* filter = find<QComboBox>(QStringLiteral("CheckEverythingFilter"));
    // The three entries are "all", then one per check that has findings.
    ASSERT_EQ(filter->count(), 3); // all, the rule, npc-duplicates
    // The filter narrows the model itself, so rowCount and findings() drop to the chosen check.
    filter->setCurrentIndex(filter->findText(QStringLiteral("<i>exp</i>")));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->findings()[0].check, "<i>exp</i>");
    // The choice holds over the next run, whose count line is gone while it runs.
    QString whileRunning = QStringLiteral("unseen");
    ASSERT_TRUE(
        lookWhileTheWorkerWaits([&] { run->click(); }, [&] { whileRunning = counts->text(); }));
    EXPECT_EQ(whileRunning, QString());
    EXPECT_FALSE(counts->text().isEmpty());
    EXPECT_EQ(model->rowCount(), 1);
    // Index 0 is the "all" entry, so both findings return.
    filter->setCurrentIndex(0);
    EXPECT_EQ(model->rowCount(), 2);
}
