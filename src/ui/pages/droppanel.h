#pragma once

#include "editing/dropshares.h"

#include <QDockWidget>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

class QAction;
class QCompleter;
class QLabel;
class QStringListModel;
class QTreeWidget;
class QTreeWidgetItem;

namespace aethrian::ui {

class DropAddBar;
class TablePage;
class WindowParts;

// "Drops": the current NPC's drop lists as what they are, beside the NPC table. Each list holds its
// groups (their chance and share sum, over 100 marked) and entries (item, min, max, share, the
// chance a kill gives); an item the loaded itemdata does not name is marked. It shows the record
// that is current in the NPC table, whatever moved it (a click, a filter, a sort, an undo), and
// holds nothing of its own: every change (a value, an entry or a group added, removed or moved) is
// one edit of the record's cell through the document, which the table, the undo history and the
// recipe recorder see as any other. Every action has a key and a place in the tree's context menu.
class DropPanel : public QDockWidget {
    Q_OBJECT
  public:
    enum Column { ListColumn, GroupChance, Item, Min, Max, Share, PerKill, ColumnCount };

    DropPanel(WindowParts* window, TablePage* npcPage);

    // The grid row shown (0: none).
    size_t record() const { return row_; }
    QTreeWidget* tree() const { return tree_; }
    // The loaded itemdata's names, sorted for the item boxes' completion.
    QCompleter* itemCompleter();

  private:
    // Where a tree item stands in the record's lists: the list's column, the group (from 1; 0 in a
    // flat list and for the list itself) and the entry (from 1; 0 for a list or a group).
    struct Place {
        size_t column = 0, group = 0, entry = 0;
        bool grouped = false; // the list's shape
        bool readable = false;
    };
    static Place placeOf(const QTreeWidgetItem* item);
    std::optional<Place> currentPlace() const;

    void scheduleRefresh();
    void refresh();
    void edited(QTreeWidgetItem* item, int column);
    bool knownItem(const std::string& name);
    void updateActions();
    void restoreFocus(const Place& at, int column);
    void addEntryHere() { openAdd(false); }
    void addGroupHere() { openAdd(true); }
    void openAdd(bool group);
    void submitAdd();
    void removeCurrent();
    void moveCurrent();
    void showMenu(const QPoint& at);
    // Applies an edit that changes the list's shape, recorded as a fill of the record's cell, and
    // puts the tree's current item at `focus` once the lists are shown again. False when refused.
    bool applyShapeEdit(const std::function<TableEdit(const Table&)>& plan, const Place& focus);

    WindowParts* window_;
    TablePage* npcPage_;
    QLabel* title_;
    QTreeWidget* tree_;
    DropAddBar* addBar_;
    QAction* addEntry_;
    QAction* addGroup_;
    QAction* remove_;
    QAction* move_;
    size_t row_ = 0;
    // Where the add form puts its entry or group: a list's column and group (0: a new group, or
    // a flat list).
    Place addTo_;
    bool addGroupMode_ = false;
    // The tree's current item and column to restore once the lists are shown again.
    std::optional<std::pair<Place, int>> focus_;
    bool building_ = false;
    bool pending_ = false;
    // The loaded itemdata's names, gathered again after it changes.
    std::unordered_set<std::string> items_;
    bool itemsStale_ = true;
    QStringListModel* names_;
    QCompleter* completer_;
    bool namesStale_ = true;
};

} // namespace aethrian::ui
