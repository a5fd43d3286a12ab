#pragma once

#include "editing/dropshares.h"

#include <QDockWidget>

#include <string>
#include <unordered_set>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace aethrian::ui {

class TablePage;
class WindowParts;

// "Drops": the current NPC's drop lists as what they are, beside the NPC table. Each list holds its
// groups (their chance and share sum, over 100 marked) and entries (item, min, max, share, the
// chance a kill gives); an item the loaded itemdata does not name is marked. It shows the record
// that is current in the NPC table, whatever moved it (a click, a filter, a sort, an undo), and
// holds nothing of its own: every change is one edit of the record's cell through the document,
// which the table, the undo history and the recipe recorder see as any other.
class DropPanel : public QDockWidget {
    Q_OBJECT
  public:
    enum Column { ListColumn, GroupChance, Item, Min, Max, Share, PerKill, ColumnCount };

    DropPanel(WindowParts* window, TablePage* npcPage);

    // The grid row shown (0: none).
    size_t record() const { return row_; }
    QTreeWidget* tree() const { return tree_; }

  private:
    void scheduleRefresh();
    void refresh();
    void edited(QTreeWidgetItem* item, int column);
    bool knownItem(const std::string& name);

    WindowParts* window_;
    TablePage* npcPage_;
    QLabel* title_;
    QTreeWidget* tree_;
    size_t row_ = 0;
    bool building_ = false;
    bool pending_ = false;
    // The loaded itemdata's names, gathered again after it changes.
    std::unordered_set<std::string> items_;
    bool itemsStale_ = true;
};

} // namespace aethrian::ui
