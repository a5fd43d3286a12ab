#pragma once

#include "ui/tabletarget.h"

#include <QObject>

#include <vector>

class QMenu;

namespace aethrian::ui {

class CommandManager;
class MainWindow;

// The window's menu bar (File, Edit, View, Tools, Help), made by the command manager from the
// command table, with the recent files' submenu, and the window title: the title names the file
// of the table on screen, with Qt's modified mark while it holds unsaved edits.
class MenuBar : public QObject {
    Q_OBJECT
  public:
    MenuBar(MainWindow* window, CommandManager* commands);

  private:
    void fillRecent(QMenu* recent);
    void retitle();

    MainWindow* window_;
    std::vector<TableTarget> targets_;
    QString baseTitle_;
};

} // namespace aethrian::ui
