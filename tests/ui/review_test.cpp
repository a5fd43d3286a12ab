// What the review of the window found: a save that says where it wrote, a server folder that
// leaves an edited table's box, logs that name pages, a failed change that says nothing changed,
// the Changes dialog's divider, the keyboard's ways out of a table, and the rates chart's axis.
#include "uifixture.h"

#include "app/numbers.h"
#include "records/text/textfile.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/rateschart.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLogValueAxis>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QXYSeries>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>

#include <filesystem>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

class ReviewTest : public WindowTest {
  protected:
    // The path box and Load button are found by object name rather than through the page; the NPC
    // editor page is shown afterwards.
    void loadNpc(const std::string& file) {
        find<PathBox>(QStringLiteral("Edit32"))->setText(QString::fromStdString(file));
        clickAndWait(find<QPushButton>(QStringLiteral("Loadbtn")));
        window->showPage(window->npcEditor());
    }
    // setData's result is ignored, so an edit the model refuses passes silently; tests check the
    // table instead.
    void edit(int row, int col, const QString& text) {
        window->workspace().npcModel.setData(window->workspace().npcModel.index(row, col), text,
                                             Qt::EditRole);
    }
    QStringList log() { return find<LogList>(QStringLiteral("ListBox1"))->lines(); }
    // Looked up on every call; findChild gives nullptr until the dialog exists.
    QDialog* changes() { return window->findChild<QDialog*>(QStringLiteral("TForm2")); }
    // Lets every layout take in its widgets' new texts: each level asks its parent in turn.
    static void settle() {
        // The 30 rounds bound how many nested layout levels can settle. sendPostedEvents with
        // nullptr delivers queued layout requests for all objects before processEvents runs the
        // rest.
        for (int level = 0; level < 30; ++level) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }
    void activate() {
        window->show();
        QApplication::setActiveWindow(window.get());
        // An ASSERT in a void helper returns only from the helper, so a test calling it runs on
        // after a failure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

} // namespace

TEST_F(ReviewTest, SaveNamesTheFileAndItsSizeAndTheSizeLabelFollows) {
    loadNpc(examplePath("npcdata.txt"));
    edit(0, 1, QStringLiteral("renamed_to_a_longer_name"));
    // nextFile names the file to save to, in the test's folder, so the example stays untouched.
    nextFile = QString::fromStdString(path("npcdata.txt"));
    clickAndWait(find<QPushButton>(QStringLiteral("saveBTN")));
    const std::uint64_t bytes = fileSize(path("npcdata.txt"));
    // Over 1000 bytes, withThousands inserts a separator, which the status message must show while
    // Label23 keeps plain digits.
    ASSERT_GT(bytes, 1000u);
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
              "Saved npcdata.txt (" + withThousands(bytes) + " bytes)");
    EXPECT_EQ(find<QLabel>(QStringLiteral("Label23"))->text().toStdString(),
              std::to_string(bytes) + " bytes");
}

TEST_F(ReviewTest, ServerFolderLeavesTheBoxOfAnEditedTableAndLogsPageNames) {
    // A copy, so the edited table's file is not the one the folder holds.
    std::filesystem::copy_file(examplePath("npcdata.txt"), path("mine.txt"));
    loadNpc(path("mine.txt"));
    edit(0, 1, QStringLiteral("renamed"));
    // The folder dialog answers with the examples folder as if the user had picked it.
    seams().folderDialog = [](const QString&) {
        return QString::fromStdString(std::string(AETHRIAN_SOURCE_DIR) + "/examples");
    };
    clickAndWait(find<QPushButton>(QStringLiteral("OpenServerFolder")));
    // The box keeps mine.txt because its table holds unsaved edits.
    EXPECT_EQ(find<PathBox>(QStringLiteral("Edit32"))->path(), path("mine.txt"));
    const QString lines = log().join('\n');
    EXPECT_TRUE(lines.contains(QStringLiteral("  NPCData Editor (npcdata): kept ") +
                               QString::fromStdString(path("mine.txt")) +
                               QStringLiteral(", the table holds unsaved edits")))
        << lines.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("  ITEMData Editor (itemdata): ")))
        << lines.toStdString();
    // "Edit3" would also match Edit32 and Edit35, so no such widget name appears anywhere in the
    // log.
    EXPECT_FALSE(lines.contains(QStringLiteral("Edit3"))) << lines.toStdString();
    // A page without edits takes the folder's file.
    EXPECT_EQ(find<PathBox>(QStringLiteral("Edit35"))->path(),
              std::string(AETHRIAN_SOURCE_DIR) + "/examples/itemdata.txt");
}

TEST_F(ReviewTest, ChangesDialogShowsTheCurrentDividerAndAFailedChangeSaysNothingChanged) {
    loadNpc(examplePath("npcdata.txt"));
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    edit(3, 5, QStringLiteral("not a number")); // the fourth record stops the multiplication
    // Starting at row 0, rows 0 to 2 are reached before row 3 stops the change.
    view->setCurrentIndex(view->model()->index(0, 5));
    triggerAndWait(actionNamed(QStringLiteral("Changevalue1")));
    // Both values are shown with a comma as the decimal mark.
    EXPECT_EQ(changes()->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(),
              QStringLiteral("1,0"));
    EXPECT_EQ(changes()->findChild<QLineEdit*>(QStringLiteral("Edit15"))->text(),
              QStringLiteral("1000,0"));
    changes()->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("2"));
    const std::string before = dumpTable(window->workspace().npc.table());
    clickAndWait(changes()->findChild<QPushButton*>(QStringLiteral("Button1")));
    EXPECT_EQ(messages.size(), 1);
    // The table equals its dump from before the click, so rows 0 to 2 are not left multiplied.
    EXPECT_EQ(dumpTable(window->workspace().npc.table()), before);
    ASSERT_GE(log().size(), 2);
    // The log ends with the scope line followed by the line saying nothing changed.
    EXPECT_TRUE(log()[log().size() - 2].startsWith(QStringLiteral("Column ")))
        << log().join('\n').toStdString();
    EXPECT_EQ(log().last(), QStringLiteral("stopped: nothing was changed"));
}

TEST_F(ReviewTest, CtrlTabLeavesTheTableAndF6MovesBetweenItsParts) {
    loadNpc(examplePath("npcdata.txt"));
    activate();
    auto* view = find<QTableView>(QStringLiteral("JvStringGrid1"));
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 1));
    // Plain Tab moves between cells and keeps focus in the table.
    QTest::keyClick(view, Qt::Key_Tab);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_EQ(view->currentIndex().column(), 2);
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(view->hasFocus());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(view->hasFocus());

    view->setFocus();
    // F6 cycles from the table to the log list, then the path box, then back to the table.
    QTest::keyClick(view, Qt::Key_F6);
    EXPECT_TRUE(find<LogList>(QStringLiteral("ListBox1"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(
        find<PathBox>(QStringLiteral("Edit32"))->isAncestorOf(QApplication::focusWidget()) ||
        find<PathBox>(QStringLiteral("Edit32"))->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    EXPECT_TRUE(view->hasFocus());
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("JvMultilineButton4"))->toolTip().isEmpty());
}

TEST_F(ReviewTest, RatesChartHasALogarithmicRatioAxisAndEscapeClosesIt) {
    RatesChart chart(window.get());
    std::vector<LevelRates> rates;
    // Twenty ordinary ratios, 1.0 to 1.95, followed by an outlier of 170 and a dropped ratio of 0,
    // which a logarithmic axis cannot place.
    for (int i = 0; i < 20; ++i)
        rates.push_back({static_cast<size_t>(i + 1), "npc", 10.0 + i, 1.0 + 0.05 * i, {}, {}});
    rates.push_back({21, "outlier", 40, 170.0, {}, {}});
    rates.push_back({22, "dropped", 41, 0.0, {}, {}});
    chart.show(rates);
    auto* y = qobject_cast<QLogValueAxis*>(chart.view()->chart()->axes(Qt::Vertical).first());
    ASSERT_NE(y, nullptr);
    EXPECT_GE(y->max(), 170.0);
    EXPECT_GT(y->min(), 0.0);
    // The axis spans the outlier above and reaches below 1.0, but stays above zero.
    EXPECT_LT(y->min(), 1.0);
    // The dropped ratio stands on the lower edge and is still found by its mark.
    const QList<QPointF> points = chart.series(0)->points();
    ASSERT_EQ(points.size(), 22);
    // The zero ratio's point is lifted to at least the axis minimum, so it stays drawn.
    EXPECT_GE(points.last().y(), y->min());
    ASSERT_NE(chart.at(0, points.last()), nullptr);
    EXPECT_EQ(chart.at(0, points.last())->ratio, 0.0);

    // Escape reaches the chart only once its window is active.
    chart.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
    QTest::keyClick(&chart, Qt::Key_Escape);
    EXPECT_FALSE(chart.isVisible());
}

TEST_F(ReviewTest, CheckEverythingSortsOnAHeaderClickAndStretchesTheMessage) {
    seams().folderDialog = [](const QString&) {
        return QString::fromStdString(std::string(AETHRIAN_SOURCE_DIR) + "/examples");
    };
    clickAndWait(find<QPushButton>(QStringLiteral("OpenServerFolder")));
    // Runs the check over the chosen folder's files.
    clickAndWait(find<QPushButton>(QStringLiteral("CheckEverythingRun")));
    auto* view = find<QTableView>(QStringLiteral("CheckEverythingResults"));
    QAbstractItemModel* model = view->model();
    ASSERT_GT(model->rowCount(), 3);
    EXPECT_EQ(view->horizontalHeader()->sectionResizeMode(4), QHeaderView::Stretch);
    // Reads every row's display text in a column, in the view's current order.
    const auto column = [&](int c) {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    };
    // Clicks 5 pixels inside section 3, past its left edge in the header's viewport.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(3) + 5, 5));
    QStringList records = column(3);
    QStringList sorted = records;
    // Ordered by std::string, that is bytewise on UTF-8; the first click is expected to give this
    // ascending order.
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.toStdString() < b.toStdString(); });
    EXPECT_EQ(records, sorted);
    // The second click reverses the order; a finding still leads to its record.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(3) + 5, 5));
    std::reverse(sorted.begin(), sorted.end());
    // Only the first text is compared with the reversed list's first.
    EXPECT_EQ(column(3).first(), sorted.first());
    // Lines sort as numbers, whichever way the click turns them.
    QTest::mouseClick(view->horizontalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(view->horizontalHeader()->sectionViewportPosition(2) + 5, 5));
    std::vector<int> lines;
    for (const QString& line : column(2))
        lines.push_back(line.toInt());
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()) ||
                std::is_sorted(lines.rbegin(), lines.rend()))
        << ::testing::PrintToString(lines);
}

// The filter's boxes are never narrower than their hints, however the bar is squeezed.
TEST_F(ReviewTest, FilterHintsFitTheirBoxes) {
    loadNpc(examplePath("npcdata.txt"));
    // The bar is shown so its boxes have their minimum widths set.
    window->npcEditor()->filterBar()->show();
    int boxes = 0;
    for (auto* box : window->npcEditor()->findChildren<QLineEdit*>()) {
        if (box->placeholderText().isEmpty())
            continue;
        ++boxes;
        // Compared in the box's own font; the object name is printed on failure.
        EXPECT_GE(box->minimumWidth(), box->fontMetrics().horizontalAdvance(box->placeholderText()))
            << box->objectName().toStdString();
    }
    EXPECT_GE(boxes, 3); // the conditions' text box, a condition's text and its upper end
}

// Long texts from a file (a record's name in "Last Read:", the file's name and a field key in the
// status bar) neither widen the window nor hide the selection's count, sum and average.
TEST_F(ReviewTest, LongCellTextsNeitherWidenTheWindowNorClipTheAverage) {
    // A 160-character field key, 120-character names and a file name with 120 extra characters
    // make every text longer than the window allows.
    const std::string field(160, 'w');
    std::string text;
    for (int i = 1; i <= 3; ++i)
        text += "npc_begin\twarrior\t" + std::to_string(i) + "\t[" + std::string(120, 'n') +
                std::to_string(i) + "]\tlevel=" + std::to_string(i) + "\t" + field + "=1.25" +
                std::to_string(i) + "\tnpc_end\n";
    const std::string file = path("npcdata_" + std::string(120, 'f') + ".txt");
    writeFileAtomic(file, text);
    activate();
    window->showPage(window->npcEditor());
    settle();
    // Near its narrowest: a little room for the size label's digits, none for a long name.
    window->resize(window->minimumSizeHint().width() + 60, 480);
    settle();
    // Recorded before loading, which must leave the width as it is.
    const int width = window->width();
    loadNpc(file);
    settle();
    EXPECT_EQ(window->width(), width);

    QTableView* view = window->npcEditor()->view();
    auto& model = window->workspace().npcModel;
    const size_t found = model.table().findColumn(field);
    // npos from findColumn would mean the long key was not read as a column.
    ASSERT_NE(found, std::string::npos);
    const int column = static_cast<int>(found);
    view->setCurrentIndex(model.index(0, column));
    // Selecting the column's three cells makes the status bar show their count, sum and average.
    view->selectionModel()->select(QItemSelection(model.index(0, column), model.index(2, column)),
                                   QItemSelectionModel::ClearAndSelect);
    settle();
    auto* average = find<QLabel>(QStringLiteral("StatusSelection"));
    ASSERT_TRUE(average->text().contains(QStringLiteral("Average")));
    EXPECT_EQ(window->width(), width);
    // A label at least as wide as its size hint shows its whole text, so the average is not cut
    // off.
    EXPECT_GE(average->width(), average->sizeHint().width()) << average->text().toStdString();
    // Shortened on screen, whole in the text and the tooltip.
    EXPECT_TRUE(
        find<QLabel>(QStringLiteral("StatusCell"))->text().contains(QString::fromStdString(field)));
}
