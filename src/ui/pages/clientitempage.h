#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTabWidget;
class QTableView;

namespace aethrian::ui {

class PathBox;
class TableModel;

// What one client item page calls its parts. `subject` is its caption, which the accessible
// names start with; the rest are object names, which tests find the parts by.
struct ClientItemPageNames {
    QString subject;
    QString pathBox, load;
    QString pane, grid; // the Text View's pane and the Table View's grid
};

// One client item page: path box and Load over a Text View pane and a Table View grid.
class ClientItemPage : public QWidget {
    Q_OBJECT
  public:
    ClientItemPage(const ClientItemPageNames& names, TableModel* model, bool itemNames,
                   QWidget* parent);
    QTabWidget* tabs() const { return tabs_; }
    QTableView* view() const { return view_; }
    QPlainTextEdit* pane() const { return pane_; }
    PathBox* pathBox() const { return path_; }
    void loadClick();

  private:
    QTabWidget* tabs_;
    PathBox* path_;
    QPlainTextEdit* pane_;
    QTableView* view_;
    TableModel* model_;
    bool itemNames_;
};

} // namespace aethrian::ui
