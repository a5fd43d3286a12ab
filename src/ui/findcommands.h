#pragma once

#include "ui/tabletarget.h"

#include <QObject>

namespace aethrian::ui {

class FindReplaceDialog;
class WindowParts;

// Find and replace (Ctrl+H) and Go to ID (Ctrl+G) on the editable tables, each on the table it is
// given (the command table's: the one whose page is on screen).
class FindCommands : public QObject {
    Q_OBJECT
  public:
    explicit FindCommands(WindowParts* window);

    FindReplaceDialog* dialog() const { return dialog_; }
    void findReplace(const TableTarget& t);
    void goToId(const TableTarget& t);

  private:
    WindowParts* window_;
    FindReplaceDialog* dialog_;
    QString lastId_;
};

} // namespace aethrian::ui
