#pragma once

#include "ui/tabletarget.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <vector>

class QMenu;
class QTableView;

namespace aethrian::ui {

class MainWindow;

// The table-wide commands of the NPC and ITEM pop-up menus: search, find next, sort and the
// clean-up commands. The ITEM menu is shared with the SKILLData Editor and Pet1 tables: search and
// sort act on the table the menu was opened on (with the NPC table's comparisons there); its other
// commands belong to the ITEM table and are disabled elsewhere.
class TableCommands : public QObject {
    Q_OBJECT
  public:
    explicit TableCommands(MainWindow* window);

  private:
    TableTarget npcTarget() const;
    TableTarget menuTarget(QMenu* menu) const;
    void newSearch(const TableTarget& t);
    void findNext(const TableTarget& t);
    void sortByColumn(const TableTarget& t);
    void select(const TableTarget& t, size_t row);
    size_t selectedColumn(const TableTarget& t) const;

    MainWindow* window_;
    std::vector<TableTarget> targets_; // NPC, ITEM, SKILL, pet
    // The name each table's search looks for, by its page.
    QHash<const QWidget*, QString> searches_;
};

} // namespace aethrian::ui
