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

#include <QCloseEvent>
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
// closes once it has; "Wait" lets the job end whole and the window closes then. The job may also
// end while the question is open.
TEST_F(WindowTest, QuitWhileAJobRunsAsksToStopItOrWaitsForIt) {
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
            // The same close again while the question is open, as the window manager sends it.
            QCloseEvent again;
            QApplication::sendEvent(window.get(), &again);
            EXPECT_FALSE(again.isAccepted());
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
        actionNamed(QStringLiteral("FileQuit"))->trigger(); // Ctrl+Q
        if (c.stop)
            window->close(); // then the window's close button: the same close
        if (!releasedEarly)
            release.set_value();
        waitForJobs();
        EXPECT_EQ(questions.join(QLatin1Char('|')).toStdString(), c.question.toStdString());
        // Stopped or waited for, the quit goes on once the job has ended.
        EXPECT_FALSE(window->isVisible());
        if (std::string_view(c.job) == "load" && !c.endsDuringQuestion) {
            // Stopped, the load kept nothing; waited for, it is whole.
            const bool kept = dumpTable(window->workspace().npcModel.table()) == before;
            EXPECT_EQ(kept, c.stop);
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

// A file named on the command line or chosen in File > Open comes to the front on its page,
// over the page restored from the last run; with several, the last file's page.
TEST_F(WindowTest, AnOpenedFileComesToTheFrontOverTheRestoredPage) {
    window->showPage(window->skillEditor());
    saveWindowState(*window);
    struct Case {
        QStringList files;
        QWidget* (*page)(MainWindow&);
        bool viaMenu;
    };
    const Case cases[] = {
        {{q(examplePath("npcdata.txt"))},
         [](MainWindow& w) -> QWidget* { return w.npcEditor(); },
         false},
        {{q(examplePath("npcdata.txt")), q(examplePath("weapongrp.txt"))},
         [](MainWindow& w) -> QWidget* { return w.workspace().panes.weaponGrp; },
         false},
        {{q(examplePath("itemdata.txt"))},
         [](MainWindow& w) -> QWidget* { return w.itemEditor(); },
         true},
        {{q(examplePath("npcpos.txt")), q(examplePath("petdata.txt"))},
         [](MainWindow& w) -> QWidget* { return w.petPage(); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(' ').toStdString());
        waitForJobs();
        window = std::make_unique<MainWindow>();
        window->show(); // as at start-up: on screen, then the files
        ASSERT_TRUE(isCurrentPage(window->skillEditor())); // as the last run left it
        if (c.viaMenu) {
            nextFile = c.files.join('\n');
            triggerAndWait(actionNamed(QStringLiteral("FileOpen")));
        } else {
            window->openFiles(c.files);
            waitForJobs();
        }
        EXPECT_TRUE(isCurrentPage(c.page(*window)));
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
    }
}

// File > Open as... loads a file whose name tells nothing into the page chosen; what is not a
// readable file (a folder, a FIFO, a missing file, a name whose bytes are not UTF-8) is refused
// with a message saying why and changes nothing, and a name with line breaks is a name like any
// other.
TEST_F(WindowTest, OpenAsLoadsAnyNameIntoThePageChosen) {
    const std::vector<std::string>& kinds = ServerFolder::kindsToOpenAs();
    const auto kindIndex = [&](const std::string& kind) {
        return static_cast<int>(std::find(kinds.begin(), kinds.end(), kind) - kinds.begin());
    };
    std::filesystem::create_directories(path("folder"));
    ASSERT_EQ(::mkfifo(path("fifo.txt").c_str(), 0600), 0);
    struct Case {
        std::string kind, example, name;
        const char* refusal; // nullptr: it opens
    };
    const Case cases[] = {
        {"npcdata", "npcdata.txt", "server_monsters.txt", nullptr},
        {"itemdata", "itemdata.txt", "goods.txt", nullptr},
        {"skilldata", "skilldata.txt", "abilities", nullptr},
        {"petdata", "petdata.txt", "companions.txt", nullptr},
        {"npcpos", "npcpos.txt", "spawns.txt", nullptr},
        {"weapongrp", "weapongrp.txt", "swords.txt", nullptr},
        {"npcdata", "npcdata.txt", "line\nbreak\r.txt", nullptr},
        {"npcdata", "", "folder", "this is a folder, not a file."},
        {"npcdata", "", "fifo.txt", "this is not a regular file"},
        {"npcpos", "", "fifo.txt", "this is not a regular file"},
        {"itemdata", "", "missing.txt", "there is no such file."},
        {"npcdata", "npcdata.txt", "bad\xff\xfe.txt", "bytes that are not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.name);
        waitForJobs();
        window = std::make_unique<MainWindow>();
        messages.clear();
        const std::string file = path(c.name);
        if (!c.example.empty())
            std::filesystem::copy_file(examplePath(c.example), file,
                                       std::filesystem::copy_options::overwrite_existing);
        QStringList offered;
        seams().choice = [&](const QString&, const QStringList& items) -> std::optional<int> {
            offered = items;
            return kindIndex(c.kind);
        };
        // As the file dialog gives a name: decoded from the file system's bytes.
        nextFile = QFile::decodeName(QByteArray::fromStdString(file));
        triggerAndWait(actionNamed(QStringLiteral("FileOpenAs")));
        EXPECT_EQ(offered.size(), static_cast<qsizetype>(kinds.size()));
        const TableModel* model = c.kind == "npcdata"     ? &window->workspace().npcModel
                                  : c.kind == "itemdata"  ? &window->workspace().itemModel
                                  : c.kind == "skilldata" ? &window->workspace().skillModel
                                  : c.kind == "petdata"   ? &window->workspace().petModel
                                  : c.kind == "weapongrp" ? &window->workspace().weaponGrpModel
                                                          : nullptr;
        const bool loaded =
            model ? model->document().path() == file
                  : !window->workspace().panes.npcpos->pane()->toPlainText().isEmpty();
        EXPECT_EQ(loaded, !c.refusal);
        if (c.refusal) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.refusal)))
                << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        }
        if (model && !c.refusal) {
            EXPECT_GT(model->table().recordCount(), 0u);
        }
    }
    seams().choice = [](const QString&, const QStringList&) { return std::nullopt; };
    nextFile = q(examplePath("npcdata.txt"));
    triggerAndWait(actionNamed(QStringLiteral("FileOpenAs"))); // no kind chosen: nothing opens
    EXPECT_TRUE(window->workspace().npcModel.document().path().empty());
}

// "Open server folder..." says what it found in the status bar and lists where each file went
// in the log of the page in front (the NPCData Editor's for a page without a log).
TEST_F(WindowTest, OpenServerFolderSaysWhatItFoundOnThePageInFront) {
    const QString examples = q(std::string(AETHRIAN_SOURCE_DIR) + "/examples");
    seams().folderDialog = [&](const QString&) { return examples; };
    struct Case {
        QWidget* (*front)(MainWindow&);
        const char* log;
    };
    const Case cases[] = {
        {[](MainWindow& w) -> QWidget* { return w.itemEditor(); }, "Listbox3"},
        {[](MainWindow& w) -> QWidget* { return w.workspace().panes.npcPch; }, "JvListBox2"},
        {[](MainWindow& w) -> QWidget* { return w.petPage(); }, "ListBox1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        window = std::make_unique<MainWindow>();
        window->showPage(c.front(*window));
        triggerAndWait(actionNamed(QStringLiteral("FileOpenServerFolder")));
        const QStringList lines = find<LogList>(QString::fromLatin1(c.log))->lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Server folder ") + examples))
            << lines.front().toStdString();
        EXPECT_EQ(lines.filter(QStringLiteral(" (npcdata): ")).size(), 1);
        const QString said = window->statusBar()->currentMessage();
        EXPECT_TRUE(
            said.startsWith(QStringLiteral("Server folder ") + examples + QStringLiteral(": ")))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral(" files found, ")));
        EXPECT_TRUE(said.contains(QStringLiteral(" path boxes filled")));
        EXPECT_TRUE(isCurrentPage(c.front(*window))); // the page in front stays in front
    }
}
