#include "ui/tablecommands.h"

#include "editing/cleanup.h"
#include "records/tablesort.h"
#include "ui/mainwindow.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/petpage.h"

#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTableView>
#include <QTimer>

namespace aethrian::ui {

TableCommands::TableCommands(MainWindow* window)
    : QObject(window), window_(window), targets_(tableTargets(window)) {
    const auto on = [this](const char* name, auto fn) {
        connect(window_->action(QString::fromLatin1(name)), &QAction::triggered, this, fn);
    };
    QMenu* itemMenu = window_->popupMenu(QStringLiteral("PopupMenu3"));
    on("Search1", [this] { newSearch(npcTarget()); });
    on("Findnext1", [this] { findNext(npcTarget()); });
    on("SortbyID1", [this] { sortByColumn(npcTarget()); });
    on("NewSearch1", [this, itemMenu] { newSearch(menuTarget(itemMenu)); });
    on("Findnext2", [this, itemMenu] { findNext(menuTarget(itemMenu)); });
    on("SortbyID2", [this, itemMenu] { sortByColumn(menuTarget(itemMenu)); });

    on("RoundcolumntoINTEGER1", [this] {
        const TableTarget t = npcTarget();
        runGuarded(window_, [&] {
            LogListSink log(t.log);
            const size_t column = selectedColumn(t);
            TableEdit edit = roundColumn(t.model->table(), column, window_->workspace().divider,
                                         log, window_->npcEditor()->shownRows());
            t.model->apply(std::move(edit),
                           recipeStep(t.filterBar->whereTexts(),
                                      RoundStep{recipeColumn(t.model->table(), column)}));
        });
    });
    on("Fillwith1", [this] {
        const TableTarget t = npcTarget();
        runGuarded(window_, [&] {
            const std::optional<QString> text =
                askText(window_, QStringLiteral("Fill with:"), QStringLiteral("String:"), {});
            LogListSink log(t.log);
            if (!text)
                return;
            const size_t column = selectedColumn(t);
            TableEdit edit = fillColumn(t.model->table(), column, text->toStdString(),
                                        window_->npcEditor()->shownRows(), log);
            t.model->apply(
                std::move(edit),
                recipeStep(t.filterBar->whereTexts(),
                           FillStep{recipeColumn(t.model->table(), column), text->toStdString()}));
        });
    });
}

TableTarget TableCommands::npcTarget() const {
    return targets_[0];
}

TableTarget TableCommands::menuTarget(QMenu* menu) const {
    // Opened by a right click: the table it was opened on; by a shortcut: the table with the focus.
    auto* source = qobject_cast<QTableView*>(menu->property("sourceWidget").value<QObject*>());
    if (auto* focused = qobject_cast<QTableView*>(QApplication::focusWidget()))
        if (!menu->isVisible() && focused->actions().contains(menu->actions().first()))
            source = focused;
    for (const TableTarget& t : targets_)
        if (source && source == t.view)
            return t;
    return targets_[1]; // the ITEM table's own menu
}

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
        askText(window_, QStringLiteral("Search for a name:"), QStringLiteral("Name:"), searchText);
    if (!text)
        return;
    searchText = *text;
    if (text->isEmpty()) {
        showMessage(window_, QStringLiteral("You must insert a name to search"));
        return;
    }
    if (const size_t row = findName(t.model->table(), text->toStdString()))
        select(t, row);
}

void TableCommands::findNext(const TableTarget& t) {
    const QString searchText = searches_.value(t.page);
    if (searchText.isEmpty()) {
        showMessage(window_, QStringLiteral("You must first search something..."));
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

void TableCommands::sortByColumn(const TableTarget& t) {
    runGuarded(window_, [&] {
        const size_t column = selectedColumn(t);
        // The ITEM table sorts by its own rules; the skill and pet tables by the NPC table's.
        const SortRule rule =
            t.page == window_->itemEditor() ? itemSortRule(column) : npcSortRule(column);
        t.model->document().apply(
            sortTable(t.model->table(), column, rule, window_->workspace().divider));
    });
}

} // namespace aethrian::ui
