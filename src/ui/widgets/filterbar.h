#pragma once

#include "records/table/rowsubset.h"
#include "ui/models/rowfilter.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressDialog;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace aethrian::ui {

class FacetPopup;
class TableModel;
class TableView;

// The filter bar above a data table, hidden until used (Ctrl+Shift+F). Its conditions (a column or
// all columns, a test, a text) combine with AND; the view shows only the records that pass them and
// the bar says "N of M records". The view keeps showing only passing records while the table
// changes (edits, undo, sort, load). Closing the bar shows every record again and keeps the
// conditions for the next time; so does selecting a record the filter hides (a search, a check
// or a jump that lands there), so a selected record is never out of sight. A run that cannot
// finish (an expression too costly on a cell, too long, halted) hides nothing and says why.
//
// Object names start with the table's: <table>Filter (the bar), <table>FilterColumn<i>,
// <table>FilterTest<i>, <table>FilterText<i>, <table>FilterUpTo<i>, <table>FilterRemove<i>,
// <table>FilterAdd, <table>FilterIgnoreCase, <table>FilterConditions (the conditions as one text:
// "level > 60 and name contains/i orc"; a typed text sets the rows when Enter is pressed),
// <table>FilterCount, <table>FilterClose and <table>FilterAction (the shortcut).
//
// A column's values (right-click its header, or the bar's Values button for the current cell's
// column) are counted over the records the bar shows; choosing one adds "column is value" (for
// the empty cell, "column ~ ^$"), opening the bar if it was closed.
class FilterBar : public QWidget {
    Q_OBJECT
  public:
    // `shortcutOwner`: the page on which Ctrl+Shift+F opens and closes the bar.
    FilterBar(TableModel* model, TableView* view, QWidget* shortcutOwner, QWidget* parent);

    // Opens the bar with the focus in its first text, or closes it.
    void toggle();
    void setOpen(bool open);
    bool isOpen() const { return open_; }
    // True while the bar is open with a condition in force: the commands over whole columns then
    // reach only the records shown.
    bool filtering() const { return filtering_; }
    // The records the whole-column commands act on.
    RowSubset shownRows() const;
    // The same records as a recipe step's `where`: the conditions in force as their texts, none
    // while the bar is not filtering.
    std::vector<std::string> whereTexts() const;
    // For a table loaded from another file than the one the conditions were chosen for: closes
    // the bar, so the whole-column commands reach every record of the new file; the conditions
    // stay for Ctrl+Shift+F. True when a condition was in force.
    bool closeForAnotherFile();
    // Applies what the boxes hold now instead of when typing pauses.
    void applyNow();
    // Why the last run could not choose the records ("" when it could); the bar shows it and the
    // whole-column commands refuse to run meanwhile.
    const QString& failure() const { return failure_; }
    void setLimits(const FilterLimits& limits) { filter_.setLimits(limits); }
    // Shows the values of `column` over the records shown, beside its header.
    void showFacets(int column);
    // Adds the condition that `column` is `value` (the empty text: the cell is empty).
    void addValueCondition(int column, const QString& value);
    // How long a run goes before it offers HALT! (tests set 0).
    static int& haltOfferDelayMs();
    ~FilterBar() override;

  signals:
    // The records shown may have changed.
    void filterApplied();

  private:
    struct ConditionRow {
        QWidget* box;
        QComboBox* column;
        QComboBox* test;
        QLineEdit* text;
        QLabel* andLabel;
        QLineEdit* upTo;
        QToolButton* remove;
    };

    void addCondition();
    void removeCondition(QWidget* box);
    void nameRows();
    void fillColumnChoices(QComboBox* box);
    void refreshColumns();
    std::vector<FilterCondition> conditions() const;
    // The conditions in force as the core reads them.
    std::vector<Condition> coreConditions() const;
    // Sets the rows to `conditions` (none: one empty row) and applies them.
    void setConditions(const std::vector<FilterCondition>& conditions, bool ignoreCase);
    // Reads the text box's conditions into the rows; a text that does not read stays, marked.
    void takeConditionsText();
    void showConditionsText();
    // Asks for a run of the conditions as they are now (on a worker, once the change that asked
    // for it is complete), or shows every record when none is in force.
    void apply();
    void schedule();
    void startRun();
    void offerHalt();
    // A run has ended: its rows are shown when it was for the conditions and table of now.
    void endRun(unsigned generation, std::vector<char> flags);
    void showShown(bool inForce);
    void showProblems();
    void showFailure(int condition);
    void showFacetsAt(int column, const QPoint& global);

    TableModel* model_;
    TableView* view_;
    RowFilter filter_;
    QString prefix_;
    QString subject_;
    QVBoxLayout* rowsLayout_;
    std::vector<ConditionRow> rows_;
    QCheckBox* ignoreCase_;
    QLineEdit* conditionsText_;
    QLabel* count_;
    QTimer* typing_;
    QTimer* haltOffer_;
    std::unique_ptr<QProgressDialog> note_; // HALT! for a run that lasts
    FacetPopup* facets_ = nullptr;          // made when first opened
    int facetColumn_ = -1;
    bool open_ = false;
    bool filtering_ = false;
    // The rows shown are not yet those of the conditions and the table now: a run is to come.
    bool stale_ = false;
    bool scheduled_ = false;   // a run waits for the change that asked for it to be complete
    unsigned generation_ = 0;  // counts what was asked, so a run for an older request is dropped
    bool settingRows_ = false; // while setConditions fills the rows: one run at its end
    QString failure_;
    std::vector<char> shown_; // per table row, while filtering
};

} // namespace aethrian::ui
