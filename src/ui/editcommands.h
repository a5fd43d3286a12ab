#pragma once

#include "ui/tabletarget.h"

#include <QObject>

#include <vector>

class QAction;

namespace aethrian::ui {

class MainWindow;

// The clipboard and record commands of the editable tables: Cut, Copy, Paste and Delete over a
// block of cells, and Insert, Duplicate and Delete over whole records. Each acts on the table on
// screen, on the records a filter shows, and is one undo step. Their shortcuts belong to the
// tables themselves, so the path box, the log and a cell being typed keep their own Copy and
// Paste.
class EditCommands : public QObject {
    Q_OBJECT
  public:
    explicit EditCommands(MainWindow* window);

    // Named CutAction, CopyAction, PasteAction, DeleteCellsAction, InsertRecordAction,
    // DuplicateRecordsAction and DeleteRecordsAction.
    const std::vector<QAction*>& actions() const { return actions_; }
    QAction* pasteAction() const { return paste_; }

    void copy();
    void cut();
    void paste();
    void clearCells();
    void insertRecord();
    void duplicateRecords();
    void deleteRecords();

  private:
    QAction* add(const char* name, const QString& caption, const QKeySequence& key,
                 void (EditCommands::*run)());

    MainWindow* window_;
    std::vector<TableTarget> targets_;
    std::vector<QAction*> actions_;
    QAction* paste_ = nullptr;
};

// The rows (table rows, ascending) and columns of a view's selection that are shown: a filter's
// hidden rows are left out. Without a selection, the current cell.
struct ShownBlock {
    std::vector<size_t> rows;
    std::vector<size_t> cols;
};
ShownBlock shownSelection(const QTableView* view);

} // namespace aethrian::ui
