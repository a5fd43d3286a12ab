#include "uifixture.h"

#include "recipes/recipe.h"
#include "recipes/reciperun.h"
#include "records/document/recordline.h"
#include "records/text/textfile.h"
#include "ui/memory.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <regex>

using namespace aethrian;
using namespace aethrian::ui;

class RecipeTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::filesystem::create_directories(dir / "in");
        for (const char* name : {"npcdata.txt", "itemdata.txt"}) {
            std::filesystem::copy_file(examplePath(name), dir / "in" / name);
            std::filesystem::copy_file(examplePath(name), dir / name);
        }
        load("Edit32", "Loadbtn", "npcdata.txt");
        view = window->npcEditor()->view();
        window->showPage(window->npcEditor());
        seams().prompt = [this](const QString&, const QString&, const QString&) {
            return promptAnswer;
        };
    }
    void load(const char* box, const char* button, const std::string& name) {
        find<PathBox>(QString::fromLatin1(box))->setText(QString::fromStdString(path(name)));
        clickAndWait(find<QPushButton>(QString::fromLatin1(button)));
    }
    void record(bool on) {
        auto* button = find<QToolButton>(QStringLiteral("RecipeRecord"));
        if (button->isChecked() != on)
            clickAndWait(button);
    }
    void click(const char* name) { clickAndWait(find<QPushButton>(QString::fromLatin1(name))); }
    void select(int viewRow, int column) {
        view->setCurrentIndex(view->model()->index(viewRow, column));
    }
    void filter(int column, const char* test, const QString& text) {
        if (find<QWidget>(QStringLiteral("JvStringGrid1Filter"))->isHidden())
            triggerAndWait(find<QAction>(QStringLiteral("JvStringGrid1FilterAction")));
        auto* columns = find<QComboBox>(QStringLiteral("JvStringGrid1FilterColumn0"));
        columns->setCurrentIndex(columns->findData(column));
        auto* tests = find<QComboBox>(QStringLiteral("JvStringGrid1FilterTest0"));
        tests->setCurrentIndex(tests->findText(QString::fromLatin1(test)));
        auto* box = find<QLineEdit>(QStringLiteral("JvStringGrid1FilterText0"));
        box->setText(text);
        emit box->returnPressed();
        waitForJobs();
    }
    void closeFilter() {
        clickAndWait(find<QToolButton>(QStringLiteral("JvStringGrid1FilterClose")));
    }
    void multiplyColumn(int viewRow, int column, const char* by, bool cell = false) {
        select(viewRow, column);
        triggerAndWait(actionNamed(cell ? QStringLiteral("N1") : QStringLiteral("Changevalue1")));
        auto* changes = window->findChild<QDialog*>(QStringLiteral("TForm2"));
        changes->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromLatin1(by));
        clickAndWait(changes->findChild<QPushButton*>(QStringLiteral("Button1")));
    }
    // The steps as the panel lists them: "file | where | operation" a line.
    std::string listed() {
        auto* steps = find<QTableWidget>(QStringLiteral("RecipeSteps"));
        std::string out;
        for (int r = 0; r < steps->rowCount(); ++r)
            out += steps->item(r, 0)->text().toStdString() + " " +
                   steps->item(r, 2)->text().toStdString() + " | " +
                   steps->item(r, 3)->text().toStdString() + " | " +
                   steps->item(r, 4)->text().toStdString() + "\n";
        return out;
    }
    std::string npcDump() { return dumpTable(window->workspace().npc.table()); }
    void openRecipe(const std::string& text) {
        writeFileAtomic(path("r.toml"), text);
        nextFile = QString::fromStdString(path("r.toml"));
        click("RecipeOpen");
    }
    QDialog* preview() { return window->findChild<QDialog*>(QStringLiteral("RecipePreview")); }

    QTableView* view = nullptr;
    std::optional<QString> promptAnswer;
};

TEST_F(RecipeTest, TheShortcutShowsThePanelAndUndoTakesARecordedStepOut) {
    auto* dock = find<QDockWidget>(QStringLiteral("RecipeDock"));
    EXPECT_TRUE(dock->isHidden());
    auto* show = find<QAction>(QStringLiteral("ShowRecipePanel"));
    EXPECT_EQ(show->shortcut().toString(), "Ctrl+Shift+R");
    triggerAndWait(show);
    EXPECT_FALSE(dock->isHidden());

    // Not recording: nothing is listed.
    multiplyColumn(0, 5, "2");
    EXPECT_EQ(listed(), "");
    record(true);
    EXPECT_TRUE(find<QToolButton>(QStringLiteral("RecipeRecord"))->text().contains("Recording"));
    multiplyColumn(0, 5, "2", true);
    view->model()->setData(view->model()->index(1, 6), QStringLiteral("99"));
    // Sorting is not a step.
    select(0, 4);
    triggerAndWait(actionNamed(QStringLiteral("SortbyID1")));
    EXPECT_EQ(listed(), "1 npcdata | id = 20001 and name is orc_grunt | change = { column = "
                        "\"acquire_exp_rate\", multiply = 2 }\n"
                        "2 npcdata | id = 20002 and name is porta | fill = { column = "
                        "\"acquire_sp\", text = \"99\" }\n");
    auto& npc = window->workspace().npc;
    npc.undo(); // the sort
    npc.undo(); // the typed cell
    EXPECT_EQ(listed().substr(0, 2), "1 ");
    EXPECT_EQ(find<QTableWidget>(QStringLiteral("RecipeSteps"))->rowCount(), 1);
    npc.redo();
    EXPECT_EQ(find<QTableWidget>(QStringLiteral("RecipeSteps"))->rowCount(), 2);
    EXPECT_EQ(find<QTableWidget>(QStringLiteral("RecipeSteps"))->item(1, 5)->text(), "1");

    // The list's editing: a note typed in place, a move, a delete.
    auto* steps = find<QTableWidget>(QStringLiteral("RecipeSteps"));
    steps->item(0, 1)->setText(QStringLiteral("double the grunt"));
    EXPECT_EQ(window->workspace().recorder.recipe().steps[0].note, "double the grunt");
    steps->setCurrentCell(1, 0);
    click("RecipeUp");
    EXPECT_EQ(steps->item(1, 1)->text(), "double the grunt");
    steps->setCurrentCell(0, 0);
    click("RecipeDelete");
    EXPECT_EQ(steps->rowCount(), 1);
    EXPECT_EQ(steps->item(0, 1)->text(), "double the grunt");
}

TEST_F(RecipeTest, SaveThenOpenGivesTheSameStepsAndSaysCommentsAreNotKept) {
    openRecipe("recipe = 1 # version\n[[step]]\nnote = \"x\"\nfile = \"npcdata\"\n"
               "where = [\"level > 10\"]\nround = { column = 5 }\n");
    EXPECT_TRUE(find<QLabel>(QStringLiteral("RecipeStatus"))->text().contains("will not be kept"));
    EXPECT_EQ(listed(), "1 npcdata | level > 10 | round = { column = 5 }\n");
    nextFile = QString::fromStdString(path("saved.toml"));
    click("RecipeSave");
    EXPECT_EQ(readFileBytes(path("saved.toml")),
              "recipe = 1\n\n[[step]]\nnote = \"x\"\nfile = \"npcdata\"\nwhere = [ \"level > 10\" "
              "]\nround = { column = 5 }\n");
    window->workspace().recorder.clear();
    nextFile = QString::fromStdString(path("saved.toml"));
    click("RecipeOpen");
    EXPECT_EQ(listed(), "1 npcdata | level > 10 | round = { column = 5 }\n");
    EXPECT_FALSE(find<QLabel>(QStringLiteral("RecipeStatus"))->text().contains("will not"));
}

TEST_F(RecipeTest, PreviewThenCancelChangesNothingAndApplyIsOneUndoStepPerTable) {
    load("Edit35", "Load2BTN", "itemdata.txt");
    const std::string itemBefore = dumpTable(window->workspace().item.table());
    const std::string npcBefore = npcDump();
    const std::string recipe =
        "recipe = 1\n"
        "[[step]]\nfile = \"npcdata\"\nwhere = [\"level > 10\"]\n"
        "change = { column = \"acquire_exp_rate\", multiply = 2 }\n"
        "[[step]]\nfile = \"npcdata\"\nwhere = [\"name is nobody\"]\n"
        "round = { column = 5 }\n"
        "[[step]]\nfile = \"itemdata\"\nfill = { column = 5, text = \"7\" }\n"
        "[[step]]\nfile = \"npcdata\"\nchange = { column = \"acquire_sp\", multiply = 1 }\n";
    openRecipe(recipe);
    click("RecipeApply");
    ASSERT_NE(preview(), nullptr);
    auto* list = preview()->findChild<QTreeWidget*>(QStringLiteral("RecipePreviewList"));
    ASSERT_EQ(list->topLevelItemCount(), 4);
    EXPECT_TRUE(list->topLevelItem(0)->text(0).startsWith("step 1: npcdata.txt, 4 of 6 records"));
    EXPECT_GT(list->topLevelItem(0)->childCount(), 0);
    // The steps that matched nothing or changed nothing stand out.
    EXPECT_NE(list->topLevelItem(1)->background(0).style(), Qt::NoBrush);
    EXPECT_EQ(list->topLevelItem(2)->background(0).style(), Qt::NoBrush);
    EXPECT_TRUE(list->topLevelItem(3)->text(0).endsWith("changed nothing"));
    EXPECT_NE(list->topLevelItem(3)->background(0).style(), Qt::NoBrush);
    // The changed cells are highlighted in the table while the preview shows.
    EXPECT_TRUE(window->workspace().npcModel.isDifference(1, 5));
    EXPECT_FALSE(window->workspace().npcModel.isDifference(0, 5));
    clickAndWait(preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewCancel")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(npcDump(), npcBefore);
    EXPECT_FALSE(window->workspace().npc.modified());
    EXPECT_FALSE(window->workspace().npcModel.isDifference(1, 5));

    click("RecipeApply");
    clickAndWait(preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Changed counts the records this Apply changed (an opened recipe recorded none), and each
    // step's line is in the log of its file's page.
    auto* steps = find<QTableWidget>(QStringLiteral("RecipeSteps"));
    QStringList changed;
    for (int r = 0; r < steps->rowCount(); ++r)
        changed << steps->item(r, 5)->text();
    EXPECT_EQ(changed.join(','), QStringLiteral("4,0,13,0"));
    const QStringList npcLog = find<LogList>(QStringLiteral("ListBox1"))->lines();
    EXPECT_EQ(npcLog.filter(QStringLiteral("Recipe step ")).size(), 3)
        << npcLog.join('\n').toStdString();
    EXPECT_TRUE(
        npcLog.filter(QStringLiteral("Recipe step 1: npcdata.txt, 4 of 6 records")).size() == 1);
    const QStringList itemLog = find<LogList>(QStringLiteral("Listbox3"))->lines();
    EXPECT_EQ(itemLog.filter(QStringLiteral("Recipe step 3: itemdata.txt")).size(), 1)
        << itemLog.join('\n').toStdString();
    EXPECT_NE(npcDump(), npcBefore);
    EXPECT_NE(dumpTable(window->workspace().item.table()), itemBefore);
    EXPECT_TRUE(window->workspace().npc.undo());
    EXPECT_FALSE(window->workspace().npc.canUndo());
    EXPECT_TRUE(window->workspace().item.undo());
    EXPECT_FALSE(window->workspace().item.canUndo());
    EXPECT_EQ(npcDump(), npcBefore);
    EXPECT_EQ(dumpTable(window->workspace().item.table()), itemBefore);

    // F8 walks the changed cells in their tables; an edit made meanwhile makes Apply refuse.
    click("RecipeApply");
    auto* next = preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewNext"));
    EXPECT_EQ(next->shortcut(), QKeySequence(Qt::Key_F8));
    clickAndWait(next);
    EXPECT_EQ(view->currentIndex(), view->model()->index(1, 5));
    clickAndWait(next);
    EXPECT_EQ(view->currentIndex(), view->model()->index(2, 5));
    view->model()->setData(view->model()->index(0, 6), QStringLiteral("1"));
    const std::string edited = npcDump();
    clickAndWait(preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("A table changed while the preview was open"));
    EXPECT_EQ(npcDump(), edited);
}

// A change made while the preview is open refuses Apply whatever the views were told of it: the
// undo of an appended record only removes rows, and a plan that filled the removed record must
// not meet a table without it.
TEST_F(RecipeTest, AChangeThatOnlyRemovesRowsAlsoMakesThePreviewStale) {
    RecordDocument& npc = window->workspace().npc;
    TableEdit append;
    append.writes = CellWrites::Copies; // a record copied whole, as a paste of records is
    append.appended.push_back(npc.table().row(1));
    npc.apply(std::move(append));
    openRecipe("recipe = 1\n[[step]]\nfile = \"npcdata\"\nfill = { column = 5, text = \"7\" }\n");
    click("RecipeApply");
    ASSERT_NE(preview(), nullptr);
    ASSERT_TRUE(npc.undo());
    const std::string before = npcDump();
    preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply"))->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("A table changed while the preview was open"))
        << messages[0].toStdString();
    EXPECT_EQ(npcDump(), before);
}

// A recipe over two tables, one of them held by a job (a save), changes neither; once the job is
// done the same preview applies to both.
TEST_F(RecipeTest, ATableHeldByAJobRefusesTheWholeApply) {
    load("Edit35", "Load2BTN", "itemdata.txt");
    RecordDocument& npc = window->workspace().npc;
    RecordDocument& item = window->workspace().item;
    const std::string npcBefore = npcDump(), itemBefore = dumpTable(item.table());
    openRecipe("recipe = 1\n[[step]]\nfile = \"itemdata\"\nfill = { column = 5, text = \"7\" }\n"
               "[[step]]\nfile = \"npcdata\"\nfill = { column = 5, text = \"7\" }\n");
    click("RecipeApply");
    ASSERT_NE(preview(), nullptr);
    npc.hold();
    preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply"))->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The table is being saved")) << messages[0].toStdString();
    EXPECT_EQ(npcDump(), npcBefore);
    EXPECT_EQ(dumpTable(item.table()), itemBefore);
    npc.release();
    ASSERT_NE(preview(), nullptr);
    preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply"))->click();
    EXPECT_NE(npcDump(), npcBefore);
    EXPECT_NE(dumpTable(item.table()), itemBefore);
}

TEST_F(RecipeTest, AFailingStepNamesItsNumberAndNoteAndChangesNothing) {
    const std::string before = npcDump();
    openRecipe("recipe = 1\n"
               "[[step]]\nfile = \"npcdata\"\nfill = { column = 5, text = \"1\" }\n"
               "[[step]]\nnote = \"broken\"\nfile = \"npcdata\"\nround = { column = \"nope\" }\n"
               "[[step]]\nfile = \"petdata\"\nround = { column = 4 }\n");
    // The pet file is not loaded: the question names its step, and skipping it is agreed.
    click("RecipeApply");
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("step 3 (petdata)"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("step 2 (broken): npcdata.txt: No such column: nope"))
        << messages[0].toStdString();
    EXPECT_EQ(preview(), nullptr);
    EXPECT_EQ(npcDump(), before);
    EXPECT_FALSE(window->workspace().npc.modified());
}

// Every kind of step recorded in the window, the recipe saved, and the recipe run on the original
// file as `aethrian-cli apply` runs it: its records equal the window's own Save's, while the
// file keeps its own form (the Save writes UTF-16 and drops the comment line).
TEST_F(RecipeTest, ARecordedTuningAppliedToTheOriginalFileGivesTheWindowsRecords) {
    record(true);
    // A filtered multiply.
    filter(4, ">", QStringLiteral("10"));
    ASSERT_EQ(find<QLabel>(QStringLiteral("JvStringGrid1FilterCount"))->text(), "4 of 6 records");
    ASSERT_EQ(window->npcEditor()->filterBar()->whereTexts(),
              std::vector<std::string>{"level > 10"});
    multiplyColumn(1, 5, "1,5"); // porta: a record the filter shows
    // Round, under the same filter.
    select(1, 5);
    triggerAndWait(actionNamed(QStringLiteral("RoundcolumntoINTEGER1")));
    closeFilter();
    // A typed cell.
    view->model()->setData(view->model()->index(2, 6), QStringLiteral("321"));
    // Add drop to the database, most records by the draw: at 50% the draw chose none of the six
    // about one run in sixty, and a change of nothing is not recorded.
    triggerAndWait(actionNamed(QStringLiteral("Adddrop1")));
    auto* addDrop = window->findChild<QDialog*>(QStringLiteral("TForm3"));
    addDrop->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("snowflake"));
    addDrop->findChild<QLineEdit*>(QStringLiteral("Edit15"))->setText(QStringLiteral("80"));
    clickAndWait(addDrop->findChild<QPushButton*>(QStringLiteral("Button2")));
    // And to one NPC, whatever its level and without a draw.
    select(4, 21);
    addDrop->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("sword_a"));
    addDrop->findChild<QLineEdit*>(QStringLiteral("Edit8"))->setText(QStringLiteral("99"));
    clickAndWait(addDrop->findChild<QPushButton*>(QStringLiteral("Button3")));
    addDrop->hide();
    // Remove a drop from one record's list.
    select(1, 19);
    promptAnswer = QStringLiteral("crafted_leather");
    triggerAndWait(actionNamed(QStringLiteral("RemoveDrop1")));
    // Replace all, and fill a column.
    triggerAndWait(find<QAction>(QStringLiteral("FindReplaceAction")));
    find<QLineEdit>(QStringLiteral("FindText"))->setText(QStringLiteral("adena"));
    find<QLineEdit>(QStringLiteral("ReplaceText"))->setText(QStringLiteral("gold"));
    find<QRadioButton>(QStringLiteral("FindInEveryColumn"))->setChecked(true);
    click("ReplaceAllButton");
    find<QDialog>(QStringLiteral("FindReplaceDialog"))->hide();
    select(0, 10);
    promptAnswer = QStringLiteral("x");
    triggerAndWait(actionNamed(QStringLiteral("Fillwith1")));
    ASSERT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const Recipe recorded = window->workspace().recorder.recipe();
    ASSERT_EQ(recorded.steps.size(), 8u) << listed();
    EXPECT_EQ(recorded.steps[0].where, std::vector<std::string>{"level > 10"});
    EXPECT_EQ(recorded.steps[1].where, std::vector<std::string>{"level > 10"});

    nextFile = QString::fromStdString(path("tuning.toml"));
    click("RecipeSave");
    nextFile = QString::fromStdString(path("npcdata.txt"));
    click("saveBTN"); // the window's Save, over the loaded copy
    const Recipe saved = readRecipeFile(path("tuning.toml"));
    const RecipeRun run = runRecipe(saved, path("in"), ',');
    ASSERT_EQ(run.files.size(), 1u);
    ASSERT_TRUE(run.files[0].changed);
    writeFileAtomic(path("applied.txt"), run.files[0].bytes);
    RecordDocument applied(RecordFormat::Npc), windowSave(RecordFormat::Npc);
    applied.open(path("applied.txt"));
    windowSave.open(path("npcdata.txt"));
    EXPECT_EQ(dumpTable(applied.table()), dumpTable(windowSave.table()));
    EXPECT_EQ(decodeText(run.files[0].bytes).encoding,
              decodeText(readFileBytes(path("in/npcdata.txt"))).encoding);
}

// The preview is planned on a worker: meanwhile the tables it reads refuse edits, undo and the
// commands that change them, and a second Apply waits for the first; the preview then shows.
TEST_F(RecipeTest, APreviewIsPlannedOnAWorkerWhileItsTablesRefuseEdits) {
    openRecipe("recipe = 1\n[[step]]\nfile = \"npcdata\"\nfill = { column = 5, text = \"7\" }\n");
    const std::string before = npcDump();
    TableModel& npc = window->workspace().npcModel;
    bool typedRefused = false, commandRefused = false;
    auto* apply = find<QPushButton>(QStringLiteral("RecipeApply"));
    ASSERT_TRUE(lookWhileTheWorkerWaits([&] { apply->click(); },
                                        [&] {
                                            typedRefused =
                                                !npc.setData(npc.index(0, 1),
                                                             QStringLiteral("typed"), Qt::EditRole);
                                            select(0, 10);
                                            promptAnswer = QStringLiteral("x");
                                            actionNamed(QStringLiteral("Fillwith1"))->trigger();
                                            commandRefused = messages.size() == 1;
                                            apply->click(); // waits for the first
                                        }));
    EXPECT_TRUE(typedRefused);
    EXPECT_TRUE(commandRefused) << messages.join('\n').toStdString();
    EXPECT_EQ(npcDump(), before);
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(window->findChildren<QDialog*>(QStringLiteral("RecipePreview")).size(), 1);
    EXPECT_TRUE(npc.setData(npc.index(0, 1), QStringLiteral("typed"), Qt::EditRole));
}

// Tools > Capture tuning...: a reference folder and one tuned from it, captured in the window.
class CaptureTest : public RecipeTest {
  protected:
    void SetUp() override {
        RecipeTest::SetUp();
        for (const char* side : {"ref", "tuned"})
            std::filesystem::create_directories(dir / side);
        std::filesystem::copy_file(examplePath("npcdata.txt"), dir / "ref" / "npcdata.txt");
        // The tuned side is what a tuning run writes: a column-wide rule and one hand edit.
        const RecipeRun run = runRecipe(parseRecipe(R"(recipe = 1
[[step]]
file = "npcdata"
where = ["type is warrior"]
change = { column = "acquire_exp_rate", multiply = 2 }
[[step]]
file = "npcdata"
where = ["id = 20005"]
set = { column = "level", from = "7", value = "9" }
)",
                                                    "t.toml"),
                                        path("ref"), ',');
        writeFileAtomic(path("tuned/npcdata.txt"), run.files.at(0).bytes);
        tunedNpc.open(path("tuned/npcdata.txt"));
    }
    QDialog* dialog() { return window->findChild<QDialog*>(QStringLiteral("CaptureDialog")); }
    // Opens Capture tuning... with the two folders filled in; the capture runs at `start`.
    void openCapture(const std::string& reference, const std::string& tuned) {
        triggerAndWait(actionNamed(QStringLiteral("ToolsCaptureTuning")));
        ASSERT_NE(dialog(), nullptr);
        find<QLineEdit>(QStringLiteral("CaptureReference"))
            ->setText(QString::fromStdString(path(reference)));
        find<QLineEdit>(QStringLiteral("CaptureTuned"))
            ->setText(QString::fromStdString(path(tuned)));
    }
    QPushButton* run() { return find<QPushButton>(QStringLiteral("CaptureRun")); }

    RecordDocument tunedNpc{RecordFormat::Npc};
};

TEST_F(CaptureTest, TheCapturedStepsFillThePanelAskingFirstAndApplyGivesTheTunedTable) {
    const std::string earlier = "recipe = 1\n[[step]]\nfile = \"npcdata\"\n"
                                "fill = { column = 5, text = \"7\" }\n";
    openRecipe(earlier);
    const std::string before = listed();
    // A list already there stays unless the operator agrees to replace it.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        questions.clear();
        answer = replace;
        openCapture("ref", "tuned");
        clickAndWait(run());
        EXPECT_EQ(messages.join('\n').toStdString(), "");
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains("holds 1 steps")) << questions[0].toStdString();
        EXPECT_EQ(listed() == before, !replace) << listed();
        EXPECT_TRUE(dialog()->isHidden());
    }
    // The steps with their notes, the summary in the panel and in the log.
    EXPECT_EQ(listed(), "1 npcdata | type is warrior | change = { column = \"acquire_exp_rate\", "
                        "multiply = 2 }\n2 npcdata | id = 20005 and name is cave_bat | set = { "
                        "column = \"level\", from = \"7\", value = \"9\" }\n");
    auto* steps = find<QTableWidget>(QStringLiteral("RecipeSteps"));
    for (int r = 0; r < steps->rowCount(); ++r)
        EXPECT_FALSE(steps->item(r, 1)->text().isEmpty()) << r;
    EXPECT_FALSE(find<QDockWidget>(QStringLiteral("RecipeDock"))->isHidden());
    EXPECT_TRUE(find<QLabel>(QStringLiteral("RecipeStatus"))->text().contains("cells: 6 in 5"))
        << find<QLabel>(QStringLiteral("RecipeStatus"))->text().toStdString();
    EXPECT_EQ(find<LogList>(QStringLiteral("ListBox1"))->lines().filter("Captured").size(), 2);
    // The folders are there again next time.
    EXPECT_EQ(recentPaths(QStringLiteral("CaptureTuned")).value(0).toStdString(), path("tuned"));

    // The loaded file is the reference: applying the capture gives the tuned table.
    click("RecipeApply");
    ASSERT_NE(preview(), nullptr);
    clickAndWait(preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply")));
    EXPECT_EQ(npcDump(), dumpTable(tunedNpc.table()));
}

// A capture that fails, is halted or finds nothing different leaves the list as it was; a failure
// and two folders alike are a message, a halt only says so in the dialog.
TEST_F(CaptureTest, AFailedHaltedOrEmptyCaptureLeavesTheListAsItWas) {
    std::filesystem::copy_file(examplePath("itemdata.txt"), dir / "tuned" / "itemdata.txt");
    struct Case {
        const char* tuned;
        bool halt;
        const char* message; // "" when none
        const char* progress;
    };
    for (const Case& c :
         {Case{"tuned", false, "Only ", "Nothing was captured"},
          Case{"ref", true, "", "Halted: nothing was captured"},
          Case{"ref", false, "Nothing differs between", "Nothing differs: nothing was captured"}}) {
        SCOPED_TRACE(c.tuned);
        messages.clear();
        openCapture("ref", c.tuned);
        if (c.halt)
            ASSERT_TRUE(lookWhileTheWorkerWaits(
                [&] { run()->click(); },
                [&] { find<QPushButton>(QStringLiteral("CaptureHalt"))->click(); }));
        else
            clickAndWait(run());
        EXPECT_EQ(messages.size(), std::string(c.message).empty() ? 0 : 1);
        if (!messages.isEmpty()) {
            EXPECT_TRUE(messages[0].startsWith(QString::fromLatin1(c.message)))
                << messages[0].toStdString();
        }
        EXPECT_EQ(find<QLabel>(QStringLiteral("CaptureProgress"))->text(),
                  QString::fromLatin1(c.progress));
        EXPECT_EQ(listed(), "");
        EXPECT_TRUE(questions.isEmpty());
        EXPECT_TRUE(run()->isEnabled());
    }
}

// A captured recipe that removes a record and adds one applies in the window as one edit: the
// preview and the log name both records, the table is the tuned one, one undo gives the loaded
// table back, and a save writes the file the command line's apply writes.
TEST_F(CaptureTest, RecordsAddedAndRemovedApplyAsOneUndoStepAndSaveAsApplyWrites) {
    const char divider = window->workspace().divider;
    const RecordMarks& marks = marksOf(RecordFormat::Npc);
    // The reference as a save writes it, so only the tuning tells a save from apply's bytes.
    RecordDocument reference(RecordFormat::Npc);
    reference.open(path("ref/npcdata.txt"));
    writeFileAtomic(path("ref/npcdata.txt"), reference.encode(divider));
    reference.open(path("ref/npcdata.txt"));
    const std::string bat = WriteRecordLine(reference.table(), 5, marks, divider);
    const std::string frost =
        std::regex_replace(std::regex_replace(bat, std::regex("\\[cave_bat\\]"), "[frost_bat]"),
                           std::regex("\t20005\t"), "\t20007\t");
    Recipe tuning =
        parseRecipe("recipe = 1\n[[step]]\nfile = \"npcdata\"\nwhere = [\"id = 20002\"]\n"
                    "remove-record = {}\n",
                    "t.toml");
    RecipeStep add;
    add.number = 2;
    add.file = "npcdata";
    add.operation = AddRecordStep{frost, {"id = 20005"}};
    tuning.steps.push_back(add);
    // What apply writes of the records; the tuned file has a comment line too, which a table
    // does not hold: its step is skipped after asking.
    const std::string applied = runRecipe(tuning, path("ref"), divider).files.at(0).bytes;
    RecipeStep kept;
    kept.number = 3;
    kept.file = "npcdata";
    kept.operation = SetLinesStep{{"id = 20001"}, {}, {"// tuned"}};
    tuning.steps.push_back(kept);
    writeFileAtomic(path("tuned/npcdata.txt"),
                    runRecipe(tuning, path("ref"), divider).files.at(0).bytes);
    tunedNpc.open(path("tuned/npcdata.txt"));

    load("Edit32", "Loadbtn", "ref/npcdata.txt");
    const std::string before = npcDump();
    openCapture("ref", "tuned");
    clickAndWait(run());
    for (const bool skip : {false, true}) {
        questions.clear();
        answer = skip;
        click("RecipeApply");
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].contains("replace lines that are no records"))
            << questions[0].toStdString();
        EXPECT_EQ(preview() != nullptr, skip);
    }
    ASSERT_NE(preview(), nullptr);
    QStringList shown;
    auto* list = preview()->findChild<QTreeWidget*>(QStringLiteral("RecipePreviewList"));
    for (QTreeWidgetItemIterator it(list); *it; ++it)
        shown << (*it)->text(0);
    const std::string removed =
        "removed [" + reference.table().cell(2, kNameColumn) + "] (id 20002)";
    for (const std::string& named :
         {removed, std::string("added [frost_bat] (id 20007)"),
          std::string("step 3 (lines after [orc_grunt]): replaces lines that are no records, "
                      "which the loaded npcdata.txt does not keep; skipped (aethrian-cli apply "
                      "writes them)")})
        EXPECT_TRUE(shown.contains(QString::fromStdString(named)))
            << named << "\n"
            << shown.join('\n').toStdString();
    auto* log = find<LogList>(QStringLiteral("ListBox1"));
    const int logged = log->count();
    clickAndWait(preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    RecordDocument& npc = window->workspace().npc;
    EXPECT_EQ(npcDump(), dumpTable(tunedNpc.table()));
    EXPECT_EQ(view->model()->rowCount(), static_cast<int>(tunedNpc.table().recordCount()));
    const QStringList lines = log->lines().mid(logged);
    const auto lineOf = [&](const std::string& step, const std::string& record) {
        const QRegularExpression line(QString::fromStdString(
            "^Recipe step " + step + " \\(.*\\): " +
            QRegularExpression::escape(QString::fromStdString(record)).toStdString() + "$"));
        return static_cast<int>(lines.indexOf(line));
    };
    EXPECT_GE(lineOf("1", removed), 0) << lines.join('\n').toStdString();
    // The added record's line leads to it.
    const int at = lineOf("2", "added [frost_bat] (id 20007)") + logged;
    ASSERT_GE(at, logged) << lines.join('\n').toStdString();
    log->setCurrentRow(at);
    EXPECT_TRUE(log->goToRecord());
    EXPECT_EQ(npc.table().cell(static_cast<size_t>(view->currentIndex().row()) + 1, kNameColumn),
              "frost_bat");
    EXPECT_EQ(npc.encode(divider), applied);
    EXPECT_TRUE(npc.undo());
    EXPECT_EQ(npcDump(), before);
    EXPECT_FALSE(npc.canUndo());
    EXPECT_TRUE(npc.redo());
    EXPECT_EQ(npc.encode(divider), applied);
}

// A set whose cell the loaded table changed since the tuning: the log names the record, the
// column and the three texts and leads to the record; each answer does what it says, and Cancel
// is the default that applies nothing.
TEST_F(RecipeTest, ConflictsOfAnApplyAreListedAndAnsweredKeepTunedKeepReleaseOrCancel) {
    const std::string before = npcDump();
    openRecipe("recipe = 1\n"
               "[[step]]\nfile = \"npcdata\"\nwhere = [\"id = 20005\"]\n"
               "set = { column = \"level\", from = \"6\", value = \"9\" }\n"
               "[[step]]\nfile = \"npcdata\"\nwhere = [\"id = 20002\"]\n"
               "set = { column = \"acquire_sp\", from = \"231\", value = \"300\" }\n");
    struct Case {
        std::optional<int> answer; // the button: 0 keep tuned, 1 keep release, nullopt cancel
        const char* level;         // cave_bat's level afterwards; "" when nothing is applied
    };
    QStringList asked;
    for (const Case& c : {Case{std::nullopt, ""}, Case{1, "7"}, Case{0, "9"}}) {
        SCOPED_TRACE(c.level);
        seams().choice = [&](const QString& text, const QStringList& items) {
            asked << text;
            EXPECT_EQ(items.join(',').remove('&'), "Keep tuned,Keep release");
            return c.answer;
        };
        auto* log = find<LogList>(QStringLiteral("ListBox1"));
        const int logged = log->count();
        asked.clear();
        click("RecipeApply");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains("changed 1 of the cells")) << asked[0].toStdString();
        const QStringList lines = log->lines().mid(logged);
        ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[0].toStdString(),
                  "Recipe step 1 conflict: npcdata.txt [cave_bat] (id 20005) level: reference "
                  "\"6\", tuned \"9\", this release \"7\"");
        // The line leads to cave_bat, wherever the view shows it.
        view->setCurrentIndex(view->model()->index(0, 0));
        log->setCurrentRow(log->count() - 1);
        EXPECT_TRUE(log->goToRecord());
        EXPECT_EQ(view->currentIndex().row(), 4);
        if (!c.answer) {
            EXPECT_EQ(preview(), nullptr);
            EXPECT_EQ(npcDump(), before);
            continue;
        }
        ASSERT_NE(preview(), nullptr);
        clickAndWait(preview()->findChild<QPushButton*>(QStringLiteral("RecipePreviewApply")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Table& npc = window->workspace().npc.table();
        EXPECT_EQ(npc.cell(5, 4), c.level);
        EXPECT_EQ(npc.cell(2, 6), "300"); // the step without a conflict, either way
        EXPECT_TRUE(window->workspace().npc.undo());
        EXPECT_EQ(npcDump(), before);
    }
}
