#include "uifixture.h"

#include "records/table/tableedit.h"
#include "records/text/textfile.h"
#include "ui/models/rowfilter.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/tableview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace aethrian;
using namespace aethrian::ui;

// The example npcdata: view rows 0 to 5 are orc_grunt (level 5, warrior), porta (12, warrior),
// karik (24, boss), blue_wolf (18, warrior), cave_bat (7, warrior) and blue_wolf again (18).
class FilterTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        find<PathBox>(QStringLiteral("Edit32"))
            ->setText(QString::fromStdString(examplePath("npcdata.txt")));
        clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
        view = find<QTableView>(QStringLiteral("JvStringGrid1"));
        frozen = find<QTableView>(QStringLiteral("JvStringGrid1Frozen"));
    }

    QWidget* bar() { return find<QWidget>(QStringLiteral("JvStringGrid1Filter")); }
    void openBar() {
        if (bar()->isHidden())
            triggerAndWait(find<QAction>(QStringLiteral("JvStringGrid1FilterAction")));
        ASSERT_FALSE(bar()->isHidden());
    }
    template <class T> T* part(const char* name, int condition = -1) {
        QString n = QStringLiteral("JvStringGrid1Filter") + QString::fromLatin1(name);
        if (condition >= 0)
            n += QString::number(condition);
        return find<T>(n);
    }
    // Sets condition `i` and applies it as Enter in its box does.
    void condition(int i, int column, const char* test, const QString& text,
                   const QString& upTo = {}) {
        auto* columns = part<QComboBox>("Column", i);
        columns->setCurrentIndex(columns->findData(column));
        auto* tests = part<QComboBox>("Test", i);
        tests->setCurrentIndex(tests->findText(QString::fromLatin1(test)));
        part<QLineEdit>("UpTo", i)->setText(upTo);
        auto* box = part<QLineEdit>("Text", i);
        box->setText(text);
        emit box->returnPressed();
        waitForJobs();
    }
    std::string count() { return part<QLabel>("Count")->text().toStdString(); }
    // The names of the records shown, in view order; the frozen view must show the same rows.
    std::string shown() { return shownNames().join(',').toStdString(); }
    QStringList shownNames() {
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            EXPECT_EQ(view->isRowHidden(r), frozen->isRowHidden(r)) << r;
            if (!view->isRowHidden(r))
                names << view->model()->index(r, 1).data().toString();
        }
        return names;
    }
    void select(int viewRow, int column) {
        view->setCurrentIndex(view->model()->index(viewRow, column));
    }
    QStringList log() { return find<LogList>(QStringLiteral("ListBox1"))->lines(); }
    const Table& npc() { return window->workspace().npc.table(); }

    QTableView* view = nullptr;
    QTableView* frozen = nullptr;
};

TEST_F(FilterTest, HiddenUntilUsedAndClosingShowsEveryRecordAgain) {
    EXPECT_TRUE(bar()->isHidden());
    openBar();
    EXPECT_EQ(count(), "6 of 6 records");
    condition(0, 4, ">", QStringLiteral("10"));
    EXPECT_EQ(count(), "4 of 6 records");
    clickAndWait(part<QToolButton>("Close"));
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_EQ(shownNames().size(), 6);
    // Opened again, the conditions are still there and in force.
    openBar();
    EXPECT_EQ(count(), "4 of 6 records");
    triggerAndWait(find<QAction>(QStringLiteral("JvStringGrid1FilterAction")));
    EXPECT_TRUE(bar()->isHidden());
}

TEST_F(FilterTest, FilteredMultiplyChangesOnlyTheRowsShownInOneUndoStep) {
    openBar();
    condition(0, 4, ">", QStringLiteral("10")); // level above 10
    EXPECT_EQ(shown(), "porta,karik,blue_wolf,blue_wolf");
    select(1, 5); // acquire_exp_rate
    triggerAndWait(actionNamed(QStringLiteral("Changevalue1")));
    auto* changes = window->findChild<QDialog*>(QStringLiteral("TForm2"));
    changes->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
    clickAndWait(changes->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    std::vector<std::string> exp;
    for (size_t r = 1; r <= 6; ++r)
        exp.push_back(npc().cell(r, 5));
    EXPECT_EQ(exp, (std::vector<std::string>{"4.2", "4.46", "2.4", "7", "1.8", "7"}));
    EXPECT_EQ(log().mid(log().size() - 2),
              (QStringList{"Column acquire_exp_rate :: MULTIPLY by 2",
                           "applied to 4 of 6 records shown by the filter"}));
    window->workspace().npc.undo();
    EXPECT_EQ(npc().cell(2, 5), "2.23");
    EXPECT_EQ(npc().cell(4, 5), "3.5");
    EXPECT_FALSE(window->workspace().npc.canUndo());
}

TEST_F(FilterTest, NumbersRangesRegularExpressionsAndConditionsTogether) {
    openBar();
    condition(0, 4, "<=", QStringLiteral("12"));
    EXPECT_EQ(shown(), "orc_grunt,porta,cave_bat");
    condition(0, 4, "=", QStringLiteral("24.0"));
    EXPECT_EQ(shown(), "karik");
    // A range holds both ends and reads either way round; a comma reads as a decimal point.
    condition(0, 4, "between", QStringLiteral("7"), QStringLiteral("18"));
    EXPECT_EQ(count(), "4 of 6 records");
    condition(0, 4, "between", QStringLiteral("18"), QStringLiteral("6,5"));
    EXPECT_EQ(shown(), "porta,blue_wolf,cave_bat,blue_wolf");
    // A number that cannot be read keeps nobody out and says why.
    condition(0, 4, ">", QStringLiteral("ten"));
    EXPECT_EQ(count(), "6 of 6 records");
    EXPECT_EQ(part<QLineEdit>("Text", 0)->toolTip(), "Not a number");

    condition(0, 1, "regular expression", QStringLiteral("^blue_|BAT$"));
    EXPECT_EQ(shown(), "blue_wolf,cave_bat,blue_wolf");
    part<QCheckBox>("IgnoreCase")->setChecked(false);
    waitForJobs();
    EXPECT_EQ(shown(), "blue_wolf,blue_wolf");
    part<QCheckBox>("IgnoreCase")->setChecked(true);
    condition(0, 1, "regular expression", QStringLiteral("(blue"));
    EXPECT_EQ(count(), "6 of 6 records");
    EXPECT_TRUE(part<QLineEdit>("Text", 0)->toolTip().startsWith("Not a regular expression"));

    // Conditions combine with AND; all columns means any of them (none of them for "does not
    // contain").
    condition(0, 4, ">", QStringLiteral("10"));
    clickAndWait(part<QToolButton>("Add"));
    condition(1, 2, "equals", QStringLiteral("WARRIOR"));
    EXPECT_EQ(shown(), "porta,blue_wolf,blue_wolf");
    condition(1, -1, "does not contain", QStringLiteral("wolf"));
    EXPECT_EQ(shown(), "porta,karik");
    clickAndWait(part<QToolButton>("Remove", 0));
    EXPECT_EQ(shown(), "orc_grunt,porta,karik,cave_bat");
    EXPECT_EQ(part<QComboBox>("Test", 0)->currentText(), "does not contain");
}

TEST_F(FilterTest, TheConditionsShowAsTextAndATypedTextSetsTheRows) {
    openBar();
    auto* text = part<QLineEdit>("Conditions");
    condition(0, 4, ">", QStringLiteral(" 10 "));
    clickAndWait(part<QToolButton>("Add"));
    condition(1, 1, "contains", QStringLiteral("wolf"));
    EXPECT_EQ(text->text(), "level > 10 and name contains/i wolf");
    part<QCheckBox>("IgnoreCase")->setChecked(false);
    EXPECT_EQ(text->text(), "level > 10 and name contains wolf");

    const auto type = [&](const char* typed) {
        text->setText(QString::fromUtf8(typed));
        emit text->returnPressed();
        waitForJobs();
    };
    type("type is/i BOSS and level in 20..30");
    EXPECT_EQ(shown(), "karik");
    EXPECT_EQ(part<QComboBox>("Column", 0)->currentData().toInt(), 2);
    EXPECT_EQ(part<QComboBox>("Test", 0)->currentText(), "equals");
    EXPECT_EQ(part<QLineEdit>("Text", 0)->text(), "BOSS");
    EXPECT_EQ(part<QComboBox>("Test", 1)->currentText(), "between");
    EXPECT_EQ(part<QLineEdit>("UpTo", 1)->text(), "30");
    EXPECT_TRUE(part<QCheckBox>("IgnoreCase")->isChecked());
    EXPECT_EQ(text->text(), "type is/i BOSS and level in 20..30");
    // A range typed the other way round is refused; the boxes may hold one, and say it in order.
    type("level in 30..20");
    EXPECT_EQ(text->toolTip(), "at column 9: 30..20 is empty; did you mean 20..30?");
    EXPECT_EQ(shown(), "karik");
    part<QLineEdit>("Text", 1)->setText(QStringLiteral("40"));
    emit part<QLineEdit>("Text", 1)->returnPressed();
    waitForJobs();
    EXPECT_EQ(text->text(), "type is/i BOSS and level in 30..40");
    part<QLineEdit>("Text", 1)->setText(QStringLiteral("31"));
    part<QLineEdit>("UpTo", 1)->setText(QStringLiteral("19"));
    emit part<QLineEdit>("UpTo", 1)->returnPressed();
    waitForJobs();
    EXPECT_EQ(shown(), "karik");
    EXPECT_EQ(text->text(), "type is/i BOSS and level in 19..31");

    // The tests the bar gained with the language; no /i unchecks the box.
    type("name is not porta and level != 18");
    EXPECT_EQ(shown(), "orc_grunt,karik,cave_bat");
    EXPECT_FALSE(part<QCheckBox>("IgnoreCase")->isChecked());
    EXPECT_EQ(part<QComboBox>("Test", 0)->currentText(), "does not equal");

    // A text that does not read, or that the bar cannot hold, leaves the rows as they were.
    type("level >== 60");
    EXPECT_EQ(text->toolTip(), "at column 8: expected a value after '>='");
    EXPECT_EQ(text->cursorPosition(), 8);
    EXPECT_EQ(shown(), "orc_grunt,karik,cave_bat");
    type("drops adena");
    EXPECT_TRUE(text->toolTip().startsWith("The filter bar cannot hold"));
    type("name contains/i a and type contains b");
    EXPECT_TRUE(text->toolTip().startsWith("The filter bar ignores case"));
    EXPECT_EQ(count(), "3 of 6 records");

    // An empty text empties the bar.
    type("");
    EXPECT_EQ(count(), "6 of 6 records");
    EXPECT_EQ(part<QLineEdit>("Text", 0)->text(), "");
    EXPECT_EQ(text->styleSheet(), "");
}

TEST_F(FilterTest, CellCommandsActOnTheSelectedRecordAndFillAndAddDropOnTheShownOnes) {
    openBar();
    condition(0, 1, "contains", QStringLiteral("blue"));
    select(5, 5); // the second blue_wolf (ID 20006)
    triggerAndWait(actionNamed(QStringLiteral("N1")));
    auto* changes = window->findChild<QDialog*>(QStringLiteral("TForm2"));
    changes->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
    clickAndWait(changes->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_EQ(npc().cell(6, 5), "7");
    EXPECT_EQ(npc().cell(4, 5), "3.5");
    EXPECT_EQ(log().last(), "NPC ID 6 :: Column acquire_exp_rate :: MULTIPLY by 2");

    seams().prompt = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("x"));
    };
    select(3, 10);
    triggerAndWait(actionNamed(QStringLiteral("Fillwith1")));
    EXPECT_EQ(npc().cell(4, 10) + npc().cell(6, 10), "xx");
    EXPECT_NE(npc().cell(5, 10), "x");
    EXPECT_EQ(log().last(), "applied to 2 of 6 records shown by the filter");

    condition(0, 2, "equals", QStringLiteral("boss"));
    triggerAndWait(actionNamed(QStringLiteral("Adddrop1")));
    auto* addDrop = window->findChild<QDialog*>(QStringLiteral("TForm3"));
    addDrop->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("sword_a"));
    clickAndWait(addDrop->findChild<QPushButton*>(QStringLiteral("Button2")));
    for (size_t r = 1; r <= 6; ++r)
        EXPECT_EQ(npc().cell(r, 21).find("sword_a") != std::string::npos, r == 3) << r;
    EXPECT_EQ(
        log().mid(log().size() - 4, 2),
        (QStringList{"Adding item sword_a...", "applied to 1 of 6 records shown by the filter"}));
}

TEST_F(FilterTest, SortSearchAndEditsWorkOnTheWholeTable) {
    openBar();
    condition(0, 4, ">", QStringLiteral("10"));
    // Sorting moves every record; the filter still shows exactly the ones that pass.
    select(1, 1); // porta: a record the filter shows
    triggerAndWait(actionNamed(QStringLiteral("SortbyID1")));
    EXPECT_EQ(shown(), "blue_wolf,blue_wolf,karik,porta");
    EXPECT_EQ(count(), "4 of 6 records");
    // An edit that makes a record pass shows it; undoing hides it again.
    const int bat = 2; // cave_bat after the sort by name
    ASSERT_EQ(view->model()->index(bat, 1).data().toString(), "cave_bat");
    view->model()->setData(view->model()->index(bat, 4), QStringLiteral("70"));
    waitForJobs();
    EXPECT_EQ(count(), "5 of 6 records");
    window->workspace().npc.undo();
    waitForJobs();
    EXPECT_EQ(count(), "4 of 6 records");
    // A search finds a record the filter hides: the filter gives way so it can be seen.
    seams().prompt = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("orc"));
    };
    triggerAndWait(actionNamed(QStringLiteral("Search1")));
    EXPECT_EQ(view->currentIndex().data().toString(), "orc_grunt");
    EXPECT_TRUE(bar()->isHidden());
    EXPECT_EQ(shownNames().size(), 6);
}

TEST_F(FilterTest, FrozenColumnsFollowTheTableAndTheMenuTogglesThem) {
    auto* npcView = qobject_cast<TableView*>(view);
    ASSERT_NE(npcView, nullptr);
    EXPECT_FALSE(frozen->isHidden());
    EXPECT_EQ(npcView->frozenColumnCount(), 4);
    for (int c = 0; c < view->model()->columnCount(); ++c)
        EXPECT_EQ(frozen->isColumnHidden(c), c >= 4) << c;
    EXPECT_EQ(frozen->model(), view->model());
    EXPECT_EQ(frozen->selectionModel(), view->selectionModel());
    view->setColumnWidth(1, 210);
    EXPECT_EQ(frozen->columnWidth(1), 210);
    EXPECT_EQ(frozen->width(),
              view->columnWidth(0) + 210 + view->columnWidth(2) + view->columnWidth(3) + 2);

    QMenu* menu = window->popupMenu(QStringLiteral("PopupMenu1"));
    menu->setProperty("sourceWidget", QVariant::fromValue<QObject*>(view));
    auto* freeze = find<QAction>(QStringLiteral("FreezeColumns1"));
    emit menu->aboutToShow();
    EXPECT_TRUE(freeze->isChecked());
    triggerAndWait(freeze);
    EXPECT_TRUE(frozen->isHidden());
    EXPECT_FALSE(npcView->freezeEnabled());
    triggerAndWait(freeze);
    EXPECT_FALSE(frozen->isHidden());

    // The comparison tables freeze too; a skill table has only Name to freeze.
    EXPECT_FALSE(find<QTableView>(QStringLiteral("JvStringGrid2Frozen"))->isHidden());
    find<PathBox>(QStringLiteral("Edit41"))
        ->setText(QString::fromStdString(examplePath("skilldata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("JvMultilineButton11")));
    auto* skill = qobject_cast<TableView*>(find<QTableView>(QStringLiteral("JvStringGrid6")));
    EXPECT_EQ(skill->frozenColumnCount(), 2);
    // The pet table's menu is the ITEM menu: its toggle acts on the table it was opened over.
    QMenu* itemMenu = window->popupMenu(QStringLiteral("PopupMenu3"));
    itemMenu->setProperty("sourceWidget", QVariant::fromValue<QObject*>(skill));
    emit itemMenu->aboutToShow();
    triggerAndWait(find<QAction>(QStringLiteral("FreezeColumns2")));
    EXPECT_FALSE(skill->freezeEnabled());
    EXPECT_TRUE(qobject_cast<TableView*>(find<QTableView>(QStringLiteral("JvStringGrid3")))
                    ->freezeEnabled());
    triggerAndWait(find<QAction>(QStringLiteral("FilterRows2")));
    EXPECT_FALSE(find<QWidget>(QStringLiteral("JvStringGrid6Filter"))->isHidden());
}

// An expression that backtracks without end on a cell froze the window for minutes and then read
// as "no match", so the record silently left a filtered Multiply. Now the run fails naming the
// cell, hides nothing, and the whole-column commands refuse until a filter runs again.
TEST_F(FilterTest, AnExpressionTooCostlyOnACellFiltersNothingAndStopsTheColumnCommands) {
    view->model()->setData(view->model()->index(0, 7), QString(40, QLatin1Char('a'))); // param_7
    openBar();
    condition(0, 7, "regular expression", QStringLiteral("(\\w+)+\\W"));
    const std::string failure = "the expression is too costly on record orc_grunt's param_7";
    EXPECT_EQ(count(), failure + ": nothing is filtered");
    EXPECT_EQ(part<QLineEdit>("Text", 0)->toolTip().toStdString(), failure);
    EXPECT_EQ(shownNames().size(), 6);

    select(0, 5);
    triggerAndWait(actionNamed(QStringLiteral("Changevalue1")));
    auto* changes = window->findChild<QDialog*>(QStringLiteral("TForm2"));
    changes->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
    clickAndWait(changes->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_EQ(messages,
              QStringList{QString::fromStdString("The filter could not be applied (" + failure +
                                                 "), so the command was not run.")});
    EXPECT_EQ(npc().cell(1, 5), "4.2");

    // An expression that can run filters again, and the commands follow it.
    condition(0, 1, "regular expression", QStringLiteral("^blue_"));
    EXPECT_EQ(shown(), "blue_wolf,blue_wolf");
    EXPECT_TRUE(part<QLineEdit>("Text", 0)->toolTip().isEmpty());
}

// A run that lasts offers HALT!; halting it filters nothing and says so.
TEST_F(FilterTest, ALongRunCanBeHalted) {
    ::setenv("AETHRIAN_THREADS", "1", 1); // the run's own thread reads the first record itself
    const int kept = FilterBar::haltOfferDelayMs();
    FilterBar::haltOfferDelayMs() = 0;
    openBar();
    bool offered = false;
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] {
            auto* columns = part<QComboBox>("Column", 0);
            columns->setCurrentIndex(columns->findData(1));
            auto* tests = part<QComboBox>("Test", 0);
            tests->setCurrentIndex(tests->findText(QStringLiteral("regular expression")));
            auto* box = part<QLineEdit>("Text", 0);
            box->setText(QStringLiteral("^blue_"));
            emit box->returnPressed();
        },
        [&] {
            // The offer comes once the run has lasted its delay, while the window goes on.
            while (!window->findChild<QProgressDialog*>(QStringLiteral("JvStringGrid1FilterHalt")))
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            auto* note = find<QProgressDialog>(QStringLiteral("JvStringGrid1FilterHalt"));
            offered = note->isVisible() && note->isModal();
            auto* halt = note->findChild<QPushButton*>();
            ASSERT_NE(halt, nullptr);
            EXPECT_EQ(halt->text(), QStringLiteral("HALT!"));
            halt->click();
        }));
    FilterBar::haltOfferDelayMs() = kept;
    ::unsetenv("AETHRIAN_THREADS");
    EXPECT_TRUE(offered);
    EXPECT_EQ(count(), "the filter was halted: nothing is filtered");
    EXPECT_EQ(shownNames().size(), 6);
    EXPECT_EQ(window->findChild<QProgressDialog*>(), nullptr);
    condition(0, 1, "regular expression", QStringLiteral("^blue_"));
    EXPECT_EQ(count(), "2 of 6 records");
}

// Conditions over every column run in blocks of records on several threads: every record, the
// ones at the block edges too, is tested once, whatever the number of threads.
TEST(RowFilterBlocks, EveryRecordTestedOnAnyNumberOfThreads) {
    Table table;
    table.setColCount(6);
    table.setRowCount(1);
    for (int r = 1; r <= 3001; ++r) {
        const std::string n = std::to_string(r);
        table.appendRow({"", "n" + n, r % 7 ? "warrior" : "Mage", n, std::to_string(r % 97),
                         r % 1023 == 0 ? "rare_" + n : "{}"});
    }
    const auto rows = [](const std::vector<char>& flags) {
        std::vector<int> out;
        for (size_t r = 0; r < flags.size(); ++r)
            if (flags[r])
                out.push_back(static_cast<int>(r));
        return out;
    };
    std::vector<int> notMage, highWarriors;
    for (int r = 1; r <= 3001; ++r) {
        if (r % 7)
            notMage.push_back(r);
        if (r > 2990 && r % 7)
            highWarriors.push_back(r);
    }
    using T = FilterCondition::Test;
    const auto any = FilterCondition::kAnyColumn;
    for (const char* threads : {"1", "2", "3"}) {
        ::setenv("AETHRIAN_THREADS", threads, 1);
        RowFilter filter(table);
        EXPECT_EQ(
            rows(filter.match({{any, T::Regex, QStringLiteral("^rare|^n30[0-9]$"), {}}}, true)),
            (std::vector<int>{300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 1023, 2046}))
            << threads;
        EXPECT_EQ(rows(filter.match({{any, T::NotContains, QStringLiteral("mage"), {}}}, true)),
                  notMage)
            << threads;
        EXPECT_EQ(rows(filter.match({{any, T::Greater, QStringLiteral("2990"), {}},
                                     {2, T::Contains, QStringLiteral("warrior"), {}}},
                                    true)),
                  highWarriors)
            << threads;
    }
    ::unsetenv("AETHRIAN_THREADS");
}

// Regular expressions run on ASCII cells through the 8-bit library and on every other cell through
// the 16-bit one: whichever way a cell goes, the answer is QRegularExpression's.
TEST(RowFilterRegex, AgreesWithQRegularExpressionOnEveryCell) {
    const std::vector<std::string> pieces = {"a",
                                             "B",
                                             "k",
                                             "K",
                                             "sword_",
                                             "12",
                                             " ",
                                             "x",
                                             "y",
                                             "$",
                                             "\\",
                                             "ss",
                                             "\xC3\xA9",
                                             "\xC3\x89",
                                             "\xC3\x9F",
                                             "\xE2\x84\xAA",
                                             "\xF0\x9F\x97\xA1",
                                             "cat",
                                             "_",
                                             "0"};
    Table table;
    table.setColCount(4);
    table.setRowCount(1);
    unsigned seed = 7;
    const auto next = [&seed] { return seed = seed * 1103515245U + 12345U; };
    for (int r = 1; r <= 600; ++r) {
        Table::Row row;
        for (int c = 0; c < 4; ++c) {
            std::string cell;
            for (unsigned n = (next() >> 8) % 7; n > 0; --n)
                cell += pieces[(next() >> 8) % pieces.size()];
            row.push_back(cell);
        }
        table.appendRow(row);
    }
    const char* patterns[] = {
        "sword_?[0-9]+", "^a",           "b$",       "^$",       ".",
        "\\d{2}",        "\\w+\xC3\xA9", "\xC3\xA9", "\xC3\x89", "\\bcat\\b",
        "a(?=b)",        "(?<=x)y",      "(a|ss)+k", "\\x{e9}",  "[[:alpha:]]{4}",
        "\\C\\C\\C",     "^.{5}$",       "\\s",      "(.)\\1",   "a*",
        "\\p{Lu}",       "\xC3\x9F",     "k",        "\\$\\\\",  "^(?:[^\\d]*)$",
        "\\N{3}y"};
    RowFilter filter(table);
    for (const char* pattern : patterns) {
        for (bool ignoreCase : {false, true}) {
            const QString text = QString::fromUtf8(pattern);
            const QRegularExpression re(text, ignoreCase ? QRegularExpression::CaseInsensitiveOption
                                                         : QRegularExpression::NoPatternOption);
            ASSERT_TRUE(re.isValid()) << pattern;
            for (int column : {FilterCondition::kAnyColumn, 2}) {
                const std::vector<char> shown =
                    filter.match({{column, FilterCondition::Test::Regex, text, {}}}, ignoreCase);
                for (size_t r = 1; r < table.rowCount(); ++r) {
                    bool expected = false;
                    for (size_t c = 0; c < 4; ++c)
                        if (column == FilterCondition::kAnyColumn || static_cast<int>(c) == column)
                            expected =
                                expected ||
                                re.match(QString::fromStdString(table.cell(r, c))).hasMatch();
                    ASSERT_EQ(shown[r] != 0, expected) << pattern << " ignoreCase " << ignoreCase
                                                       << " column " << column << " row " << r;
                }
            }
        }
    }
}

// The limits of a run: a cell too costly for the expression, the time budget, a halt. Each ends
// the run with every record passing and says why; the cell named is the first in record order,
// whatever the number of threads, and a record that another cell lets through is no failure.
TEST(RowFilterLimits, ARunCutShortPassesEveryRecordAndSaysWhy) {
    Table table;
    table.setColCount(4);
    table.setRowCount(1);
    table.setCell(0, 2, "note");
    // Each name and note ends in a mark, so the expression below matches none of them, but only
    // backtracks without end on the 30 letters.
    const std::string costly = std::string(30, 'a') + "!";
    for (int r = 1; r <= 3001; ++r) {
        const bool slow = r == 1500 || r == 2600 || r == 2900;
        table.appendRow(
            {"", "r" + std::to_string(r) + ".", slow ? costly : "x y!", r == 2900 ? "ok" : ""});
    }
    using T = FilterCondition::Test;
    const auto passing = [](const std::vector<char>& flags) {
        return std::count(flags.begin(), flags.end(), 1);
    };
    const QString catastrophic = QStringLiteral("(\\w+)+$|^ok");
    for (const char* threads : {"1", "2", "3"}) {
        ::setenv("AETHRIAN_THREADS", threads, 1);
        RowFilter filter(table);
        filter.setLimits({10'000, FilterLimits::kTimeBudget});
        const std::vector<char> flags = filter.match(
            {{1, T::Contains, QStringLiteral("r"), {}}, {2, T::Regex, catastrophic, {}}}, true);
        EXPECT_EQ(filter.failure().toStdString(),
                  "the expression is too costly on record r1500.'s note")
            << threads;
        EXPECT_EQ(filter.failedCondition(), 1);
        EXPECT_EQ(passing(flags), 3001) << threads;
        // Across every column the record whose other cell matches passes; the others fail.
        table.setCell(1500, 3, "ok");
        table.setCell(2600, 3, "ok");
        const std::vector<char> any =
            filter.match({{FilterCondition::kAnyColumn, T::Regex, catastrophic, {}}}, true);
        EXPECT_TRUE(filter.failure().isEmpty()) << filter.failure().toStdString();
        EXPECT_EQ(passing(any), 3) << threads;
        table.setCell(1500, 3, "");
        table.setCell(2600, 3, "");
    }
    ::setenv("AETHRIAN_THREADS", "1", 1);
    RowFilter filter(table);
    const std::vector<FilterCondition> names{{1, T::Regex, QStringLiteral("^r1"), {}}};
    EXPECT_EQ(passing(filter.match(names, true, [] { return true; })), 3001);
    EXPECT_EQ(filter.failure().toStdString(), "the filter was halted");
    filter.setLimits({FilterLimits::kMatchLimit, std::chrono::milliseconds(-1)});
    EXPECT_EQ(passing(filter.match(names, true)), 3001);
    EXPECT_TRUE(filter.failure().startsWith(QStringLiteral("the filter took longer than")));
    filter.setLimits({});
    EXPECT_EQ(passing(filter.match(names, true)), 1 + 10 + 100 + 1000);
    EXPECT_TRUE(filter.failure().isEmpty());
    ::unsetenv("AETHRIAN_THREADS");
}

// Until the run an edit asked for has chosen the rows, a whole-column command refuses: the rows
// the last run chose belong to the table before the edit.
TEST_F(FilterTest, AColumnCommandWaitsForTheRowsAnEditAskedFor) {
    seams().prompt = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("3"));
    };
    openBar();
    condition(0, 4, ">", QStringLiteral("10"));
    EXPECT_EQ(count(), "4 of 6 records");
    select(1, 6);
    view->model()->setData(view->model()->index(0, 4), QStringLiteral("70")); // orc_grunt passes
    const std::string before = dumpTable(npc());
    actionNamed(QStringLiteral("Fillwith1"))->trigger(); // before the run the edit asked for
    EXPECT_EQ(messages, QStringList{QStringLiteral("The filter is still choosing the records, so "
                                                   "the command was not run; try again once it "
                                                   "is done.")});
    EXPECT_EQ(dumpTable(npc()), before);
    waitForJobs();
    EXPECT_EQ(count(), "5 of 6 records");
    triggerAndWait(actionNamed(QStringLiteral("Fillwith1")));
    EXPECT_EQ(log().last(), "applied to 5 of 6 records shown by the filter");
}

// Conditions changed while a run reads the table: the rows shown are those of the new ones.
TEST_F(FilterTest, ConditionsChangedDuringARunAreTheOnesShown) {
    openBar();
    auto* tests = part<QComboBox>("Test", 0);
    auto* columns = part<QComboBox>("Column", 0);
    auto* text = part<QLineEdit>("Text", 0);
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] {
            columns->setCurrentIndex(columns->findData(4));
            tests->setCurrentIndex(tests->findText(QStringLiteral(">")));
            text->setText(QStringLiteral("10"));
            emit text->returnPressed();
        },
        [&] {
            text->setText(QStringLiteral("20"));
            emit text->returnPressed();
        }));
    EXPECT_EQ(shown(), "karik");
    EXPECT_EQ(count(), "1 of 6 records");
}

// A filter asked for while its table is being loaded waits for the load; when X halts the load,
// the table shown is filtered by the new conditions all the same.
TEST_F(FilterTest, AFilterAskedForDuringAHaltedLoadRunsOnceTheLoadEnds) {
    std::string big;
    for (int i = 1; i <= 1000; ++i)
        big += "npc_begin\twarrior\t" + std::to_string(i) + "\t[npc_" + std::to_string(i) +
               "]\tlevel=1\tnpc_end\n";
    writeFileAtomic(path("npcdata_big.txt"), big);
    openBar();
    condition(0, 4, ">", QStringLiteral("10"));
    EXPECT_EQ(count(), "4 of 6 records");
    window->npcEditor()->pathBox()->setText(QString::fromStdString(path("npcdata_big.txt")));
    ASSERT_TRUE(lookWhileTheWorkerWaits(
        [&] { window->npcEditor()->loadButton()->click(); },
        [&] {
            auto* text = part<QLineEdit>("Text", 0);
            text->setText(QStringLiteral("20"));
            emit text->returnPressed();
            // The run is asked for now, while the table is being replaced, and refused.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            find<QPushButton>(QStringLiteral("JvMultilineButton4"))->click(); // X: halt the load
        }));
    EXPECT_TRUE(log().last().startsWith("Load halted after")) << log().join('\n').toStdString();
    EXPECT_EQ(shown(), "karik");
    EXPECT_EQ(count(), "1 of 6 records");
}

// A column's values over the records the bar shows, from its header's right-click or the bar's
// Values button; a value chosen with the keyboard is added to the conditions, opening the bar
// when it was closed (its kept conditions then stay out of force, as they were when counted).
TEST_F(FilterTest, ValuesAreCountedOverTheShownRecordsAndAChosenOneFilters) {
    const auto facets = [&](QHeaderView* header, int column) {
        emit header->customContextMenuRequested(
            QPoint(header->sectionViewportPosition(column) + 2, 2));
        auto* popup = find<QWidget>(QStringLiteral("JvStringGrid1Facets"));
        EXPECT_TRUE(popup->isVisible());
        QStringList lines{find<QLabel>(QStringLiteral("JvStringGrid1FacetTitle"))->text()};
        auto* list = find<QListWidget>(QStringLiteral("JvStringGrid1FacetValues"));
        for (int i = 0; list->isVisible() && i < list->count(); ++i)
            lines << list->item(i)->text();
        if (auto* range = find<QLabel>(QStringLiteral("JvStringGrid1FacetRange"));
            range->isVisible())
            lines << range->text();
        return lines.join('|').toStdString();
    };
    const auto choose = [&](int row) {
        auto* list = find<QListWidget>(QStringLiteral("JvStringGrid1FacetValues"));
        list->setCurrentRow(row);
        QTest::keyClick(list, Qt::Key_Return);
        waitForJobs();
    };
    // Closed: every record is counted; a kept condition does not come back with the value.
    openBar();
    condition(0, 4, "<", QStringLiteral("6"));
    clickAndWait(part<QToolButton>("Close"));
    EXPECT_EQ(facets(view->horizontalHeader(), 2),
              "Type: 2 values over 6 records|5   warrior|1   boss");
    choose(0);
    EXPECT_FALSE(bar()->isHidden());
    EXPECT_EQ(count(), "5 of 6 records");
    EXPECT_EQ(part<QLineEdit>("Conditions")->text(), "type is/i warrior");

    // Open: the value joins the conditions in force and is counted under them.
    condition(0, 4, ">", QStringLiteral("10"));
    EXPECT_EQ(facets(frozen->horizontalHeader(), 1),
              "Name: 3 values over 4 records|2   blue_wolf|1   karik|1   porta");
    choose(1);
    EXPECT_EQ(shown(), "karik");
    EXPECT_EQ(part<QLineEdit>("Conditions")->text(), "level > 10 and name is/i karik");
    // Numbers show their range instead, as the file writes them.
    clickAndWait(part<QToolButton>("Remove", 1));
    EXPECT_EQ(facets(view->horizontalHeader(), 4),
              "level: 3 values over 4 records|minimum 12, maximum 24");
    EXPECT_TRUE(find<QWidget>(QStringLiteral("JvStringGrid1FacetHistogram"))->isVisible());
    // A run still to come has not chosen the records: the popup says so instead of counting.
    part<QLineEdit>("Text", 0)->setText(QStringLiteral("20"));
    emit part<QLineEdit>("Text", 0)->returnPressed();
    EXPECT_TRUE(QString::fromStdString(facets(view->horizontalHeader(), 1))
                    .contains(QStringLiteral("still choosing")));
    waitForJobs();

    // The empty cell is a value too; chosen, it adds the one pattern that matches it.
    TableEdit edit;
    edit.cells = {{2, 2, npc().cell(2, 2), ""}}; // porta's type
    window->workspace().npc.apply(edit);
    clickAndWait(part<QToolButton>("Close"));
    EXPECT_EQ(facets(view->horizontalHeader(), 2),
              "Type: 3 values over 6 records|4   warrior|1   (empty)|1   boss");
    choose(1);
    EXPECT_EQ(shown(), "porta");
}
