// Every command clicked while each kind of long job runs: none changes a table a job reads or is
// about to replace (an edit there is refused with a message), asking for the same job again is
// refused with a message, and each job ends with the result it makes alone. Closing the window
// while a job runs waits for a save and ends a comparison.
#include "uifixture.h"

#include "records/text/textfile.h"
#include "ui/commands/commandmanager.h"
#include "ui/models/rowfilter.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/checkpage.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/rateschart.h"
#include "ui/recipepanel.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QXYSeries>

#include <filesystem>
#include <functional>
#include <string>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// Public using-declarations expose protected fixture members, because the JobKind lambdas are free
// functions that receive the fixture only by reference.
class JobCommandsTest : public WindowTest {
  public:
    // What the kinds of job below reach.
    using WindowTest::answer;
    using WindowTest::find;
    using WindowTest::path;
    using WindowTest::window;

  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // prepare needs the window and the test directory set up by the base SetUp, and it runs
        // again on every restart.
        prepare();
    }

    // A window with every editor table loaded from copies (saves write only there), the compare
    // boxes filled, a recipe of one step and every question answered as harmlessly as it can be.
    void prepare() {
        // Every text question gets "1", every choice its first option, the folder question an
        // empty path, yes/no questions no, and save questions Cancel.
        seams().prompt = [](const QString&, const QString&, const QString&) {
            return std::optional<QString>(QStringLiteral("1"));
        };
        seams().choice = [](const QString&, const QStringList&) { return std::optional<int>(0); };
        seams().folderDialog = [](const QString&) { return QString(); };
        answer = false;
        saveAnswer = SaveChoice::Cancel;
        nextFile.clear();
        // Files are copied only when missing, because std::filesystem::copy_file throws on an
        // existing target by default and restart calls prepare again in the same directory; a file
        // written by an earlier save is therefore kept.
        for (const char* name :
             {"npcdata.txt", "npcdata_2x.txt", "itemdata.txt", "petdata.txt", "skilldata.txt"})
            if (!std::filesystem::exists(dir / name))
                std::filesystem::copy_file(examplePath(name), dir / name);
        // Each editor is loaded from its path box and load button, with clickAndWait letting the
        // load job finish.
        load("Edit32", "Loadbtn", "npcdata.txt");
        load("Edit35", "Load2BTN", "itemdata.txt");
        load("Edit41", "JvMultilineButton11", "skilldata.txt");
        load("Edit55", "Button31", "petdata.txt");
        find<PathBox>(QStringLiteral("Edit33"))
            ->setText(QString::fromStdString(path("npcdata.txt")));
        find<PathBox>(QStringLiteral("Edit34"))
            ->setText(QString::fromStdString(path("npcdata_2x.txt")));
        find<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(true);
        // A one-step recipe that fills column 5 of npcdata with "7".
        writeFileAtomic(path("r.toml"),
                        "recipe = 1\n[[step]]\nfile = \"npcdata\"\nfill = { column = 5, text = "
                        "\"7\" }\n");
        // nextFile answers the open question of RecipeOpen and is cleared afterwards, so later
        // file questions get no path.
        nextFile = QString::fromStdString(path("r.toml"));
        clickAndWait(find<QPushButton>(QStringLiteral("RecipeOpen")));
        nextFile.clear();
        window->showPage(window->npcEditor());
        // The loads above may have reported or asked something; clearing both lists leaves each
        // test only its own.
        messages.clear();
        questions.clear();
    }
    void load(const char* box, const char* button, const std::string& name) {
        find<PathBox>(QString::fromLatin1(box))->setText(QString::fromStdString(path(name)));
        clickAndWait(find<QPushButton>(QString::fromLatin1(button)));
    }
    // Jobs are waited for before the window is destroyed so none is still running against it, and
    // the old window goes before the new one is made.
    void restart() {
        waitForJobs();
        window.reset();
        window = std::make_unique<MainWindow>();
        prepare();
    }
    CommandManager& commands() { return *window->commands(); }

  public:
    ComparePage* npcCompare() {
        return window->findChild<ComparePage*>(QStringLiteral("NPCDataComparePage"));
    }
    // The document a command acting on `place` would change, none for the window's commands.
    RecordDocument* documentOf(Place place) {
        Workspace& w = window->workspace();
        const std::pair<Place, RecordDocument*> all[] = {{Place::NpcTable, &w.npc},
                                                         {Place::ItemTable, &w.item},
                                                         {Place::SkillTable, &w.skill},
                                                         {Place::PetTable, &w.pet},
                                                         {Place::NpcCompare, &w.npcCompare},
                                                         {Place::ItemCompare, &w.itemCompare},
                                                         {Place::SkillCompare, &w.skillCompare}};
        for (const auto& [p, doc] : all)
            if (p == place)
                return doc;
        return nullptr;
    }
    // Lists the view rows that are not hidden as "r," and compares them with the rows the same
    // regex condition passes on the current table. Table row 0 holds the headers, so table row r
    // is view row r-1: if table rows 4 and 6 match, the expected text is "3,5,".
    std::string filterState() {
        // The rows shown are those the bar's conditions pass on the table as it is now.
        FilterBar* bar = window->npcEditor()->filterBar();
        QTableView* view = window->npcEditor()->view();
        std::string shown;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            if (!view->isRowHidden(r))
                shown += std::to_string(r) + ",";
        std::string expected;
        const Table& table = window->workspace().npc.table();
        if (bar->filtering()) {
            RowFilter rows(table);
            const std::vector<char> flags = rows.match({{FilterCondition::kAnyColumn,
                                                         FilterCondition::Test::Regex,
                                                         QStringLiteral("^blue_"),
                                                         {}}},
                                                       true);
            for (size_t r = 1; r < flags.size(); ++r)
                if (flags[r])
                    expected += std::to_string(r - 1) + ",";
        } else {
            for (size_t r = 1; r < table.rowCount(); ++r)
                expected += std::to_string(r - 1) + ",";
        }
        // On a mismatch both lists are returned, so the failure shows what differs.
        return shown == expected ? "shown as the conditions say" : shown + " but " + expected;
    }
};

// A kind of job: what it needs first, how it is asked for and asked for again, and what it
// shows as text.
struct JobKind {
    // Used in SCOPED_TRACE and to pick the kinds whose checks differ.
    const char* name;
    // Optional setup run after each restart and before start.
    std::function<void(JobCommandsTest&)> before;
    std::function<void(JobCommandsTest&)> start;
    std::function<void(JobCommandsTest&)> again; // none: a new request runs after it instead
    // Turns the state the job leaves behind into a string, so the run alone and the run under
    // commands can be compared.
    std::function<std::string(JobCommandsTest&)> result;
};

} // namespace

// Each kind runs twice on a fresh window: once alone to record its result, then again with every
// enabled command fired while its job is held in progress, and the two results must agree.
TEST_F(JobCommandsTest, EveryCommandDuringEveryJobIsRefusedOrRunsOnWholeTables) {
    const auto button = [](const char* name) {
        return
            [name](JobCommandsTest& t) { t.find<QPushButton>(QString::fromLatin1(name))->click(); };
    };
    const auto npcLog = [](JobCommandsTest& t) {
        return t.find<LogList>(QStringLiteral("ListBox1"))->lines().join('\n').toStdString();
    };
    // The kinds cover loading, saving, comparing, the rates chart, check everything, the recipe
    // preview, filtering, a pet load and a check menu item.
    const JobKind kinds[] = {
        {"load", nullptr,
         [](JobCommandsTest& t) {
             // Loads npcdata_2x.txt into the NPC editor; again re-emits the request from the same
             // path box.
             t.window->npcEditor()->pathBox()->setText(
                 QString::fromStdString(t.path("npcdata_2x.txt")));
             t.window->npcEditor()->loadButton()->click();
         },
         [](JobCommandsTest& t) { emit t.window->npcEditor()->pathBox()->loadRequested(); },
         [](JobCommandsTest& t) { return dumpTable(t.window->workspace().npc.table()); }},
        {"save", nullptr,
         [](JobCommandsTest& t) {
             // Level 31 makes the table dirty so the save has something to write. answer is turned
             // back to false so the commands fired later are answered no.
             t.window->workspace().npcModel.setData(t.window->workspace().npcModel.index(0, 4),
                                                    QStringLiteral("31"), Qt::EditRole);
             t.answer = true; // the comment line of the example is not written back
             t.window->npcEditor()->save();
             t.answer = false;
         },
         [](JobCommandsTest& t) {
             t.find<QAction>(QStringLiteral("JvStringGrid1SaveAction"))->trigger();
         },
         [](JobCommandsTest& t) {
             // The file bytes plus the modified flag, so both the write and the clean state count.
             return readFileBytes(t.path("npcdata.txt")) +
                    (t.window->workspace().npc.modified() ? "modified" : "clean");
         }},
        {"compare", nullptr, button("compBTN"),
         [](JobCommandsTest& t) { emit t.npcCompare()->firstPath()->loadRequested(); },
         [](JobCommandsTest& t) { return dumpTable(t.window->workspace().npcCompare.table()); }},
        {"rates chart",
         [](JobCommandsTest& t) { clickAndWait(t.find<QPushButton>(QStringLiteral("compBTN"))); },
         [](JobCommandsTest& t) { t.npcCompare()->ratesButton()->click(); },
         [](JobCommandsTest& t) { t.npcCompare()->showRatesByLevel(); },
         [](JobCommandsTest& t) {
             // Point counts of the first three series of the rates chart.
             std::string points;
             for (int s = 0; s < 3; ++s)
                 points += std::to_string(t.npcCompare()->ratesChart()->series(s)->count()) + " ";
             return points;
         }},
        {"check everything", nullptr, button("CheckEverythingRun"),
         [](JobCommandsTest& t) { t.window->findChild<CheckEverythingPage*>()->run(); },
         [](JobCommandsTest& t) {
             return t.find<QLabel>(QStringLiteral("CheckEverythingCounts"))->text().toStdString();
         }},
        {"recipe preview", nullptr, button("RecipeApply"),
         [](JobCommandsTest& t) { t.window->findChild<RecipePanel*>()->applyRecipe(); },
         [](JobCommandsTest& t) {
             // The number of preview dialogs open.
             return std::to_string(
                 t.window->findChildren<QDialog*>(QStringLiteral("RecipePreview")).size());
         }},
        {"filter", nullptr,
         [](JobCommandsTest& t) {
             // Sets a regex condition "^blue_" in the first filter row and submits it with Return.
             t.window->npcEditor()->filterBar()->setOpen(true);
             auto* tests = t.find<QComboBox>(QStringLiteral("JvStringGrid1FilterTest0"));
             tests->setCurrentIndex(tests->findText(QStringLiteral("regular expression")));
             auto* text = t.find<QLineEdit>(QStringLiteral("JvStringGrid1FilterText0"));
             text->setText(QStringLiteral("^blue_"));
             emit text->returnPressed();
         },
         nullptr, [](JobCommandsTest& t) { return t.filterState(); }},
        {"pet load", nullptr,
         [](JobCommandsTest& t) {
             // The pet table is emptied first so that the result reflects what the load put in.
             t.window->workspace().pet.reset(Table());
             t.window->petPage()->loadClick();
         },
         [](JobCommandsTest& t) { emit t.window->petPage()->pathBox()->loadRequested(); },
         [](JobCommandsTest& t) { return dumpTable(t.window->workspace().pet.table()); }},
        {"check menu item", nullptr,
         [](JobCommandsTest& t) {
             // The log is cleared so that the result holds only the lines of the check.
             t.window->npcEditor()->log()->clear();
             t.window->commands()->actionsOf("check.items-exist").front()->trigger();
         },
         [](JobCommandsTest& t) {
             t.window->commands()->actionsOf("check.items-exist").front()->trigger();
         },
         npcLog},
    };
    for (const JobKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // A fresh window for each kind, so no table state or held document carries over from the
        // previous kind.
        restart();
        if (kind.before)
            kind.before(*this);
        kind.start(*this);
        waitForJobs();
        // The reference result, and running alone must report nothing.
        const std::string alone = kind.result(*this);
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();

        restart();
        if (kind.before)
            kind.before(*this);
        // tried counts the commands fired; refused counts commands on a held table that added a
        // message.
        int tried = 0, refused = 0;
        // The second lambda runs while the job started by the first is held in progress, and the
        // helper's success is asserted.
        ASSERT_TRUE(lookWhileTheWorkerWaits(
            [&] { kind.start(*this); },
            [&] {
                // Asking for the same job again must add exactly one message.
                if (kind.again) {
                    const qsizetype before = messages.size();
                    kind.again(*this);
                    EXPECT_EQ(messages.size(), before + 1) << "the same job again";
                }
                for (const CommandAction& a : commands().actions()) {
                    // The quit command is skipped because it would close the window.
                    if (!a.action || a.command->id == "file.quit")
                        continue;
                    // refresh runs before isEnabled so each action's state reflects what the
                    // commands fired so far have done.
                    commands().refresh();
                    if (!a.action->isEnabled())
                        continue;
                    // The table is dumped only for a held document, so it can be compared after
                    // the command.
                    RecordDocument* doc = documentOf(commands().placeOf(a));
                    const bool held = doc && doc->held();
                    const std::string table = held ? dumpTable(doc->table()) : std::string();
                    const qsizetype before = messages.size();
                    a.action->trigger();
                    ++tried;
                    if (!held)
                        continue;
                    // A command may report, but must not change a table a job holds.
                    EXPECT_EQ(dumpTable(doc->table()), table)
                        << a.command->id << " changed a table a job holds";
                    // A command with a plan must say why it did nothing.
                    if (a.command->plan) {
                        EXPECT_GT(messages.size(), before) << a.command->id << " said nothing";
                    }
                    // The bool adds one for each command that reported something.
                    refused += messages.size() > before;
                }
            }));
        // A floor that makes sure the loop actually reached many of the window's commands.
        EXPECT_GT(tried, 25);
        const std::string after = kind.result(*this);
        // Other commands write to this log too, so only the check's own lines have to appear in
        // it, in one piece.
        if (std::string_view(kind.name) == "check menu item") {
            // Other commands write to the same log meanwhile: the check's lines stay together.
            EXPECT_NE(after.find(alone), std::string::npos) << after;
        } else {
            EXPECT_EQ(after, alone);
        }
        // These three kinds are exempt from needing at least one refusal.
        if (std::string_view(kind.name) != "check everything" &&
            std::string_view(kind.name) != "compare" &&
            std::string_view(kind.name) != "rates chart") {
            EXPECT_GT(refused, 0) << "no command met the table the job holds";
        }
    }
}

// Closing the window while a save writes: the close waits, the file is written whole and the
// window closes once it is.
TEST_F(JobCommandsTest, ClosingTheWindowDuringASaveWaitsForIt) {
    TableModel& npc = window->workspace().npcModel;
    // The table is made dirty so the save has something to write.
    npc.setData(npc.index(0, 4), QStringLiteral("31"), Qt::EditRole);
    const std::string shown = dumpTable(npc.table());
    window->show();
    answer = true;
    bool stillOpen = false;
    // window->close() is called while the save is held in progress; stillOpen records the state at
    // that moment.
    ASSERT_TRUE(lookWhileTheWorkerWaits([&] { window->npcEditor()->save(); },
                                        [&] {
                                            window->close();
                                            stillOpen = window->isVisible();
                                        }));
    // Open during the save and closed once it ended.
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->workspace().npc.modified());
    // Reading the file back from disk shows the save wrote the edited table whole.
    RecordDocument reread(RecordFormat::Npc);
    reread.open(path("npcdata.txt"));
    EXPECT_EQ(dumpTable(reread.table()), shown);
    // The table was clean when the close asked: no question about it.
    EXPECT_EQ(questions.size(), 1) << questions.join('\n').toStdString(); // the comment line
}

// A job that would read a table a load is about to replace is refused, naming the load: what it
// read would be on its way out.
TEST_F(JobCommandsTest, AJobReadingATableBeingReplacedIsRefused) {
    // The message names the file whose load is under way.
    const QString refusal =
        QStringLiteral("Loading npcdata_2x.txt is under way; try again once it is done.");
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] {
            window->npcEditor()->pathBox()->setText(QString::fromStdString(path("npcdata_2x.txt")));
            window->npcEditor()->loadButton()->click();
        },
        [&] {
            window->commands()->actionsOf("check.items-exist").front()->trigger();
            find<QPushButton>(QStringLiteral("RecipeApply"))->click();
            find<QAction>(QStringLiteral("JvStringGrid1SaveAction"))->trigger();
        }));
    // The check, the recipe preview and the save are each refused with the same text.
    EXPECT_EQ(messages, (QStringList{refusal, refusal, refusal}));
    EXPECT_EQ(window->findChild<QDialog*>(QStringLiteral("RecipePreview")), nullptr);
    RecordDocument loaded(RecordFormat::Npc);
    loaded.open(path("npcdata_2x.txt"));
    // Despite the refused commands, the load still completed with the whole file.
    EXPECT_EQ(dumpTable(window->workspace().npc.table()), dumpTable(loaded.table()));
}

// A load that ends while a check still reads the table it replaces waits for the check, and then
// puts the new table in place whole.
TEST_F(JobCommandsTest, ALoadEndingWhileACheckReadsWaitsForIt) {
    RecordDocument& npc = window->workspace().npc;
    bool waited = false;
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] { window->commands()->actionsOf("check.items-exist").front()->trigger(); },
        [&] {
            window->npcEditor()->pathBox()->setText(QString::fromStdString(path("npcdata_2x.txt")));
            window->npcEditor()->loadButton()->click();
            // Events are processed until the load either ends or reports that it waits;
            // WaitForMoreEvents blocks between events instead of spinning.
            while (jobs().running(&npc) && !jobs().waiting(&npc))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            waited = jobs().waiting(&npc);
        }));
    EXPECT_TRUE(waited);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    RecordDocument loaded(RecordFormat::Npc);
    loaded.open(path("npcdata_2x.txt"));
    EXPECT_EQ(dumpTable(npc.table()), dumpTable(loaded.table()));
    // Once both the check and the load have finished, no job holds the table.
    EXPECT_FALSE(npc.held());
}

// The skill pane takes no typing while its sort runs: the sorted text would replace it.
TEST_F(JobCommandsTest, ASkillPaneTakesNoTypingWhileItsSortRuns) {
    // Loads the skill pane before its sort is started.
    find<PathBox>(QStringLiteral("Edit51"))->setText(QString::fromStdString(path("skilldata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("Button22")));
    auto* pane = find<QPlainTextEdit>(QStringLiteral("TntMemo11"));
    bool readOnly = false;
    ASSERT_TRUE(
        lookWhileTheWorkerWaits([&] { find<QPushButton>(QStringLiteral("Button24"))->click(); },
                                [&] { readOnly = pane->isReadOnly(); }));
    // Read-only while the sort ran, and editable again once it ended.
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(pane->isReadOnly());
}
