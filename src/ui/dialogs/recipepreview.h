#pragma once

#include "recipes/reciperun.h"

#include <QDialog>
#include <QPointer>

#include <functional>

#include <map>
#include <string>
#include <vector>

class QTreeWidget;

namespace aethrian::ui {

class TableModel;

// "added [frost_bat] (id 20007)", "removed [blue_wolf] (id 20006)": how the preview and the log
// name a record a recipe adds or removes.
QString recordLine(const RecipeRecordChange& change);

// What an opened recipe would change, before anything does: each step with the records and cells
// it changes (a step that matched no record in the warning colour, a skipped one named), and the
// changed cells highlighted in their tables. Apply makes every file's changes one undo step;
// Cancel leaves every table as it was. The tables stay usable meanwhile; an edit made there
// makes the plan stale, and Apply then refuses.
class RecipePreview : public QDialog {
    Q_OBJECT
  public:
    // Shows one cell of a file's table (its page in front, the cell current).
    using ShowCell = std::function<void(TableModel* model, size_t row, size_t column)>;
    RecipePreview(RecipePlan plan, std::map<std::string, TableModel*> models, ShowCell showCell,
                  QWidget* parent);

    // Called once the plan's edits are applied, with the plan (its steps' reports and cells).
    std::function<void(const RecipePlan&)> applied;

    void applyPlan();
    // F8: the next changed cell, in the order of the steps, shown in its table.
    void nextChange();

  private:
    struct Change {
        std::string file;
        size_t row, column;
    };
    void fillList();
    void showCells(bool on);

    RecipePlan plan_;
    std::map<std::string, QPointer<TableModel>> models_;
    ShowCell showCell_;
    QTreeWidget* list_;
    std::vector<Change> changes_;
    size_t nextChange_ = 0;
};

} // namespace aethrian::ui
