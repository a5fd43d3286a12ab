// The window's event loop during a load, a save, a comparison, its rates chart, Check everything,
// the filter, a column's values, the Query page, the pet page's load and a check menu item on
// 20,000-record files: the longest time it handles no event (a timer ticks every millisecond and
// the longest wait between ticks is kept), and the job's whole time, from the click to its result
// shown. Once as the page runs it (on a worker), once with the core's function called on the
// window's own thread. Built only with the editor. Then the Drops panel: from a record
// selected in the NPC table to its lists drawn, record after record.
#ifdef AETHRIAN_BENCH_UI

#include "datagen.h"
#include "suites.h"

#include "ui/mainwindow.h"
#include "ui/models/rowfilter.h"
#include "ui/pages/droppanel.h"
#include "ui/pages/petpage.h"
#include "ui/pages/querypage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/pathbox.h"
#include "ui/widgets/sqledit.h"
#include "ui/worker.h"

#include "checks/presence.h"
#include "lint/lint.h"
#include "query/serverdb.h"
#include "rates/compare.h"
#include "rates/ratesbylevel.h"
#include "records/conditions/facets.h"
#include "records/table/npccolumns.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace aethrian::bench {

namespace {

struct Gap {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};

void settle() {
    while (!ui::jobs().idle())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// `then` runs once the job has shown its result, within the time.
Gap watch(const std::function<void()>& work, const std::function<void()>& then = {}) {
    // Each job starts on an idle machine: a replaced table freed on a thread of its own after the
    // job before is not timed with this one.
    QThread::msleep(400);
    QApplication::processEvents();
    QElapsedTimer clock, sinceTick;
    qint64 longest = 0;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { longest = std::max(longest, sinceTick.restart()); });
    tick.start();
    QApplication::processEvents();
    clock.start();
    sinceTick.start();
    work();
    // A page's job has ended once its result is shown; the window's events run meanwhile.
    settle();
    if (then)
        then();
    longest = std::max(longest, sinceTick.elapsed());
    return {longest, clock.elapsed()};
}

// The Drops panel beside the loaded NPC table: each of 500 records spread over the table selected
// in turn, timed from the selection to the panel showing its lists, painted. A record's lists must
// show within a frame (16 ms).
void dropPanelTimes(ui::MainWindow& window) {
    auto* panel = window.findChild<ui::DropPanel*>(QStringLiteral("DropDock"));
    if (!panel->isVisible())
        window.findChild<QAction*>(QStringLiteral("ViewDrops"))->trigger();
    settle();
    QApplication::processEvents(); // the dock laid out and painted once, before any record
    QTableView* view = window.npcEditor()->view();
    const int records = view->model()->rowCount();
    std::vector<double> ms, cpu;
    for (int i = 0; i < 500 && records > 1; ++i) {
        const int row = static_cast<int>((static_cast<long long>(i) * 7919) % records);
        if (view->currentIndex().row() == row)
            continue;
        // The window's thread's own time beside the clock's: on a machine other work shares, the
        // clock also counts the time the thread waited for a core.
        timespec start{}, end{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        QElapsedTimer clock;
        clock.start();
        view->setCurrentIndex(view->model()->index(row, 1));
        // The panel shows the record on the event loop's next turn.
        for (int turn = 0; turn < 1000 && panel->record() != static_cast<size_t>(row) + 1; ++turn)
            QApplication::processEvents();
        panel->repaint();
        ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
        cpu.push_back(static_cast<double>(end.tv_sec - start.tv_sec) * 1e3 +
                      static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e6);
    }
    if (ms.empty())
        return;
    // The first record also gathers the loaded itemdata's names, which the later ones reuse.
    const auto line = [&](const char* what, std::vector<double>& v) {
        const double first = v.front();
        std::sort(v.begin(), v.end());
        std::printf("drops panel, %zu records of 20,000 selected in turn, %s: first %.2f ms, "
                    "median %.2f ms, 95th percentile %.2f ms, longest %.2f ms (target 16 ms)\n",
                    v.size(), what, first, v[v.size() / 2], v[v.size() * 95 / 100], v.back());
    };
    line("by the clock", ms);
    line("the window's thread busy", cpu);
}

} // namespace

void runWindowSuite(const std::string& dir, const std::string& only) {
    const std::string path =
        writeGenerated(dir, "npcdata_window.txt", generateNpcData(20000, 10000, 42));
    // Offscreen unless told otherwise: under xvfb-run, QT_QPA_PLATFORM=xcb times a real X server.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "aethrian-bench";
    static char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // Nothing the window remembers reaches the user's settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(dir));
    ui::MainWindow window;
    window.show();
    window.showPage(window.npcEditor());
    const auto report = [](const char* job, const Gap& page, const Gap& direct) {
        std::printf("%s: page (worker) longest gap %lld ms, total %lld ms; on the window's thread "
                    "longest gap %lld ms, total %lld ms\n",
                    job, static_cast<long long>(page.longestMs),
                    static_cast<long long>(page.totalMs), static_cast<long long>(direct.longestMs),
                    static_cast<long long>(direct.totalMs));
    };
    const auto click = [&](const char* button) {
        window.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    };
    const auto box = [&](const char* boxName, const std::string& file) {
        window.findChild<ui::PathBox*>(QString::fromLatin1(boxName))
            ->setText(QString::fromStdString(file));
    };
    const std::string second =
        writeGenerated(dir, "npcdata_window2.txt", generateNpcData(20000, 10000, 43));
    box("Edit33", path);
    box("Edit34", second);
    const std::string items =
        writeGenerated(dir, "itemdata_window.txt", generateItemData(20000, 44));
    box("Edit35", items);
    click("Load2BTN");
    settle();
    if (only == "drops") {
        window.workspace().npc.open(path);
        settle();
        dropPanelTimes(window);
        return;
    }
    for (int run = 0; run < 3; ++run) {
        const Gap load = watch([&] {
            window.npcEditor()->pathBox()->setText(QString::fromStdString(path));
            window.npcEditor()->LoadbtnClick();
        });
        report("load 20,000 records", load, watch([&] { window.workspace().npc.open(path); }));
        // Saved on the window's thread first: the generated file's comment lines are then gone,
        // so the page's save asks nothing.
        const Gap direct = watch([&] { window.workspace().npc.save(','); });
        report("save 20,000 records", watch([&] { window.npcEditor()->save(); }), direct);
        const Gap compare = watch([&] { click("compBTN"); });
        report("compare 20,000 with 20,000 records", compare,
               watch([&] { compareFiles(kNpcCompare, path, second, CompareOptions{}); }));
        // The rates chart of an x-rate comparison of the two files.
        window.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->setChecked(true);
        click("compBTN");
        settle();
        // The chart's first paint is timed with it: drawing 60,000 marks is part of the job.
        const Gap rates =
            watch([&] { click("JvStringGrid2RatesByLevel"); },
                  [&] { window.findChild<QWidget*>(QStringLiteral("RatesByLevel"))->repaint(); });
        report("rates by level of 20,000 pairs", rates, watch([&] {
                   const auto r = ratesByLevel(window.workspace().npcCompare.table(), ',');
                   ratePoints(r);
               }));
        window.findChild<QCheckBox*>(QStringLiteral("CheckBox3"))->setChecked(false);
        const Gap check = watch([&] { click("CheckEverythingRun"); });
        report("check everything over 20,000 records", check, watch([&] {
                   lintServer(ServerFiles{{"npcdata", path}}, {}, ',');
               }));

        // A regular expression over every column of the NPC table, from Enter to the rows shown.
        ui::FilterBar* bar = window.npcEditor()->filterBar();
        bar->setOpen(false);
        const auto filter = watch([&] {
            bar->setOpen(true);
            auto* test = window.findChild<QComboBox*>(QStringLiteral("JvStringGrid1FilterTest0"));
            test->setCurrentIndex(test->findText(QStringLiteral("regular expression")));
            window.findChild<QLineEdit*>(QStringLiteral("JvStringGrid1FilterText0"))
                ->setText(QStringLiteral("sword_?[0-9]+"));
            bar->applyNow();
        });
        report("filter 20,000 records, every column", filter, watch([&] {
                   ui::RowFilter rows(window.workspace().npc.table());
                   rows.match({{ui::FilterCondition::kAnyColumn,
                                Condition::Test::Regex,
                                QStringLiteral("sword_?[0-9]+"),
                                {}}},
                              true);
               }));
        bar->setOpen(false);
        window.findChild<QLineEdit*>(QStringLiteral("JvStringGrid1FilterText0"))->clear();

        // A column's values over every record, from the header's right-click to the popup shown:
        // names (nearly all distinct) and levels (numbers: their range and spread).
        for (const auto& [job, column] : {std::pair{"facets of 20,000 names", kNameColumn},
                                          std::pair{"facets of 20,000 levels", kLevelColumn}}) {
            const Gap facets = watch([&, c = column] { bar->showFacets(static_cast<int>(c)); });
            report(job, facets, watch([&, c = column] {
                       facetOf(window.workspace().npc.table(), RowSubset(), c);
                   }));
            window.findChild<QWidget*>(QStringLiteral("JvStringGrid1Facets"))->hide();
        }

        // The Query page's join of the NPCs with their drops, from Run to the rows shown: the
        // tables built from the window's documents on a worker, then the statement.
        auto* query = window.findChild<ui::QueryPage*>(QStringLiteral("QueryPage"));
        const QString join = QStringLiteral(
            "SELECT npc.name, count(*) AS entries FROM npc JOIN drops USING (source) "
            "GROUP BY npc.source ORDER BY entries DESC");
        query->sqlBox()->setPlainText(join);
        const Gap asked = watch([&] { query->run(); });
        report("query page, npc joined with drops over 20,000 NPCs", asked, watch([&] {
                   ServerTables server;
                   server.npc = RecordTableSource{&window.workspace().npc.table(), path, {}};
                   const ServerDatabase db = openServerDatabase(server, ',');
                   Progress none;
                   runQuery(db, join.toStdString(), {}, none);
               }));

        const Gap pet = watch([&] {
            window.petPage()->pathBox()->setText(QString::fromStdString(items));
            window.petPage()->loadClick();
        });
        report("pet page load 20,000 records", pet,
               watch([&] { window.workspace().pet.open(items); }));

        // A check menu item over the two tables: the items every NPC drops, looked up.
        const Gap itemsExist = watch([&] {
            window.findChild<QAction*>(QStringLiteral("CheckifallitemsexistsinITEMData1"))
                ->trigger();
        });
        report("check items exist, 20,000 NPCs against 20,000 items", itemsExist, watch([&] {
                   VectorLog log;
                   checkItemsExist(window.workspace().npc.table(), window.workspace().item.table(),
                                   log);
               }));
    }
    dropPanelTimes(window);
}

} // namespace aethrian::bench

#endif
