#pragma once

#include "ui/pages/documentfile.h"

#include <QWidget>

class QPushButton;
class QTabWidget;
class QTableView;

namespace aethrian::ui {

class FilterBar;
class PathBox;
class TableModel;

// PetData: path box, Load and save over the pet table in its own tab control.
class PetPage : public QWidget {
    Q_OBJECT
  public:
    PetPage(TableModel* model, QWidget* parent, const char* divider);
    QTabWidget* tabs() const { return tabs_; }
    QTableView* view() const { return view_; }
    PathBox* pathBox() const { return pathBox_; }
    FilterBar* filterBar() const { return filterBar_; }
    QString filePath() const { return file_.filePath(); }
    // Load, as on the editor pages: read on a worker, shown once it is read whole.
    void loadClick();
    void saveClick(); // "save": asks for a file, as Save as on the editor pages
    void save();      // Ctrl+S: back to filePath(), or as saveClick() when there is none
    // Save, Discard or Cancel over unsaved edits; `then` once they may be dropped.
    void mayDropEdits(std::function<void()> then);
    void closeFile(); // File > Close, as X on the editor pages
    bool loading() const { return file_.loading(); }

  private:
    TableModel* model_;
    PathBox* pathBox_;
    QPushButton* loadBtn_;
    QPushButton* saveBtn_;
    QTabWidget* tabs_;
    QTableView* view_;
    FilterBar* filterBar_;
    DocumentFile file_;
};

} // namespace aethrian::ui
