#pragma once

#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QMainWindow>

#include <functional>

class QDialog;
class QMenu;
class QTabWidget;

namespace aethrian::ui {

class AiObjPage;
class CommandManager;
class ComparePage;
class Navigator;
class ClientItemPage;
class ExportWindow;
class NpcPchPage;
class PanePage;
class PetPage;
class ServerFolder;
class SettingsPage;
class TablePage;

// The main window (`TForm1`): assembles the page tree, the dialogs and the command manager (which
// makes the menus, the menu bar and the shortcuts from the command table), and holds no operation
// of its own. Features reach pages through its typed members and the workspace's panes.
class MainWindow : public QMainWindow, public WindowParts {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Workspace& workspace() override { return workspace_; }
    TablePage* npcEditor() const override { return npcEditor_; }
    TablePage* itemEditor() const override { return itemEditor_; }
    TablePage* skillEditor() const override { return skillEditor_; }
    PetPage* petPage() const override { return petPage_; }
    QMainWindow* qtWindow() override { return this; }
    ExportWindow* exportWindow() const { return exportWindow_; }
    // The jumps between records and the way back (Alt+Left, Alt+Right).
    Navigator* navigator() const { return navigator_; }
    // The commands' actions, menus and shortcuts, by command id.
    CommandManager* commands() const { return commands_; }
    // A pop-up menu by its object name ("PopupMenu1").
    QMenu* popupMenu(const QString& name) const;
    // Brings a page of the tree to the front, with every page control above it.
    void showPage(QWidget* page);
    // The files named on the command line (or by a desktop's "Open with"), each into the page its
    // name selects.
    void openFiles(const QStringList& paths);
    // Clears what the window remembers of files between runs: recent paths and dialog folders.
    void forgetRecentFiles();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // From `page` on, the tables with unsaved edits are offered in turn; `then` once all may go.
    void askBeforeClosing(size_t page, std::function<void()> then);
    // Asks whether to stop the work under way and quit; true when the window may close once
    // it has stopped.
    // What a quit asked during jobs does: nothing (the question is already open), stop the jobs
    // and close once they have, or let them end and close then.
    enum class QuitDuringJobs { Ignore, Stop, Wait };
    QuitDuringJobs askAboutTheJobs();
    void waitThenClose(bool halt);
    QTabWidget* pageControl(const QString& name, QWidget* parent);
    QWidget* emptyPage(const QString& name);
    void buildNpcPages(QTabWidget* tabs);
    void buildItemPages(QTabWidget* tabs);
    void buildSkillPages(QTabWidget* tabs);

    Workspace workspace_;
    TablePage* npcEditor_ = nullptr;
    TablePage* itemEditor_ = nullptr;
    TablePage* skillEditor_ = nullptr;
    PetPage* petPage_ = nullptr;
    ExportWindow* exportWindow_ = nullptr;
    ServerFolder* serverFolder_ = nullptr;
    Navigator* navigator_ = nullptr;
    ComparePage* npcCompare_ = nullptr;
    ComparePage* itemCompare_ = nullptr;
    ComparePage* skillCompare_ = nullptr;
    CommandManager* commands_ = nullptr;
    bool closeConfirmed_ = false; // every question before closing was answered
    bool inCloseEvent_ = false;
    bool closeWaiting_ = false; // a close waits for the jobs under way
    bool askingToStop_ = false; // the question whether to stop them is open
};

} // namespace aethrian::ui
