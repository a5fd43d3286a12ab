#pragma once

#include "ui/tabletarget.h"

#include <QObject>

namespace aethrian::ui {

class FindReplaceDialog;
class MainWindow;

// Find and replace (Ctrl+H) and Go to ID (Ctrl+G) on the editable tables, each on the table it is
// given (the command table's: the one whose page is on screen).
class FindCommands : public QObject {
    Q_OBJECT
  public:
    explicit FindCommands(MainWindow* window);

    FindReplaceDialog* dialog() const { return dialog_; }
    void findReplace(const TableTarget& t);
    void goToId(const TableTarget& t);

  private:
    MainWindow* window_;
    FindReplaceDialog* dialog_;
    QString lastId_;
};

} // namespace aethrian::ui
