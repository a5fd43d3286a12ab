#pragma once

#include "app/finding.h"
#include "query/serverdb.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QToolButton;

namespace aethrian::ui {

class QueryResultModel;
class SqlEdit;
class Workspace;

// "Query": one read-only SQL statement over the server as tables, built on a worker from what the
// window holds now (the record tables with their unsaved edits, the side files' panes), so a
// question can be asked about edits before they are saved. HALT! stops the build or the statement;
// the rows found until then stay. The results sort by a header click and copy as TSV (Ctrl+C);
// a row whose result carries a `source` column leads to its record (double-click or Enter) by
// `recordChosen`, which the window's navigator answers. The last queries are kept between runs;
// a few examples are in a menu.
//
// Object names: QuerySql, QueryRun, QueryHalt, QueryExamples, QueryHistory, QueryStatus,
// QueryResults.
class QueryPage : public QWidget {
    Q_OBJECT
  public:
    QueryPage(Workspace& workspace, QWidget* parent);

    // Runs the box's SQL (refused while a run is under way).
    void run();
    SqlEdit* sqlBox() const { return sql_; }
    QueryResultModel* model() const { return model_; }
    // The examples the menu offers: caption and SQL.
    static const std::vector<std::pair<QString, QString>>& examples();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    void recordChosen(const aethrian::Finding& finding);

  private:
    // What a run found: its rows, or why it has none.
    struct Outcome {
        QueryResult result;
        QStringList names; // the tables' and columns' names, for the SQL box
        QString problem;
        qint64 ms = 0;
    };

    ServerTables tablesNow();
    void show(Outcome outcome);
    void fillHistory();
    // The record a result row names: by its source column, else by a record table's name (and
    // ID) columns; none for a row of a side file or a computed result.
    std::optional<Finding> recordOfRow(int row) const;
    void chooseRow(const QModelIndex& index);
    void copySelection();

    Workspace& workspace_;
    SqlEdit* sql_;
    QPushButton* runBtn_;
    QPushButton* haltBtn_;
    QToolButton* examplesBtn_;
    QComboBox* history_;
    QLabel* status_;
    QTableView* view_;
    QueryResultModel* model_;
};

} // namespace aethrian::ui
