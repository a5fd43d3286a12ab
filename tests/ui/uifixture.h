#pragma once

#include "ui/mainwindow.h"
#include "ui/messages.h"
#include "ui/pages/tablepage.h"
#include "ui/worker.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

inline std::string examplePath(const std::string& name) {
    return std::string(AETHRIAN_SOURCE_DIR) + "/examples/" + name;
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
        window->showPage(window->npcEditor());
    }

    // Runs `start`, which asks for a job on the worker, and holds that job until `look` has run on
    // the window's thread while the job waits; false when no job ran.
    bool lookWhileTheWorkerWaits(const std::function<void()>& start,
                                 const std::function<void()>& look) {
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        aethrian::ui::setWorkerStartHook([released] { released.wait(); });
        bool ran = false;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, window.get(), [&] {
            if (!aethrian::ui::workerRunning())
                return;
            timer.stop();
            ran = true;
            look();
            release.set_value();
        });
        timer.start();
        start();
        aethrian::ui::setWorkerStartHook({});
        return ran;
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
