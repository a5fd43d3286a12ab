#pragma once

#include "ui/tabletarget.h"

#include <QObject>

#include <vector>

class QAction;
class QMenu;

namespace aethrian::ui {

class EditCommands;
class MainWindow;
class TableView;

// The window's menu bar (File, Edit, View, Tools, Help) over the commands the pages, the pop-up
// menus and the shortcuts already have, and the window title. Every entry acts on the table on
// screen and is enabled only where it can act; the title names that table's file, with Qt's
// modified mark while it holds unsaved edits. Entries whose keys belong to the pages (Ctrl+Z,
// Ctrl+S, Ctrl+F, ...) name the key in their caption and leave the shortcut where it was, so one
// key never has two owners.
class MenuBar : public QObject {
    Q_OBJECT
  public:
    MenuBar(MainWindow* window, EditCommands* edit);

    // Enables the entries that can act now and retitles the window; the menus call it as they
    // open, and the window's changes (page, table, history, clipboard) as they happen.
    void refresh();

  private:
    QMenu* menu(const QString& name, const QString& caption);
    QAction* add(QMenu* menu, const QString& name, const QString& caption,
                 std::function<void()> run, const QString& keys = {});
    void buildFile();
    void buildEdit(EditCommands* edit);
    void buildView();
    void buildTools();
    void buildHelp();
    void fillRecent(QMenu* recent);
    // A command of a table's pop-up menu, run for the table on screen.
    void runPopupCommand(const TableTarget& t, const char* npcName, const char* otherName);
    TableView* viewOnScreen() const;
    void retitle(const TableTarget* t);

    MainWindow* window_;
    std::vector<TableTarget> targets_;
    QString baseTitle_;
    // Entries enabled when their test holds.
    std::vector<std::pair<QAction*, std::function<bool()>>> enabledWhen_;
    QAction* freeze_ = nullptr;
    QAction* log_ = nullptr;
};

} // namespace aethrian::ui
