// Opening files and quitting while work is under way: what the window does is what it said it
// would, whichever page is in front and whichever job runs.
#include "uifixture.h"

#include "records/text/textfile.h"
#include "ui/memory.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/clientitempage.h"
#include "ui/pages/npcpchpage.h"
#include "ui/pages/panepage.h"
#include "ui/pages/petpage.h"
#include "ui/serverfolder.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QStatusBar>

#include <filesystem>

#include <sys/stat.h>

using namespace aethrian;
using namespace aethrian::ui;

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A file of 1,000 NPC records: long enough that a load hears a halt before it ends.
QString bigNpcFile(const std::string& path) {
    std::string text;
    for (int i = 1; i <= 1000; ++i)
        text += "npc_begin\twarrior\t" + std::to_string(i) + "\t[npc_" + std::to_string(i) +
                "]\tlevel=1\tnpc_end\n";
    writeFileAtomic(path, text);
    return q(path);
}

} // namespace

// Quit while a job runs asks whether to stop it, naming the job; a second close (during the job
// or while the question is open) asks nothing more. "Stop and quit" stops the job and the window
// closes once it has; "Wait" leaves the window open and the job whole. The job may also end
// while the question is open.
TEST_F(WindowTest, QuitWhileAJobRunsAsksToStopItAndClosesOnlyWhenChosen) {
    struct Case {
        const char* job;
        QString question;
        bool stop, endsDuringQuestion;
    };
    const QString load = QStringLiteral("A load is running. Stop it and quit?");
    const QString comparison = QStringLiteral("A comparison is running. Stop it and quit?");
    const QString check = QStringLiteral("Check everything is running. Stop it and quit?");
    const Case cases[] = {
        {"load", load, true, false},
        {"load", load, false, false},
        {"load", load, true, true},
        {"load", load, false, true},
        {"comparison", comparison, true, false},
        {"comparison", comparison, false, false},
        {"check", check, true, false},
        {"check", check, false, true},
    };
    const QString items = q(examplePath("itemdata.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.job) + (c.stop ? " stop" : " wait") +
                     (c.endsDuringQuestion ? ", ends during the question" : ""));
        waitForJobs();
        window = std::make_unique<MainWindow>();
        window->show();
        loadNpcExample();
        const std::string before = dumpTable(window->workspace().npcModel.table());
        questions.clear();
        const auto start = [&] {
            if (std::string_view(c.job) == "load") {
                window->npcEditor()->pathBox()->setText(bigNpcFile(path("npcdata_big.txt")));
                window->npcEditor()->loadButton()->click();
            } else if (std::string_view(c.job) == "comparison") {
                find<PathBox>(QStringLiteral("Edit37"))->setText(items);
                find<PathBox>(QStringLiteral("Edit36"))->setText(items);
                find<QPushButton>(QStringLiteral("ITEMcomp"))->click();
            } else {
                find<QPushButton>(QStringLiteral("CheckEverythingRun"))->click();
            }
        };
        // The worker is held until released: by the look below, or by the question itself.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> entered{false};
        JobRunner::setStartHook([&entered, released] {
            entered = true;
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
            released.wait();
        });
        bool releasedEarly = false;
        seams().question = [&](const QString& text) {
            questions << text;
            window->close(); // the same close again, while the question is open
            if (c.endsDuringQuestion && !releasedEarly) {
                releasedEarly = true;
                release.set_value();
                waitForJobs();
                EXPECT_TRUE(window->isVisible()) << "closed before the answer";
            }
            return c.stop;
        };
        start();
        while (!entered && !jobs().idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        JobRunner::setStartHook({});
        ASSERT_TRUE(entered) << messages.join('\n').toStdString();
        window->close();
        if (c.stop)
            window->close(); // again, as Ctrl+Q after the close button: the same close
        if (!releasedEarly)
            release.set_value();
        waitForJobs();
        EXPECT_EQ(questions.join(QLatin1Char('|')).toStdString(), c.question.toStdString());
        EXPECT_EQ(window->isVisible(), !c.stop);
        if (std::string_view(c.job) == "load" && !c.endsDuringQuestion) {
            // Stopped, the load kept nothing; waited for, it is whole.
            const bool kept = dumpTable(window->workspace().npcModel.table()) == before;
            EXPECT_EQ(kept, c.stop);
        }
        if (!c.stop) { // a later quit with nothing running closes at once
            questions.clear();
            window->close();
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(questions.isEmpty()) << questions.join('\n').toStdString();
        }
    }
    seams().question = [](const QString&) { return true; };
}

// X during a load keeps the table, its title and size of the file shown: the path box names
// that file again. A box that named no file before keeps what was typed.
TEST_F(WindowTest, HaltingALoadPutsThePathBoxBackToTheFileShown) {
    const QString first = q(examplePath("npcdata.txt"));
    const QString second = bigNpcFile(path("npcdata_big.txt"));
    for (const bool loadedBefore : {true, false}) {
        SCOPED_TRACE(loadedBefore ? "after a load" : "on an empty table");
        waitForJobs();
        window = std::make_unique<MainWindow>();
        TablePage* page = window->npcEditor();
        if (loadedBefore)
            loadNpcExample();
        page->pathBox()->setText(second);
        ASSERT_TRUE(lookWhileTheWorkerWaits(
            [&] { page->loadButton()->click(); },
            [&] { find<QPushButton>(QStringLiteral("JvMultilineButton4"))->click(); }));
        EXPECT_EQ(page->pathBox()->text().toStdString(),
                  (loadedBefore ? first : second).toStdString());
        EXPECT_EQ(page->filePath().toStdString(), loadedBefore ? first.toStdString() : "");
    }
}
