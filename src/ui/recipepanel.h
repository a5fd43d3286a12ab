#pragma once

#include <QDockWidget>

#include <cstddef>
#include <optional>

class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace aethrian {
struct CapturedRecipe;
struct Recipe;
struct RecipePlan;
enum class ConflictChoice;
} // namespace aethrian

namespace aethrian::ui {

class CaptureDialog;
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
    // Tools > Capture tuning...: the dialog of the two folders; what it captures becomes the list.
    void capture();
    void takeCaptured(const CapturedRecipe& captured, const QString& reference,
                      const QString& tuned);

  private:
    // Plans `recipe` on a worker and shows its preview. Before the operator has answered the
    // conflicts (`chosen` unset) it plans keeping the tables' texts, and where conflicts stand it
    // lists them and asks.
    void plan(const Recipe& recipe, std::optional<ConflictChoice> chosen);
    void preview(const Recipe& recipe, RecipePlan plan);
    // Lists every conflict of `plan` in the log of its table and asks which text wins; nullopt
    // when the operator cancels.
    std::optional<ConflictChoice> askConflicts(const RecipePlan& plan);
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
    CaptureDialog* capture_ = nullptr;
    bool refreshing_ = false;
};

} // namespace aethrian::ui
