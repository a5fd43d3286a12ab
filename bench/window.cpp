// The window's event loop during a load of a 20,000-record NPC file: the longest time it handles
// no event (a timer ticks every millisecond and the longest wait between ticks is kept), and the
// load's whole time. Once as the page loads (the file read on a worker), once with the document
// opened on the window's own thread as loads ran before. Built only with the editor.
#ifdef AETHRIAN_BENCH_UI

#include "datagen.h"
#include "suites.h"

#include "ui/mainwindow.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/pathbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace aethrian::bench {

namespace {

struct Gap {
    qint64 longestMs = 0;
    qint64 totalMs = 0;
};

Gap watch(const std::function<void()>& work) {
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
    longest = std::max(longest, sinceTick.elapsed());
    return {longest, clock.elapsed()};
}

} // namespace

void runWindowSuite(const std::string& dir) {
    const std::string path =
        writeGenerated(dir, "npcdata_window.txt", generateNpcData(20000, 10000, 42));
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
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
    for (int run = 0; run < 3; ++run) {
        const Gap page = watch([&] {
            window.npcEditor()->pathBox()->setText(QString::fromStdString(path));
            window.npcEditor()->LoadbtnClick();
        });
        const Gap direct = watch([&] { window.workspace().npc.open(path); });
        std::printf("load 20,000 records: page (worker) longest gap %lld ms, total %lld ms; "
                    "on the window's thread longest gap %lld ms, total %lld ms\n",
                    static_cast<long long>(page.longestMs), static_cast<long long>(page.totalMs),
                    static_cast<long long>(direct.longestMs),
                    static_cast<long long>(direct.totalMs));
    }
}

} // namespace aethrian::bench

#endif
