#pragma once

#include "recipes/reciperun.h"

#include <QDialog>

#include <map>
#include <string>

class QTreeWidget;

namespace aethrian::ui {

class TableModel;

// What an opened recipe would change, before anything does: each step with the records and cells
// it changes (a step that matched no record in the warning colour, a skipped one named), and the
// changed cells highlighted in their tables. Apply makes every file's changes one undo step;
// Cancel leaves every table as it was.
class RecipePreview : public QDialog {
    Q_OBJECT
  public:
    RecipePreview(RecipePlan plan, std::map<std::string, TableModel*> models, QWidget* parent);

    void applyPlan();

  private:
    void fillList();
    void showCells(bool on);

    RecipePlan plan_;
    std::map<std::string, TableModel*> models_;
    QTreeWidget* list_;
};

} // namespace aethrian::ui
