#include "uifixture.h"

#include "ui/models/tablemodel.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/rateschart.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QXYSeries>

#include <algorithm>
#include <set>
#include <utility>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

// The cells F8 visits from the top, as (view row, column).
std::set<std::pair<int, int>> walkDifferences(ComparePage* page) {
    page->view()->setCurrentIndex({});
    auto* next = page->findChild<QAction*>(QStringLiteral("JvStringGrid2NextDifference"));
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 200; ++i) {
        const QModelIndex before = page->view()->currentIndex();
        triggerAndWait(next);
        const QModelIndex at = page->view()->currentIndex();
        if (at == before)
            break;
        seen.insert({at.row(), at.column()});
    }
    return seen;
}

} // namespace

TEST_F(WindowTest, XRateComparisonKeepsItsHighlightsAndF8) {
    find<PathBox>(QStringLiteral("Edit33"))
        ->setText(QString::fromStdString(examplePath("npcdata_2x.txt")));
    find<PathBox>(QStringLiteral("Edit34"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    auto* page = window->findChild<ComparePage*>(QStringLiteral("NPCDataComparePage"));
    ASSERT_NE(page, nullptr);
    auto* run = find<QPushButton>(QStringLiteral("compBTN"));
    clickAndWait(run);
    const std::set<std::pair<int, int>> plain = walkDifferences(page);
    ASSERT_FALSE(plain.empty());

    find<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(true);
    clickAndWait(run);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    const TableModel& model = window->workspace().npcCompareModel;
    const Table& grid = window->workspace().npcCompare.table();
    const size_t exp = grid.findColumn("acquire_exp_rate");
    ASSERT_NE(exp, Table::npos);
    // orc_grunt: a ratio of 2 is highlighted; the level, equal in both files, is not.
    ASSERT_EQ(grid.cell(5, 1), "orc_grunt");
    EXPECT_EQ(grid.cell(5, exp), "2x");
    const int orc = 4, expCol = static_cast<int>(exp);
    EXPECT_TRUE(model.data(model.index(orc, expCol), TableModel::DifferenceRole).toBool());
    EXPECT_FALSE(model
                     .data(model.index(orc, static_cast<int>(grid.findColumn("level"))),
                           TableModel::DifferenceRole)
                     .toBool());
    // The ratios stand where the values differed, so F8 stops at the same cells as without x-rate.
    const std::set<std::pair<int, int>> xRate = walkDifferences(page);
    EXPECT_EQ(xRate, plain);
    EXPECT_TRUE(xRate.count({orc, expCol}));
}

TEST_F(WindowTest, RatesByLevelChartsTheRatiosOfATwoXComparison) {
    auto* page = window->findChild<ComparePage*>(QStringLiteral("NPCDataComparePage"));
    ASSERT_NE(page, nullptr);
    QPushButton* rates = page->ratesButton();
    ASSERT_NE(rates, nullptr);
    EXPECT_FALSE(rates->isEnabled()); // no results yet
    find<PathBox>(QStringLiteral("Edit33"))
        ->setText(QString::fromStdString(examplePath("npcdata_2x.txt")));
    auto* run = find<QPushButton>(QStringLiteral("compBTN"));
    find<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(true);
    clickAndWait(run); // Watch: nothing to divide by
    EXPECT_FALSE(rates->isEnabled());
    find<PathBox>(QStringLiteral("Edit34"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    clickAndWait(run);
    ASSERT_TRUE(rates->isEnabled());
    clickAndWait(rates);
    RatesChart* chart = page->ratesChart();
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());

    // Every paired monster of the 2x file has doubled experience, skill points and adena. The
    // two blue_wolf records share level 18 and so one mark.
    const Table& grid = window->workspace().npcCompare.table();
    const size_t levelCol = grid.findColumn("level");
    for (int i = 0; i < 3; ++i) {
        const QList<QPointF> points = chart->series(i)->points();
        EXPECT_EQ(points.size(), 4) << i;
        size_t monsters = 0;
        for (const QPointF& p : points) {
            EXPECT_EQ(p.y(), 2.0) << chart->series(i)->name().toStdString();
            const RatePoint* place = chart->at(i, p);
            ASSERT_NE(place, nullptr);
            monsters += place->rates.size();
            for (size_t k : place->rates)
                EXPECT_EQ(grid.cell(chart->rate(k).row, levelCol),
                          QString::number(p.x()).toStdString());
        }
        EXPECT_EQ(monsters, 5u) << i; // the five records both files hold
    }
    EXPECT_EQ(chart->series(0)->name(), "Experience");

    // Hovering names the NPC beside its mark; leaving another series' mark keeps the label;
    // clicking selects the row of the results.
    const QList<QPointF> sp = chart->series(1)->points();
    const QPointF orc = *std::find_if(sp.begin(), sp.end(), [](QPointF p) { return p.x() == 5; });
    const RatePoint* place = chart->at(1, orc);
    ASSERT_NE(place, nullptr);
    const LevelRates& r = chart->rate(place->rates.front());
    emit chart->series(1)->hovered(orc, true);
    EXPECT_EQ(chart->hoverText(), QString::fromStdString(r.name) + " (level 5): skill points 2x");
    // The view's tooltip event, which comes when the mouse rests, leaves the label shown.
    QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), chart->view()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(chart->view()->viewport(), &rest);
    EXPECT_FALSE(chart->hoverText().isEmpty());
    emit chart->series(0)->hovered(orc, false);
    EXPECT_FALSE(chart->hoverText().isEmpty());
    emit chart->series(1)->hovered(QPointF(3, 3), false);
    EXPECT_TRUE(chart->hoverText().isEmpty());
    emit chart->series(1)->clicked(orc);
    EXPECT_EQ(page->view()->currentIndex().row(), static_cast<int>(r.row) - 1);
    EXPECT_EQ(page->view()->currentIndex().data().toString().toStdString(), r.name);

    // The marks answer the mouse themselves: resting on orc's place shows the mark on top (adena,
    // the smallest), leaving it hides the label, and a click selects orc's row.
    page->view()->setCurrentIndex({});
    QChart* plot = chart->view()->chart();
    const QPoint at = chart->view()->mapFromScene(plot->mapToScene(plot->mapToPosition(orc)));
    QTest::mouseMove(chart->view()->viewport(), at);
    EXPECT_EQ(chart->hoverText(), QString::fromStdString(r.name) + " (level 5): adena 2x");
    QTest::mouseMove(chart->view()->viewport(), at + QPoint(0, 40));
    EXPECT_TRUE(chart->hoverText().isEmpty());
    QTest::mouseClick(chart->view()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(page->view()->currentIndex().row(), static_cast<int>(r.row) - 1);

    // The shared mark names both wolves.
    for (const QPointF& p : chart->series(2)->points())
        if (p.x() == 18) {
            emit chart->series(2)->hovered(p, true);
            EXPECT_EQ(chart->hoverText(), "2 NPCs at level 18, adena 2x:\nblue_wolf, blue_wolf");
        }
}

// The chart's data is made on a worker: meanwhile the window answers, the results cannot be
// replaced (a second comparison waits), and the chart then shows the whole results.
TEST_F(WindowTest, RatesByLevelIsMadeOnAWorkerWhileTheResultsStay) {
    auto* page = window->findChild<ComparePage*>(QStringLiteral("NPCDataComparePage"));
    ASSERT_NE(page, nullptr);
    find<PathBox>(QStringLiteral("Edit33"))
        ->setText(QString::fromStdString(examplePath("npcdata_2x.txt")));
    find<PathBox>(QStringLiteral("Edit34"))
        ->setText(QString::fromStdString(examplePath("npcdata.txt")));
    find<QCheckBox>(QStringLiteral("CheckBox3"))->setChecked(true);
    auto* run = find<QPushButton>(QStringLiteral("compBTN"));
    clickAndWait(run);
    QPushButton* rates = page->ratesButton();
    ASSERT_TRUE(rates->isEnabled());
    RecordDocument& results = window->workspace().npcCompare;
    const std::string shown = dumpTable(results.table());

    bool held = false, rerunWaited = false, noChartYet = false;
    ASSERT_TRUE(lookWhileTheWorkerWaits([&] { rates->click(); },
                                        [&] {
                                            held = results.held();
                                            noChartYet =
                                                !page->ratesChart() ||
                                                page->ratesChart()->series(0)->points().isEmpty();
                                            find<PathBox>(QStringLiteral("Edit34"))->clear();
                                            run->click(); // refused while the chart reads
                                            rerunWaited = dumpTable(results.table()) == shown;
                                        }));
    EXPECT_TRUE(held);
    EXPECT_TRUE(noChartYet);
    EXPECT_TRUE(rerunWaited);
    EXPECT_FALSE(results.held());
    ASSERT_NE(page->ratesChart(), nullptr);
    EXPECT_TRUE(page->ratesChart()->isVisible());
    EXPECT_EQ(page->ratesChart()->series(0)->points().size(), 4);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Charting the rates by level is under way; try "
                                                   "again once it is done.")});
}
