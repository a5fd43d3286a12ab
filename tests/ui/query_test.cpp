#include "uifixture.h"

#include "records/table/tableedit.h"
#include "ui/memory.h"
#include "ui/models/queryresultmodel.h"
#include "ui/pages/panepage.h"
#include "ui/pages/querypage.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/sqledit.h"
#include "ui/windowparts.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTextDocument>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// The example npcdata (orc_grunt 5, porta 12, karik 24, blue_wolf 18, cave_bat 7, blue_wolf 18),
// itemdata and npcpos loaded, the page opened with its key.
class QueryTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        loadNpcExample();
        window->itemEditor()->pathBox()->setText(
            QString::fromStdString(examplePath("itemdata.txt")));
        window->itemEditor()->LoadbtnClick();
        PanePage* npcpos = window->workspace().panes.npcpos;
        npcpos->pathBox()->setText(QString::fromStdString(examplePath("npcpos.txt")));
        npcpos->loadClick();
        waitForJobs();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier);
        sql = find<SqlEdit>(QStringLiteral("QuerySql"));
        results = find<QTableView>(QStringLiteral("QueryResults"));
        model = qobject_cast<QueryResultModel*>(results->model());
    }

    // Types `text` over the box's and runs it with Ctrl+Enter.
    void run(const QString& text) {
        sql->clear();
        QTest::keyClicks(sql, text);
        QTest::keyClick(sql, Qt::Key_Return, Qt::ControlModifier);
        waitForJobs();
    }
    QString status() { return find<QLabel>(QStringLiteral("QueryStatus"))->text(); }
    // The result as "a,b|c,d", header first.
    std::string rows() {
        QStringList out;
        QStringList header;
        for (int c = 0; c < model->columnCount(); ++c)
            header << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        out << header.join(',');
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList line;
            for (int c = 0; c < model->columnCount(); ++c)
                line << model->index(r, c).data().toString();
            out << line.join(',');
        }
        return out.join('|').toStdString();
    }

    SqlEdit* sql = nullptr;
    QTableView* results = nullptr;
    QueryResultModel* model = nullptr;
};

} // namespace

// The page from its key to a record: the SQL typed, run with Ctrl+Enter over the tables as they
// stand (an unsaved edit included), sorted by a header click, copied as TSV, and a row leading
// to its record with Enter; the query kept in the history.
TEST_F(QueryTest, TypedQueriesRunOnTheWindowsTablesAndARowLeadsToItsRecord) {
    ASSERT_EQ(QApplication::focusWidget(), sql);
    // An unsaved edit is asked about: porta's level 12 becomes 100; the file's lines then no
    // longer name the NPC records, while the unedited items keep theirs.
    RecordDocument& npc = window->workspace().npc;
    TableEdit edit;
    edit.cells = {{2, 4, npc.table().cell(2, 4), "100"}};
    npc.apply(edit);
    run(QStringLiteral("SELECT file, line FROM source WHERE record IN ('karik', 'sword_a')"));
    EXPECT_EQ(rows(), "file,line|npcdata,NULL|itemdata,11|npcpos,6");
    run(QStringLiteral("SELECT source, name, level FROM npc WHERE level_n > 15 ORDER BY name"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(rows(), "source,name,level|4,blue_wolf,18|6,blue_wolf,18|3,karik,24|2,porta,100");
    EXPECT_TRUE(status().startsWith(QStringLiteral("4 rows"))) << status().toStdString();

    // Numbers sort as numbers (100 before 24) though SQL holds them as the file's texts.
    results->horizontalHeader()->setSortIndicator(2, Qt::DescendingOrder);
    EXPECT_EQ(rows(), "source,name,level|2,porta,100|3,karik,24|4,blue_wolf,18|6,blue_wolf,18");
    results->selectionModel()->select(QItemSelection(model->index(0, 1), model->index(1, 2)),
                                      QItemSelectionModel::Select);
    results->setFocus();
    QTest::keyClick(results, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "name\tlevel\nporta\t100\nkarik\t24");

    // Enter on karik's row selects karik in the NPC editor.
    results->setCurrentIndex(model->index(1, 1));
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_TRUE(isCurrentPage(window->npcEditor()));
    EXPECT_EQ(window->npcEditor()->view()->currentIndex().row(), 2);
    // Without a source column, a record table's name and ID columns lead there too.
    window->showPage(find<QWidget>(QStringLiteral("QueryPage")));
    run(QStringLiteral("SELECT id AS code, name FROM npc WHERE name = 'cave_bat'"));
    results->setCurrentIndex(model->index(0, 1));
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_TRUE(isCurrentPage(window->npcEditor()));
    EXPECT_EQ(window->npcEditor()->view()->currentIndex().row(), 4);

    // Newest first, each once.
    EXPECT_EQ(queryHistory().mid(0, 2).join('|'),
              "SELECT id AS code, name FROM npc WHERE name = 'cave_bat'|"
              "SELECT source, name, level FROM npc WHERE level_n > 15 ORDER BY name");
    EXPECT_EQ(find<QComboBox>(QStringLiteral("QueryHistory"))->count(), 3);
}

// What goes wrong is said on the page: an error names its position and the cursor goes there;
// a write is refused; a query that would run for ever stops at HALT!.
TEST_F(QueryTest, ErrorsNameThePositionWritesAreRefusedAndHaltStops) {
    run(QStringLiteral("SELECT name FORM npc"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("SQL at character 18")))
        << status().toStdString();
    EXPECT_EQ(sql->textCursor().position(), 17);
    run(QStringLiteral("DELETE FROM npc"));
    EXPECT_TRUE(status().contains(QStringLiteral("only read"))) << status().toStdString();
    EXPECT_EQ(window->workspace().npc.table().recordCount(), 6u);

    sql->setPlainText(QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                     "FROM c) SELECT count(*) FROM c"));
    ASSERT_TRUE(
        lookWhileTheWorkerWaits([&] { find<QPushButton>(QStringLiteral("QueryRun"))->click(); },
                                [&] { find<QPushButton>(QStringLiteral("QueryHalt"))->click(); }));
    EXPECT_TRUE(status().contains(QStringLiteral("alted"))) << status().toStdString();
    EXPECT_EQ(find<QPushButton>(QStringLiteral("QueryRun"))->text(), "Run");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Every example of the menu runs on the example files; a name typed is completed from the
// tables' columns.
TEST_F(QueryTest, ExamplesRunAndNamesAreCompleted) {
    for (const auto& [caption, text] : QueryPage::examples()) {
        sql->setPlainText(text);
        QTest::keyClick(sql, Qt::Key_Return, Qt::ControlModifier);
        waitForJobs();
        EXPECT_TRUE(status().contains(QStringLiteral(" row")))
            << caption.toStdString() << ": " << status().toStdString();
    }
    // A value that looks like markup shows as written in its tooltip too.
    run(QStringLiteral("SELECT '<b>a</b>  <img src=x>' AS t"));
    QTextDocument tip;
    tip.setHtml(model->index(0, 0).data(Qt::ToolTipRole).toString());
    EXPECT_EQ(tip.toPlainText(), "<b>a</b>  <img src=x>");

    sql->clear();
    QTest::keyClicks(sql, QStringLiteral("SELECT acquire_e"));
    ASSERT_TRUE(sql->completer()->popup()->isVisible());
    QTest::keyClick(sql->completer()->popup(), Qt::Key_Return);
    EXPECT_EQ(sql->toPlainText(), "SELECT acquire_exp_rate");
}
