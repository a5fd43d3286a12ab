#pragma once

#include "rates/compare.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;

namespace aethrian::ui {

class PathBox;
class RatesChart;
class TableModel;

// What one compare page calls its parts. `subject` and `table` are accessible names ("<subject>
// first file", ...); the rest are object names, which tests find the parts by. Every name but the
// optional ones must be given.
struct ComparePageNames {
    QString subject;
    QString firstPath, firstSize, secondPath, secondSize;
    QString run, halt; // Watch and HALT!
    QString onlyDifferences, showMissing;
    QString xRate{}; // empty: no x-rate box and no Rates by level
    QString grid, table;
    QString notFound; // the list of records the second file lacks
};

// One of the three Compare pages: two path boxes, Watch/Compare, HALT!, the check boxes, the
// results grid with its legend and the not-found list.
class ComparePage : public QWidget {
    Q_OBJECT
  public:
    ComparePage(const CompareMember& member, const ComparePageNames& names, TableModel* model,
                QWidget* parent, char* divider);

    PathBox* firstPath() const { return first_; }
    QTableView* view() const { return view_; }
    void runClick();
    // Moves the current cell to the next cell holding two differing values; false at the end.
    bool nextDifference();
    // "Rates by level" (NPC page only): enabled after an x-rate comparison that found rows; opens
    // the chart of the results. Null on the other pages.
    QPushButton* ratesButton() const { return ratesButton_; }
    // The page's status line: how far a halted comparison came.
    QLabel* statusLine() const { return status_; }
    RatesChart* ratesChart() const { return ratesChart_; }
    // "Rates by level": opens the chart of the results, or brings it up to date.
    void showRatesByLevel();

  private:
    void secondChanged(const QString& text);
    void showRun(CompareRun run, bool xRate); // a finished comparison: status, grid, chart
    void showResult(CompareResult result);    // the grid into the model, the not-found names listed
    void drawRatesByLevel();                  // the chart's data made on a worker, then drawn

    const CompareMember& member_;
    TableModel* model_;
    char* divider_;
    PathBox* first_;
    PathBox* second_;
    QLabel* firstSize_;
    QLabel* secondSize_;
    QPushButton* run_;
    QCheckBox* onlyDifferences_;
    QCheckBox* showMissing_;
    QCheckBox* xRate_ = nullptr;
    QTableView* view_;
    QListWidget* notFound_;
    QLabel* summary_ = nullptr; // under the grid: how many differ and are missing
    QLabel* status_;            // says when a halt left the results partial
    QPushButton* ratesButton_ = nullptr;
    RatesChart* ratesChart_ = nullptr;
};

} // namespace aethrian::ui
