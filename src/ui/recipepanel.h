#pragma once

#include <QDockWidget>

#include <cstddef>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace aethrian {
struct Recipe;
struct RecipePlan;
} // namespace aethrian

namespace aethrian::ui {

class WindowParts;
class TableModel;

// The "Tuning recipe" dock (Ctrl+Shift+R, the command table's "recipe.panel"): the steps the
// recorder holds, with Record, the list's editing (delete, move, notes), Save recipe as / Open
// recipe, and Apply recipe with its preview. The commands record their steps through their models
// as the command table says; the panel only shows the list.
class RecipePanel : public QDockWidget {
    Q_OBJECT
  public:
    explicit RecipePanel(WindowParts* window);

    void saveAs();
    void open();
    void applyRecipe();

  private:
    void refresh();
    void reportApplied(const Recipe& recipe, const RecipePlan& plan);
    void showCell(TableModel* model, size_t row, size_t column);
    void setRecording(bool on);
    int currentStep() const;

    WindowParts* window_;
    QTableWidget* steps_;
    QToolButton* record_;
    QLabel* status_;
    QPushButton* apply_;
    bool refreshing_ = false;
};

} // namespace aethrian::ui
