#include "ui/tablecommands.h"

#include "editing/cleanup.h"
#include "editing/dropshares.h"
#include "editing/removedrop.h"
#include "records/conditions/condition.h"
#include "records/table/tablesort.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QTableView>
#include <QTimer>

#include <set>

namespace aethrian::ui {

TableCommands::TableCommands(WindowParts* window) : QObject(window->qtWindow()), window_(window) {}

size_t TableCommands::selectedColumn(const TableTarget& t) const {
    int col = -1;
    for (const QModelIndex& i : t.view->selectionModel()->selectedIndexes())
        if (col < 0 || i.column() < col)
            col = i.column();
    if (col < 0)
        col = t.view->currentIndex().isValid() ? t.view->currentIndex().column() : 0;
    return static_cast<size_t>(col);
}

void TableCommands::select(const TableTarget& t, size_t row) {
    const QModelIndex at = t.model->index(static_cast<int>(row) - 1, static_cast<int>(kNameColumn));
    t.view->setCurrentIndex(at);
    t.view->scrollTo(at);
    // Opened for editing once the handler has returned, so the menu is gone.
    QTimer::singleShot(0, t.view, [view = t.view, at] { view->edit(at); });
}

void TableCommands::newSearch(const TableTarget& t) {
    QString& searchText = searches_[t.page];
    const std::optional<QString> text =
        askText(window_->qtWindow(), QStringLiteral("Search for a name:"), QStringLiteral("Name:"),
                searchText);
    if (!text)
        return;
    searchText = *text;
    if (text->isEmpty()) {
        showMessage(window_->qtWindow(), QStringLiteral("You must insert a name to search"));
        return;
    }
    if (const size_t row = findName(t.model->table(), text->toStdString()))
        select(t, row);
}

void TableCommands::findNext(const TableTarget& t) {
    const QString searchText = searches_.value(t.page);
    if (searchText.isEmpty()) {
        showMessage(window_->qtWindow(), QStringLiteral("You must first search something..."));
        return;
    }
    int top = -1;
    for (const QModelIndex& i : t.view->selectionModel()->selectedIndexes())
        if (top < 0 || i.row() < top)
            top = i.row();
    if (top < 0)
        top = t.view->currentIndex().isValid() ? t.view->currentIndex().row() : 0;
    // View row `top` is grid row top + 1; the search starts after it.
    if (const size_t row =
            findName(t.model->table(), searchText.toStdString(), static_cast<size_t>(top) + 2))
        select(t, row);
}

std::optional<CommandPlan> TableCommands::planSort(const TableTarget& t) const {
    const size_t column = selectedColumn(t);
    // The ITEM table sorts by its own rules; the skill and pet tables by the NPC table's.
    const SortRule rule =
        t.page == window_->itemEditor() ? itemSortRule(column) : npcSortRule(column);
    return CommandPlan{sortTable(t.model->table(), column, rule, window_->workspace().divider)};
}

std::optional<CommandPlan> TableCommands::planFill(const TableTarget& t) const {
    const size_t column = selectedColumn(t);
    const Table& table = t.model->table();
    const RowSubset rows = t.shownRows(); // a filter that has not chosen them refuses first
    // The prompt names the column and the records the text goes into, which under a filter are
    // only those shown.
    const std::optional<QString> text =
        askText(window_->qtWindow(), QStringLiteral("Fill with:"),
                columnReach(table, column, rows) + QStringLiteral("\nString:"), {});
    LogListSink log(t.log);
    if (!text)
        return std::nullopt;
    // Read again: the filter may have run while the prompt was open.
    return CommandPlan{fillColumn(table, column, text->toStdString(), t.shownRows(), log),
                       FillStep{recipeColumn(table, column), text->toStdString()}};
}

std::optional<CommandPlan> TableCommands::planRound(const TableTarget& t) const {
    LogListSink log(t.log);
    const size_t column = selectedColumn(t);
    const Table& table = t.model->table();
    const RowSubset rows = t.shownRows();
    // Round asks nothing: its log names what it reaches before its own lines.
    log.add(columnReach(table, column, rows).toStdString() + ":");
    return CommandPlan{roundColumn(table, column, window_->workspace().divider, log, rows),
                       RoundStep{recipeColumn(table, column)}};
}

std::optional<CommandPlan> TableCommands::planRemoveDrop(const TableTarget& t) const {
    const auto [row, col] = selectedCell(qobject_cast<const TablePage*>(t.page));
    if (row == 0 || col < kFirstDropListColumn || col > kLastDropListColumn) {
        showMessage(window_->qtWindow(), QStringLiteral("Select a drop-list cell of an NPC"));
        return std::nullopt;
    }
    const std::optional<QString> item =
        askText(window_->qtWindow(), QStringLiteral("Remove drop"), QStringLiteral("Item:"), {});
    if (!item || item->isEmpty())
        return std::nullopt;
    LogListSink log(t.log);
    // The record's drop lists, as the recipe's remove-drop over a where naming the record.
    return CommandPlan{removeDropFromDatabase(t.model->table(), item->toStdString(), log,
                                              RowSubset::shown({row}, "")),
                       RemoveDropStep{item->toStdString()}, row};
}

namespace {

// Keeps a plan's findings until the user has agreed to the plan: a cancelled correction logs
// nothing.
class HeldFindings : public Log {
  public:
    void add(const std::string& line) override {
        Finding f;
        f.message = line;
        found(f);
    }
    void found(const Finding& finding) override { findings.push_back(finding); }
    std::vector<Finding> findings;
};

} // namespace

std::optional<CommandPlan> TableCommands::planCorrectDrops(const TableTarget& t) const {
    const Table& table = t.model->table();
    HeldFindings held;
    TableEdit edit = correctDropShares(table, window_->workspace().divider, held, t.shownRows());
    if (edit.cells.empty()) {
        showMessage(window_->qtWindow(),
                    QStringLiteral("No drop group's shares sum over 100: nothing to correct."));
        return std::nullopt;
    }
    std::set<size_t> records;
    for (const CellChange& c : edit.cells)
        records.insert(c.row);
    QStringList lines;
    for (const Finding& f : held.findings)
        lines << QString::fromUtf8(f.message).trimmed();
    const QString question =
        QStringLiteral("Scale the shares of these groups to 100 (%1 record(s))?\n\n%2")
            .arg(records.size())
            .arg(lines.join(QLatin1Char('\n')));
    if (!askYesNo(window_->qtWindow(), question))
        return std::nullopt;
    LogListSink log(t.log, &table);
    for (const Finding& f : held.findings)
        log.found(f);
    return CommandPlan{std::move(edit), CorrectDropsStep{}};
}

} // namespace aethrian::ui
