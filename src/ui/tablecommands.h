#pragma once

#include "ui/commandplan.h"
#include "ui/tabletarget.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

namespace aethrian::ui {

class WindowParts;

// The table-wide commands of the editor tables' pop-up menus: search, find next, sort and the
// clean-up commands. Each acts on the table it is given (the command table decides which); the
// planners return the edit and leave applying and recording it to the command manager.
class TableCommands : public QObject {
    Q_OBJECT
  public:
    explicit TableCommands(WindowParts* window);

    void newSearch(const TableTarget& t);
    void findNext(const TableTarget& t);
    std::optional<CommandPlan> planSort(const TableTarget& t) const;
    std::optional<CommandPlan> planFill(const TableTarget& t) const;
    std::optional<CommandPlan> planRound(const TableTarget& t) const;
    // The drops of one item taken out of the current record's drop list.
    std::optional<CommandPlan> planRemoveDrop(const TableTarget& t) const;
    // "Correct list drops": the groups whose shares sum over 100, among the records the filter
    // shows, scaled to 100 once the user has seen which records change and agreed.
    std::optional<CommandPlan> planCorrectDrops(const TableTarget& t) const;

  private:
    void select(const TableTarget& t, size_t row);
    size_t selectedColumn(const TableTarget& t) const;

    WindowParts* window_;
    // The name each table's search looks for, by its page.
    QHash<const QWidget*, QString> searches_;
};

} // namespace aethrian::ui
