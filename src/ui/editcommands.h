#pragma once

#include "ui/tabletarget.h"

#include <QObject>

#include <vector>

namespace aethrian::ui {

class WindowParts;

// The clipboard and record commands of the editable tables: Cut, Copy, Paste and Delete over a
// block of cells, and Insert, Duplicate and Delete over whole records. Each acts on the table on
// screen, on the records a filter shows, and is one undo step. Their shortcuts belong to the
// tables themselves, so the path box, the log and a cell being typed keep their own Copy and
// Paste.
class EditCommands : public QObject {
    Q_OBJECT
  public:
    explicit EditCommands(WindowParts* window);

    void copy();
    void cut();
    void paste();
    void clearCells();
    void insertRecord();
    void duplicateRecords();
    void deleteRecords();

  private:
    WindowParts* window_;
    std::vector<TableTarget> targets_;
};

// The rows (table rows, ascending) and columns of a view's selection that are shown: a filter's
// hidden rows are left out. Without a selection, the current cell.
struct ShownBlock {
    std::vector<size_t> rows;
    std::vector<size_t> cols;
};
ShownBlock shownSelection(const QTableView* view);

} // namespace aethrian::ui
