#pragma once

#include "ui/tabletarget.h"

#include <QObject>

#include <vector>

class QMainWindow;
class QMenu;

namespace aethrian::ui {

class CommandManager;
class ServerFolder;
class WindowParts;

// The window's menu bar (File, Edit, View, Tools, Help), made by the command manager from the
// command table, with the recent files' submenu, and the window title: the title names the file
// of the table on screen, with Qt's modified mark while it holds unsaved edits.
class MenuBar : public QObject {
    Q_OBJECT
  public:
    MenuBar(WindowParts* window, CommandManager* commands, ServerFolder* folder);

  private:
    void fillRecent(QMenu* recent);
    void retitle();

    QMainWindow* window_;
    ServerFolder* folder_;
    std::vector<TableTarget> targets_;
    QString baseTitle_;
};

} // namespace aethrian::ui
