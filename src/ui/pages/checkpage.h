#pragma once

#include "lint/lint.h"
#include "lint/lintconfig.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace aethrian::ui {

class FindingsModel;
class Workspace;

// What Check everything reads: the server's files as the window names them, and the folder opened
// last with its lint configuration. The window's server folder gives them.
class ServerSource {
  public:
    virtual ServerFiles files() const = 0;
    // "" before any folder was opened.
    virtual const std::string& folder() const = 0;
    // Read afresh at each run; one that cannot be read is an ExpectedProblem.
    virtual LintConfig lintConfig() const = 0;

  protected:
    ~ServerSource() = default;
};

// "Check everything": runs every check whose files are named, lists the findings sorted by file and
// line with a count per check above them; a double-click on a finding asks the window to show it
// (`findingChosen`): the record of a loaded editor file is selected there.
class CheckEverythingPage : public QWidget {
    Q_OBJECT
  public:
    CheckEverythingPage(Workspace& workspace, const ServerSource& server, QWidget* parent);
    void run();
    FindingsModel* model() const { return model_; }

  signals:
    void findingChosen(const aethrian::Finding& finding);

  private:
    void showReport(LintReport report, const LintConfig& config, size_t fileCount);

    void chooseFinding(const QModelIndex& index);

    Workspace& workspace_;
    const ServerSource& server_;
    QPushButton* runBtn_;
    QPushButton* haltBtn_;
    QLabel* counts_;
    QComboBox* checkFilter_;
    QTableView* view_;
    FindingsModel* model_;
};

} // namespace aethrian::ui
