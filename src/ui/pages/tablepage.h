#pragma once

#include "records/document/tableio.h"
#include "records/table/rowsubset.h"
#include "ui/pages/documentfile.h"
#include "ui/widgets/tableview.h"

#include <QWidget>

#include <functional>

class QFont;
class QLabel;
class QModelIndex;
class QPushButton;
class QTableView;

namespace aethrian::ui {

class TablePage;

class FilterBar;
class LogList;
class PathBox;
class TableModel;
class Workspace;

// What one editor page calls its parts. `groupTitle` is shown, `subject` and `table` are
// accessible names ("<subject> file", "<subject> log"); the rest are object names, which tests find
// the parts by.
struct TablePageNames {
    QString groupTitle, subject;
    QString pathBox, sizeLabel, load, halt; // halt: the X button
    QString grid, table;
    QString lastRead, save; // save: Save as
    QString log;
};

// How an editor page saves and loads: its document (the model's) reads and writes the file.
struct TablePageSetup {
    const char* divider = nullptr; // the Settings page's, which saves write numbers with
};

// A table view over a model with the editor's fixed row height and the given first column widths.
TableView* makeTableView(const QString& objectName, const QString& accessibleName,
                         TableModel* model, QWidget* parent);
void setFirstColumnWidths(QTableView* view, std::initializer_list<int> widths);
// The fixed row height of the tables for a font: its line height with room for the cell editor.
int tableRowHeight(const QFont& font);
// Fits the widths of the columns from `firstColumn` on to their header and a sample of rows spread
// over the table, each within a cap, so a long drop list does not push everything else away. Done
// once after a load; the user's resizing stays until the next.
void fitColumnWidths(QTableView* view, int firstColumn = 1);

// Makes a cell of the view's TableModel (row = grid row - 1) the current and only selected cell
// and scrolls it into view; false when the model has no such cell. The view shows the TableModel
// itself (the filter hides rows), so its indexes are the model's.
bool selectTableCell(QTableView* view, int modelRow, int column);

// The top-left cell of a table page's selection (grid coordinates), or {0, 0} when none.
std::pair<size_t, size_t> selectedCell(const TablePage* page);

// An editor page: path box, Load and X, the table, the "Last Read:" bar with Save as, and the log.
class TablePage : public QWidget {
    Q_OBJECT
  public:
    TablePage(const TablePageNames& names, TablePageSetup setup, TableModel* model,
              QWidget* parent);

    PathBox* pathBox() const { return pathBox_; }
    LogList* log() const { return log_; }
    QTableView* view() const { return view_; }
    QPushButton* loadButton() const { return loadBtn_; }
    QLabel* lastReadLabel() const { return lastRead_; }
    TableModel* model() const { return model_; }
    // True while a load reads the page's file; the table takes no edits meanwhile.
    bool loading() const { return file_.loading(); }
    FilterBar* filterBar() const { return filterBar_; }
    // The records the whole-column commands act on: those the filter shows, or every record.
    RowSubset shownRows() const;

    // The file the table was loaded from or last saved as; "" before any.
    QString filePath() const { return file_.filePath(); }

    // Load: reads the path box's file on a worker (after the unsaved-edits question) and shows it
    // once it is read whole; X halts it meanwhile.
    void LoadbtnClick();
    // "Save as": asks for a file, opening in the table's folder with its name suggested.
    void saveClick();
    // Ctrl+S: writes the table back to filePath(), or asks for a file as Save as does when there
    // is none.
    void save();
    // Save, Discard or Cancel over unsaved edits; `then` once they may be dropped (after the save
    // the operator chose has written them), not at all when cancelled.
    void mayDropEdits(std::function<void()> then);
    // X (or File > Close) while no load runs: closes the file after the unsaved-edits question;
    // the page shows an empty table, and the path box keeps the path for the next Load.
    void closeFile();
    // Selects the record in TableModel row `modelRow` (grid row - 1) in `column`, or in the
    // current column (the Name column when none is current) when it is -1, and scrolls to it;
    // false when the table has no such row.
    bool selectRow(int modelRow, int column = -1);
    // Makes cell (row, column) of the model the current, selected cell and scrolls it into view.
    void selectCell(int row, int column);

  signals:
    void loadStarted();
    void loadFinished();

  private:
    // The X button says what it does now (close the file, or stop the load), to a screen reader
    // too.
    void nameHaltButton(const QString& what);
    void showLoaded(const LoadReport& report); // the columns, the last name read and the log

    TablePageSetup setup_;
    TableModel* model_;
    PathBox* pathBox_;
    QLabel* sizeLabel_;
    QPushButton* loadBtn_;
    QPushButton* haltBtn_;
    QTableView* view_;
    FilterBar* filterBar_;
    QLabel* lastRead_;
    QPushButton* saveBtn_;
    LogList* log_;
    DocumentFile file_;
};

} // namespace aethrian::ui
