/*
 * Drives the NPC editor page of a full main window through its actions, model and widgets, and
 * checks what inserted records, saves, filters and column commands report. SetUp loads a trimmed
 * copy of the example file and shows the editor, so every test starts from six records on a page
 * already on screen. Model indexes count view rows, while the workspace's Table rows as read here
 * sit one further on: view row 1 is porta, and so is table row 2. Every prompt is cancelled, and
 * only its label is kept for checking.
 */
#include "uifixture.h"

#include "records/text/textfile.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QStatusBar>
#include <QTableView>

#include <filesystem>

using namespace aethrian;
using namespace aethrian::ui;

// The NPC editor on a copy of the example npcdata: orc_grunt, porta, karik, blue_wolf, cave_bat,
// blue_wolf (levels 5, 12, 24, 18, 7, 18); column 5 is acquire_exp_rate.
class RecordScopeTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Without the example's comment line, whose own question a save would ask first.
        file = path("npcdata.txt");
        // Erasing up to the first npc_begin drops everything before the first record; with no
        // npc_begin in the text, find gives npos and erase would empty the whole text.
        std::string text = readFileBytes(examplePath("npcdata.txt"));
        text.erase(0, text.find("npc_begin"));
        // Writing to the test's own path keeps saves away from the example file, which later tests
        // read again.
        writeFileAtomic(file, text);
        load(file);
        window->showPage(page());
        // Each prompt's label is appended to prompts and an empty optional is returned, so a
        // command that asks for a value is cancelled and changes nothing.
        seams().prompt = [this](const QString&, const QString& label, const QString&) {
            prompts << label;
            return std::optional<QString>();
        };
    }
    void load(const std::string& name) {
        // The path is used exactly as given, so another spelling of the same file reaches the code
        // that compares them.
        page()->pathBox()->setText(QString::fromStdString(name));
        clickAndWait(page()->loadButton());
    }
    TablePage* page() const { return window->npcEditor(); }
    TableModel& npc() { return window->workspace().npcModel; }
    const Table& table() { return window->workspace().npc.table(); }
    QTableView* view() const { return page()->view(); }
    QStringList log() { return page()->log()->lines(); }
    // Rows are model rows, and filtering hides rows without renumbering them, so row 2 stays karik
    // with a filter on.
    void setCurrent(int row, int col) { view()->setCurrentIndex(npc().index(row, col)); }
    void filter(const QString& conditions) {
        // The bar opens only when closed; Return applies the conditions, and waitForJobs lets the
        // filtering finish before a test reads hidden rows.
        if (!page()->filterBar()->isOpen())
            page()->filterBar()->setOpen(true);
        auto* text = find<QLineEdit>(QStringLiteral("JvStringGrid1FilterConditions"));
        text->setText(conditions);
        emit text->returnPressed();
        waitForJobs();
    }
    void save() { triggerAndWait(actionNamed(QStringLiteral("JvStringGrid1SaveAction"))); }
    QString status(const char* name) {
        // Pending events run first so labels fed by queued signals show their latest text.
        QCoreApplication::processEvents();
        return find<QLabel>(QString::fromLatin1(name))->text();
    }

    std::string file;
    // Labels of the prompts asked so far, in order.
    QStringList prompts;
};

// Ctrl+I after porta: a record of porta's type and fields whose Name and ID wait to be given,
// with the ID cell alone selected for typing.
TEST_F(RecordScopeTest, InsertedRecordStartsFromTheCurrentOneWithItsIdToType) {
    // The cursor starts on column 7, not the ID column, so the later checks show that the insert
    // moves it there.
    setCurrent(1, 7);
    triggerAndWait(actionNamed(QStringLiteral("InsertRecordAction")));
    ASSERT_EQ(table().recordCount(), 7u);
    // The new record is table row 3, just after porta at table row 2, matching view row 2.
    const Table::Row& made = table().row(3);
    const Table::Row& porta = table().row(2);
    EXPECT_EQ(made[kNameColumn], "");
    EXPECT_EQ(made[kIdColumn], "");
    EXPECT_EQ(made[kTypeColumn], porta[kTypeColumn]);
    // Every field after the ID is copied from porta; c is printed on failure to name the column.
    for (size_t c = kIdColumn + 1; c < made.size(); ++c)
        EXPECT_EQ(made[c], porta[c]) << c;
    EXPECT_EQ(view()->currentIndex(), npc().index(2, static_cast<int>(kIdColumn)));
    // Only that one index is selected, so typing replaces the ID alone.
    EXPECT_EQ(view()->selectionModel()->selectedIndexes(),
              QModelIndexList{npc().index(2, static_cast<int>(kIdColumn))});
    // The log counts records from 1: view row 2 is record 3.
    EXPECT_TRUE(log().back().startsWith(QStringLiteral("Record inserted as record 3 like porta")));
}

// Save names every record a server could not tell apart and asks; refused, nothing is written
// and nothing says it was saved.
TEST_F(RecordScopeTest, SaveNamesRecordsWithoutIdentityAndAsksBeforeWriting) {
    // Kept to show that a refused save writes nothing.
    const std::string bytes = readFileBytes(file);
    setCurrent(1, 7);
    triggerAndWait(actionNamed(QStringLiteral("InsertRecordAction")));
    // After the insert, view row 4 is blue_wolf (record 5); 20001 is also orc_grunt's ID, as the
    // expected lines show, so two records share it.
    ASSERT_TRUE(npc().setData(npc().index(4, static_cast<int>(kIdColumn)), QStringLiteral("20001"),
                              Qt::EditRole));
    struct Case {
        QString typedId;
        QStringList named;
    };
    // Empty, the new record has neither name nor ID; typed 20002, it shares porta's ID. Either way
    // records 3 and 5 are both named, hence "2 records".
    const Case cases[] = {
        {QString(),
         {QStringLiteral("Record 3: no name and no ID"),
          QStringLiteral("Record 5 [blue_wolf]: ID 20001 is also record 1's (orc_grunt)")}},
        {QStringLiteral("20002"),
         {QStringLiteral("Record 3: no name; ID 20002 is also record 2's (porta)"),
          QStringLiteral("Record 5 [blue_wolf]: ID 20001 is also record 1's (orc_grunt)")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typedId.toStdString());
        // The model may refuse an empty ID, which is let pass only in the empty case, where the
        // cell is already empty.
        ASSERT_TRUE(
            npc().setData(npc().index(2, static_cast<int>(kIdColumn)), c.typedId, Qt::EditRole) ||
            c.typedId.isEmpty());
        questions.clear();
        // questions collects what the save asks and answer is the reply it gets; false refuses.
        answer = false;
        save();
        // One question names both records instead of one question each.
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith(QStringLiteral("2 records have no name, type or ID")))
            << questions[0].toStdString();
        // Each line is also in the log, so the list stays readable after the question closes.
        for (const QString& line : c.named) {
            EXPECT_TRUE(questions[0].contains(line)) << line.toStdString();
            EXPECT_TRUE(log().contains(line)) << line.toStdString();
        }
        EXPECT_EQ(readFileBytes(file), bytes);
        EXPECT_TRUE(window->workspace().npc.modified());
        EXPECT_EQ(window->statusBar()->currentMessage(), QString());
        EXPECT_EQ(log().back(), QStringLiteral("Not saved: nothing was written"));
    }
    // Accepted, the same records are written as they stand, the file changes and the modified flag
    // clears.
    answer = true;
    save();
    EXPECT_NE(readFileBytes(file), bytes);
    EXPECT_FALSE(window->workspace().npc.modified());
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Saved ")));
}

// A filter stays for a reload of its file; another file turns it off, saying so once.
TEST_F(RecordScopeTest, FilterStaysForItsFileAndGoesForAnother) {
    // Levels 24, 18 and 18 pass, so karik and both blue_wolf records stay shown: 3 of 6.
    filter(QStringLiteral("level > 12"));
    ASSERT_TRUE(page()->filterBar()->filtering());
    // This path differs from file as a string, so the filter has to be kept by comparing files,
    // not spellings.
    load((dir / "." / "npcdata.txt").string()); // the same file by another spelling
    EXPECT_TRUE(page()->filterBar()->filtering());
    // Not one log line mentions the filter, not even to say it stayed.
    EXPECT_FALSE(log().join('\n').contains(QStringLiteral("Filter")));
    const std::string other = path("npcdata_2x.txt");
    std::filesystem::copy_file(examplePath("npcdata_2x.txt"), other);
    load(other);
    EXPECT_FALSE(page()->filterBar()->filtering());
    EXPECT_FALSE(page()->filterBar()->isOpen());
    // Exactly one such line, naming the file the filter was chosen for.
    EXPECT_EQ(
        log().filter(QStringLiteral("Filter turned off")),
        QStringList{QStringLiteral(
            "Filter turned off: it was chosen for npcdata.txt (Ctrl+Shift+F brings it back)")});
    // Turning the filter off also shows every row again.
    for (int r = 0; r < npc().rowCount(); ++r)
        EXPECT_FALSE(view()->isRowHidden(r)) << r;
}

// The Changes dialog, Fill, Round and Add drop say which column and records they reach.
TEST_F(RecordScopeTest, ColumnCommandsNameTheirColumnAndScope) {
    filter(QStringLiteral("level > 12"));
    setCurrent(2, 5); // karik, acquire_exp_rate
    // One dialog serves both commands, so it is found once and hidden between them.
    auto* dialog = find<QDialog>(QStringLiteral("TForm2"));
    auto* scope = find<QLabel>(QStringLiteral("ChangesScope"));
    // Changevalue1 reaches the column within the filter, N1 only the current cell.
    const struct {
        const char* command;
        QString said;
    } changes[] = {
        {"Changevalue1",
         QStringLiteral("Column acquire_exp_rate, 3 of 6 records shown by the filter")},
        {"N1", QStringLiteral("Column acquire_exp_rate, the cell of karik")},
    };
    // Names from the file are shown as written: "<b>" is no markup.
    EXPECT_EQ(scope->textFormat(), Qt::PlainText);
    EXPECT_EQ(find<QLabel>(QStringLiteral("AddDropScope"))->textFormat(), Qt::PlainText);
    for (const auto& c : changes) {
        triggerAndWait(actionNamed(QString::fromLatin1(c.command)));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(scope->text(), c.said);
        // Focus lands in Edit1 so a value can be typed at once.
        EXPECT_EQ(dialog->focusWidget(), dialog->findChild<QLineEdit*>(QStringLiteral("Edit1")));
        dialog->hide();
    }
    triggerAndWait(actionNamed(QStringLiteral("Fillwith1")));
    // The cancelled prompt's label starts with the scope and ends with what it asks for.
    EXPECT_EQ(prompts,
              QStringList{QStringLiteral(
                  "Column acquire_exp_rate, 3 of 6 records shown by the filter\nString:")});
    // Round asks nothing, so its scope is checked in the log.
    triggerAndWait(actionNamed(QStringLiteral("RoundcolumntoINTEGER1")));
    EXPECT_TRUE(log().contains(
        QStringLiteral("Column acquire_exp_rate, 3 of 6 records shown by the filter:")));
    // Closing the bar ends the filter, so Add drop counts all 6 records.
    page()->filterBar()->setOpen(false);
    waitForJobs();
    triggerAndWait(actionNamed(QStringLiteral("Adddrop1")));
    // The label names two scopes, the column over every record and the current cell alone; the
    // column name between them is not checked.
    EXPECT_TRUE(find<QLabel>(QStringLiteral("AddDropScope"))
                    ->text()
                    .startsWith(QStringLiteral("Add it to the Database: Column ")));
    EXPECT_TRUE(
        find<QLabel>(QStringLiteral("AddDropScope"))
            ->text()
            .contains(QStringLiteral(
                ", all 6 records, those that pass the tests below\nonly this cell: Column ")));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("AddDropScope"))
                    ->text()
                    .endsWith(QStringLiteral(", the cell of karik")));
}

// "Saved ..." takes the place of the bar's labels while it shows, and they come back after.
TEST_F(RecordScopeTest, SavedMessageIsNotDrawnOverTheStatusLabels) {
    window->show();
    // Any edit gives the save something to write.
    ASSERT_TRUE(npc().setData(npc().index(1, 4), QStringLiteral("13"), Qt::EditRole));
    save();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Saved ")));
    // All three labels are hidden while the message shows.
    for (const char* name : {"StatusFile", "StatusRecords", "StatusCell"})
        EXPECT_FALSE(find<QLabel>(QString::fromLatin1(name))->isVisible()) << name;
    // Once the message is cleared, the labels return with a current count.
    window->statusBar()->clearMessage();
    QCoreApplication::processEvents();
    EXPECT_TRUE(find<QLabel>(QStringLiteral("StatusFile"))->isVisible());
    EXPECT_EQ(status("StatusRecords"), QStringLiteral("6 records"));
}

// A table never loaded shows one blank row, which is no record.
TEST_F(RecordScopeTest, AnEmptyTableSaysNoFileAndCountsNoRecord) {
    window->show();
    // Closing leaves a table with no file, whose single blank row is not counted: the records
    // label is emptied and hidden.
    triggerAndWait(actionNamed(QStringLiteral("FileClose")));
    EXPECT_EQ(status("StatusFile"), QStringLiteral("no file"));
    EXPECT_TRUE(status("StatusRecords").isEmpty());
    EXPECT_FALSE(find<QLabel>(QStringLiteral("StatusRecords"))->isVisible());
}
