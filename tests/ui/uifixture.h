#pragma once

#include "ui/mainwindow.h"
#include "ui/messages.h"
#include "ui/pages/tablepage.h"
#include "ui/worker.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

inline std::string examplePath(const std::string& name) {
    return std::string(AETHRIAN_SOURCE_DIR) + "/examples/" + name;
}

// Handles the window's events until no job runs and no step waits: what a click started has
// ended. No timings: each job's end, and each step it queues, is an event.
inline void waitForJobs() {
    while (!aethrian::ui::jobs().idle())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
}
// Clicks `button` (triggers `action`) and waits for the job it starts, if any.
inline void clickAndWait(QAbstractButton* button) {
    button->click();
    waitForJobs();
}
inline void triggerAndWait(QAction* action) {
    action->trigger();
    waitForJobs();
}

// A main window whose message boxes, questions and file dialogs are answered by the test.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& s = aethrian::ui::seams();
        s.message = [this](const QString& text) { messages << text; };
        s.question = [this](const QString& text) {
            questions << text;
            return answer;
        };
        // "Discard unsaved changes?" with Save, Discard and Cancel: the yes/no answer stands for
        // Discard/Cancel unless a test chooses Save.
        s.saveChoice = [this](const QString& text) {
            questions << text;
            if (saveAnswer)
                return *saveAnswer;
            return answer ? aethrian::ui::SaveChoice::Discard : aethrian::ui::SaveChoice::Cancel;
        };
        s.fileDialog = [this](const aethrian::ui::FileRequest& request) {
            requests.push_back(request);
            return nextFile;
        };
        QSettings().clear(); // each test starts as a first run
        window = std::make_unique<aethrian::ui::MainWindow>();
        dir = std::filesystem::temp_directory_path() /
              ("aeth-ui-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        aethrian::ui::JobRunner::setStartHook({});
        aethrian::ui::JobRunner::setStepHook({});
        waitForJobs();
        window.reset();
        aethrian::ui::seams() = {};
        std::filesystem::remove_all(dir);
    }

    template <class T> T* find(const QString& name) const {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // A command's menu item or key by the object name the tests know it by ("Adddrop1").
    QAction* actionNamed(const QString& name) const { return find<QAction>(name); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Loads the example npcdata into the NPCData Editor and shows it.
    void loadNpcExample() {
        find<QLineEdit>(QStringLiteral("Edit32"))
            ->setText(QString::fromStdString(examplePath("npcdata.txt")));
        find<QPushButton>(QStringLiteral("Loadbtn"))->click();
        waitForJobs();
        window->showPage(window->npcEditor());
    }

    // Runs `start`, which asks for a job, and holds that job on its worker until `look` has run on
    // the window's thread; then waits for every job. False when no job started.
    bool lookWhileTheWorkerWaits(const std::function<void()>& start,
                                 const std::function<void()>& look) {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::atomic<bool> entered{false}, first{true};
        aethrian::ui::JobRunner::setStartHook([&entered, &first, released] {
            if (!first.exchange(false))
                return; // only the first job waits
            entered = true;
            // Wakes the window's thread, which waits for events.
            QMetaObject::invokeMethod(
                qApp, [] {}, Qt::QueuedConnection);
            released.wait();
        });
        start();
        while (!entered && !aethrian::ui::jobs().idle())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        aethrian::ui::JobRunner::setStartHook({});
        if (!entered) {
            waitForJobs();
            return false;
        }
        look();
        release.set_value();
        waitForJobs();
        return true;
    }

    std::unique_ptr<aethrian::ui::MainWindow> window;
    std::filesystem::path dir;
    QStringList messages;
    QStringList questions;
    bool answer = true;
    std::optional<aethrian::ui::SaveChoice> saveAnswer;
    QString nextFile;
    std::vector<aethrian::ui::FileRequest> requests;
};
