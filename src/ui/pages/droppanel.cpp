/*
 * Shows the drop lists of the NPC page's current record as a tree: one top item per list column,
 * then its groups, then its entries. Each tree item stores its place (column, group, entry and
 * shape) in item data roles. Edits read their place back from those roles. Typing into a cell
 * becomes setDropValue, and adding, removing or moving goes through applyShapeEdit. Both apply a
 * TableEdit and a recipe step to the NPC model. Changes to the current row, the NPC model, the
 * filter, the itemdata model or the dock's visibility queue a single refresh per event-loop turn.
 * The refresh rebuilds the whole tree and puts the keyboard back near where it was. Item names
 * from the itemdata are cached and rebuilt only when marked stale.
 */
#include "ui/pages/droppanel.h"

#include "app/numbers.h"
#include "editing/dropedits.h"
#include "recipes/reciperecorder.h"
#include "records/table/droplist.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/dropaddbar.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QAction>
#include <QCompleter>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace aethrian::ui {

namespace {

// Where an item of the tree stands in the record's lists.
constexpr int kListRole = Qt::UserRole;      // the list's column
// Group and entry numbers count from 1, so 0 can mean "none".
constexpr int kGroupRole = Qt::UserRole + 1; // from 1; 0 in a flat list
constexpr int kEntryRole = Qt::UserRole + 2; // from 1; 0 for a list or a group
constexpr int kShapeRole = Qt::UserRole + 3; // the list's shape: grouped, flat, or unreadable
enum Shape { Unreadable, Flat, Grouped };

// Used to mark unknown items, lists that do not read, and group shares that sum over 100.
const QColor kMarked(0xC0, 0x20, 0x20);

// The rows a record's lists show at most. A list in a server's files holds a few dozen entries; a
// cell of tens of thousands would stop the window for seconds at every record it passes.
constexpr size_t kMostRows = 500;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// As `aethrian-cli drops` prints it, with the window's decimal divider.
QString perKillText(const std::string& groupChance, const std::string& share, bool grouped,
                    char divider) {
    // When perKillChance gives no value, the Per kill cell is left empty.
    const auto chance = perKillChance(groupChance, share, grouped, divider);
    return chance ? text(formatGeneral(*chance, 15, divider)) + QLatin1Char('%') : QString();
}

// Writes the item's place into ListColumn's data roles. placeOf reads the place back from there,
// and edited() reads the three numbers directly.
void place(QTreeWidgetItem* item, size_t column, size_t group, size_t entry, Shape shape) {
    constexpr int ListColumn = DropPanel::ListColumn;
    item->setData(ListColumn, kListRole, static_cast<qulonglong>(column));
    item->setData(ListColumn, kGroupRole, static_cast<qulonglong>(group));
    item->setData(ListColumn, kEntryRole, static_cast<qulonglong>(entry));
    item->setData(ListColumn, kShapeRole, static_cast<int>(shape));
}

// The item's box completes the names of the loaded itemdata; the other columns edit as text.
class ItemNameDelegate : public QStyledItemDelegate {
  public:
    explicit ItemNameDelegate(DropPanel* panel) : QStyledItemDelegate(panel), panel_(panel) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setObjectName(QStringLiteral("DropItemEditor"));
            line->setAccessibleName(QStringLiteral("Item name"));
            // itemCompleter() rebuilds the names first if itemdata changed, so each new editor
            // completes from the current names.
            line->setCompleter(panel_->itemCompleter());
        }
        return editor;
    }

  private:
    DropPanel* panel_;
};

const QString kKeys = QStringLiteral(
    "F2: edit the value. Insert: add an entry to the group or flat list. Alt+Insert: add a group. "
    "Delete: remove the entry or group. Ctrl+M: move the entry to another group. Ctrl+Z, Ctrl+Y: "
    "undo, redo. The menu key: these actions.");

} // namespace

DropPanel::DropPanel(WindowParts* window, TablePage* npcPage)
    : QDockWidget(QStringLiteral("Drops"), window->qtWindow()), window_(window), npcPage_(npcPage) {
    setObjectName(QStringLiteral("DropDock"));
    auto* body = new QWidget(this);
    title_ = new QLabel(body);
    title_->setObjectName(QStringLiteral("DropRecord"));
    // A record's name is the file's text, never markup.
    title_->setTextFormat(Qt::PlainText);
    tree_ = new QTreeWidget(body);
    tree_->setObjectName(QStringLiteral("DropTree"));
    tree_->setAccessibleName(QStringLiteral("Drop lists of the current NPC"));
    tree_->setAccessibleDescription(QStringLiteral("Lists, groups and entries. ") + kKeys);
    tree_->setToolTip(kKeys);
    tree_->setColumnCount(ColumnCount);
    tree_->setHeaderLabels({QStringLiteral("List / group"), QStringLiteral("Group chance"),
                            QStringLiteral("Item"), QStringLiteral("Min"), QStringLiteral("Max"),
                            QStringLiteral("Share"), QStringLiteral("Per kill")});
    // Editing starts from F2, a double click, or a click on an item that is already selected.
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::SelectedClicked);
    // Single cells are selected, so the current column tells edited() and restoreFocus() which
    // value is meant.
    tree_->setSelectionBehavior(QAbstractItemView::SelectItems);
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(false);
    // itemChanged also fires for every setText made while the tree is being built. edited() skips
    // those calls through building_.
    connect(tree_, &QTreeWidget::itemChanged, this, &DropPanel::edited);
    names_ = new QStringListModel(this);
    completer_ = new QCompleter(names_, this);
    completer_->setObjectName(QStringLiteral("DropItemNames"));
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    // This tells the completer that its model is sorted case-insensitively. itemCompleter() sorts
    // the names the same way.
    completer_->setModelSorting(QCompleter::CaseInsensitivelySortedModel);
    tree_->setItemDelegateForColumn(Item, new ItemNameDelegate(this));
    addBar_ = new DropAddBar(body);
    addBar_->setCompleter(completer_);
    connect(addBar_, &DropAddBar::submitted, this, &DropPanel::submitAdd);
    connect(addBar_, &DropAddBar::closed, tree_, [this] { tree_->setFocus(); });
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(title_);
    layout->addWidget(tree_, 1);
    layout->addWidget(addBar_);

    // The shape edits act on the tree's current item, from their keys while the tree has the
    // focus (a key typed into a box stays the box's) or from its context menu.
    const auto treeAction = [this](const char* name, const QString& caption, QKeySequence keys,
                                   void (DropPanel::*run)()) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        // WidgetShortcut on the tree means these keys act only while the tree itself has the
        // focus, so Delete in a box of the add form stays that box's key.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, run);
        tree_->addAction(action);
        return action;
    };
    addEntry_ = treeAction("DropAddEntry", QStringLiteral("Add &entry..."),
                           QKeySequence(Qt::Key_Insert), &DropPanel::addEntryHere);
    addGroup_ = treeAction("DropAddGroup", QStringLiteral("Add &group..."),
                           QKeySequence(Qt::ALT | Qt::Key_Insert), &DropPanel::addGroupHere);
    remove_ = treeAction("DropRemove", QStringLiteral("&Remove"), QKeySequence(Qt::Key_Delete),
                         &DropPanel::removeCurrent);
    move_ = treeAction("DropMove", QStringLiteral("&Move to group..."),
                       QKeySequence(Qt::CTRL | Qt::Key_M), &DropPanel::moveCurrent);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("DropMenu"));
    menu->addActions({addEntry_, addGroup_, remove_, move_});
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The enabled states are recomputed first, so the menu matches the item under the pointer.
    connect(tree_, &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& at) {
        updateActions();
        menu->popup(tree_->viewport()->mapToGlobal(at));
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, &DropPanel::updateActions);
    setWidget(body);
    setFocusProxy(tree_);
    // The edits made here are the NPC table's: Ctrl+Z and Ctrl+Y in the panel go back and forth
    // in its history, as they do on its page, which the focus has left.
    const auto history = [this](const char* name, QKeySequence keys, bool back) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, [this, back] {
            runGuarded(this, [this, back] {
                RecordDocument& d = window_->workspace().npcModel.document();
                // The refusal comes before the undo or redo, so a document held by a job is never
                // changed from here.
                d.refuseWhileHeld();
                if (back ? d.canUndo() : d.canRedo())
                    back ? d.undo() : d.redo();
            });
        });
        addAction(action);
    };
    history("DropUndo", QKeySequence(QKeySequence::Undo), true);
    history("DropRedo", QKeySequence(Qt::CTRL | Qt::Key_Y), false);

    // Whatever changes the current record or its cells shows the lists again, once per turn of
    // the event loop however many signals one change sends.
    const auto soon = [this] { scheduleRefresh(); };
    QTableView* view = npcPage_->view();
    TableModel* npc = &window_->workspace().npcModel;
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, soon);
    connect(npc, &QAbstractItemModel::dataChanged, this, soon);
    connect(npc, &QAbstractItemModel::modelReset, this, soon);
    connect(npc, &QAbstractItemModel::layoutChanged, this, soon);
    connect(npc, &QAbstractItemModel::rowsInserted, this, soon);
    connect(npc, &QAbstractItemModel::rowsRemoved, this, soon);
    connect(npcPage_->filterBar(), &FilterBar::filterApplied, this, soon);
    // A hidden panel skips its refreshes, so becoming visible again is what brings it up to date.
    connect(this, &QDockWidget::visibilityChanged, this, soon);
    TableModel* items = &window_->workspace().itemModel;
    // Any change to itemdata marks both caches stale: the set used to mark unknown items and the
    // completer's name list.
    const auto stale = [this] {
        itemsStale_ = true;
        namesStale_ = true;
        scheduleRefresh();
    };
    connect(items, &QAbstractItemModel::dataChanged, this, stale);
    connect(items, &QAbstractItemModel::modelReset, this, stale);
    connect(items, &QAbstractItemModel::rowsInserted, this, stale);
    connect(items, &QAbstractItemModel::rowsRemoved, this, stale);

    window->qtWindow()->addDockWidget(Qt::RightDockWidgetArea, this);
    hide();
    // The dock is hidden at this point, so this refresh returns at once. Showing the dock later
    // sends visibilityChanged, which queues the first real build.
    refresh();
}

// pending_ merges signals: the first one queues a refresh, and later ones return until that
// refresh runs and clears the flag.
void DropPanel::scheduleRefresh() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &DropPanel::refresh, Qt::QueuedConnection);
}

// The itemdata's name column is read from row 1 onward, skipping the header row, and the names are
// matched exactly. An itemdata without that column gives an empty set.
bool DropPanel::knownItem(const std::string& name) {
    if (itemsStale_) {
        items_.clear();
        const Table& items = window_->workspace().itemModel.table();
        for (size_t r = 1; r < items.rowCount(); ++r)
            if (kNameColumn < items.colCount())
                items_.insert(items.cell(r, kNameColumn));
        itemsStale_ = false;
    }
    return items_.count(name) != 0;
}

void DropPanel::refresh() {
    // The flag is cleared first, so a signal sent during this refresh queues another one.
    pending_ = false;
    // Hidden, it follows nothing: shown again, it catches up.
    if (isHidden())
        return;
    // The tree is built again: the place the keyboard was at stays current, or the one an edit
    // asked for.
    if (!focus_)
        if (const std::optional<Place> at = currentPlace())
            focus_ = {*at, std::max(tree_->currentColumn(), 0)};
    // While this is set, edited() ignores the itemChanged signals sent by the setText and setFlags
    // calls on new items.
    building_ = true;
    tree_->clear();
    const Table& npc = window_->workspace().npcModel.table();
    // The table's row 0 is the header, so table row = view row + 1. For example, view row 4 is
    // table row 5 and needs rowCount() > 5. A current row hidden by the filter, or missing, leaves
    // row_ at 0, which means no NPC.
    const QModelIndex current = npcPage_->view()->currentIndex();
    const size_t shown = row_;
    row_ = 0;
    if (current.isValid() && !npcPage_->view()->isRowHidden(current.row()) &&
        static_cast<size_t>(current.row()) + 1 < npc.rowCount())
        row_ = static_cast<size_t>(current.row()) + 1;
    // The form's saved place, addTo_, belongs to the record that was shown, so the form closes
    // when the record changes.
    if (row_ != shown)
        addBar_->hide(); // its place was another record's
    if (row_ == 0) {
        title_->setText(QStringLiteral("No NPC is current"));
        building_ = false;
        focus_.reset();
        updateActions();
        return;
    }
    title_->setText(QStringLiteral("NPC ID: %1 %2")
                        .arg(text(npc.cell(row_, kIdColumn)), text(npc.cell(row_, kNameColumn))));
    const char divider = window_->workspace().divider;
    // When itemdata holds no rows beyond its header, no item is marked as unknown.
    const bool checkItems = window_->workspace().itemModel.table().rowCount() > 1;
    const auto entryItem = [&](QTreeWidgetItem* parent, const DropItem& e,
                               const std::string& groupChance, bool grouped) {
        auto* it = new QTreeWidgetItem(parent);
        it->setText(Item, text(e.item));
        it->setText(Min, text(e.min));
        it->setText(Max, text(e.max));
        it->setText(Share, text(e.chance));
        it->setText(PerKill, perKillText(groupChance, e.chance, grouped, divider));
        if (checkItems && !knownItem(e.item)) {
            it->setForeground(Item, kMarked);
            it->setToolTip(Item, QStringLiteral("Not in the loaded itemdata"));
        }
        it->setFlags(it->flags() | Qt::ItemIsEditable);
        return it;
    };
    // One budget is shared by all the record's lists, and groups count as rows too.
    size_t rows = 0;
    for (const DropListColumn& list : dropListColumns()) {
        if (list.column >= npc.colCount())
            continue;
        const std::string& cell = npc.cell(row_, list.column);
        auto* top = new QTreeWidgetItem(tree_);
        top->setText(ListColumn, QStringLiteral("%1 (%2)").arg(QString::fromLatin1(list.word),
                                                               text(npc.cell(0, list.column))));
        // A cell that does not read gives nullopt. Its top item then gets no children and the
        // Unreadable shape, which disables every action on it.
        const std::optional<DropList> parts = readDropList(cell, list.grouped);
        if (!parts) {
            place(top, list.column, 0, 0, Unreadable);
            top->setForeground(ListColumn, kMarked);
            // A tooltip takes markup: the cell's text is shown as the text it is.
            top->setToolTip(ListColumn, QStringLiteral("<qt>Does not read as a drop list: %1</qt>")
                                            .arg(text(cell).toHtmlEscaped()));
            continue;
        }
        const Shape shape = parts->grouped ? Grouped : Flat;
        place(top, list.column, 0, 0, shape);
        // Past the budget one line says how many rows are left out; it edits nothing.
        const auto leftOut = [&](QTreeWidgetItem* parent, size_t count) {
            auto* more = new QTreeWidgetItem(parent);
            more->setText(ListColumn, QStringLiteral("%1 more not shown").arg(count));
            more->setToolTip(ListColumn, QStringLiteral("Too many to show here: the table's cell "
                                                        "holds them, unchanged"));
            // The "not shown" line stores group 0, entry 0 and the Unreadable shape, so it offers
            // no actions and is never offered as a group to move to.
            place(more, list.column, 0, 0, Unreadable);
        };
        for (size_t i = 0; i < parts->entries.size(); ++i) {
            // For example, if the first list shows 498 entries and the next has 5, that list shows
            // 2 entries (rows 499 and 500) and then "3 more not shown".
            if (++rows > kMostRows) {
                leftOut(top, parts->entries.size() - i);
                break;
            }
            place(entryItem(top, parts->entries[i], {}, false), list.column, 0, i + 1, shape);
        }
        for (size_t g = 0; g < parts->groups.size(); ++g) {
            if (++rows > kMostRows) {
                leftOut(top, parts->groups.size() - g);
                break;
            }
            const DropGroup& group = parts->groups[g];
            auto* gi = new QTreeWidgetItem(top);
            gi->setText(ListColumn, QStringLiteral("group %1").arg(g + 1));
            gi->setText(GroupChance, text(group.chance));
            gi->setFlags(gi->flags() | Qt::ItemIsEditable);
            place(gi, list.column, g + 1, 0, shape);
            // dropGroupShareSum can give no sum, and then the group's Share cell stays empty.
            if (const std::optional<ShareSum> sum = dropGroupShareSum(group, divider)) {
                gi->setText(Share, QStringLiteral("sum ") + text(sum->text));
                if (sum->over) {
                    gi->setForeground(Share, kMarked);
                    gi->setToolTip(Share, QStringLiteral("The shares sum over 100: Correct list "
                                                         "drops scales them to 100"));
                }
            }
            for (size_t i = 0; i < group.entries.size(); ++i) {
                if (++rows > kMostRows) {
                    leftOut(gi, group.entries.size() - i);
                    break;
                }
                place(entryItem(gi, group.entries[i], group.chance, true), list.column, g + 1,
                      i + 1, shape);
            }
        }
    }
    tree_->expandAll();
    for (int c = 0; c < ColumnCount; ++c)
        tree_->resizeColumnToContents(c);
    // focus_ is used once here and then cleared, so the next refresh reads the tree's own current
    // item again.
    if (focus_)
        restoreFocus(focus_->first, focus_->second);
    focus_.reset();
    building_ = false;
    updateActions();
}

// The top item is found by its list column, and each level clamps the wanted number. child()
// returns the parent for 0 or when there are no children, and the last child past the end. For
// example, entry 5 of a group that now holds 3 entries lands on entry 3.
void DropPanel::restoreFocus(const Place& at, int column) {
    // The place itself, else the entry before it, its group, the group before, the list: where
    // the keyboard was stays near after the place itself went.
    QTreeWidgetItem* top = nullptr;
    for (int i = 0; i < tree_->topLevelItemCount() && !top; ++i)
        if (placeOf(tree_->topLevelItem(i)).column == at.column)
            top = tree_->topLevelItem(i);
    if (!top)
        return;
    QTreeWidgetItem* best = top;
    const auto child = [](QTreeWidgetItem* parent, size_t n) {
        const size_t count = static_cast<size_t>(parent->childCount());
        return n == 0 || count == 0 ? parent
                                    : parent->child(static_cast<int>(std::min(n, count)) - 1);
    };
    if (top->childCount() > 0) {
        // A first child with group 0 means the list is flat, so at.entry counts among the top
        // item's own children.
        if (at.group == 0 && at.entry != 0 && placeOf(top->child(0)).group == 0) {
            best = child(top, at.entry); // a flat list's entry
        } else if (at.group != 0) {
            QTreeWidgetItem* group = child(top, at.group);
            // If the item found at that index is not the wanted group, for example after clamping
            // onto the "not shown" line, the focus stays on that item instead of descending.
            best = placeOf(group).group == at.group ? child(group, at.entry) : group;
        }
    }
    tree_->setCurrentItem(best, column);
}

DropPanel::Place DropPanel::placeOf(const QTreeWidgetItem* item) {
    Place at;
    at.column = static_cast<size_t>(item->data(ListColumn, kListRole).toULongLong());
    at.group = static_cast<size_t>(item->data(ListColumn, kGroupRole).toULongLong());
    at.entry = static_cast<size_t>(item->data(ListColumn, kEntryRole).toULongLong());
    const int shape = item->data(ListColumn, kShapeRole).toInt();
    at.readable = shape != Unreadable;
    at.grouped = shape == Grouped;
    return at;
}

// There is no place when the tree has no current item or no NPC is current.
std::optional<DropPanel::Place> DropPanel::currentPlace() const {
    const QTreeWidgetItem* item = tree_->currentItem();
    if (!item || row_ == 0)
        return std::nullopt;
    return placeOf(item);
}

// The names are rebuilt only when stale. Empty names and the header row are skipped.
QCompleter* DropPanel::itemCompleter() {
    if (namesStale_) {
        const Table& items = window_->workspace().itemModel.table();
        QStringList names;
        names.reserve(static_cast<qsizetype>(items.rowCount()));
        for (size_t r = 1; r < items.rowCount(); ++r)
            if (kNameColumn < items.colCount() && !items.cell(r, kNameColumn).empty())
                names << text(items.cell(r, kNameColumn));
        // Sorted as the completer searches them, so it finds a prefix by halving.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        // std::unique drops only exactly equal neighbours, so "Sword" and "sword" both stay in the
        // list.
        names.erase(std::unique(names.begin(), names.end()), names.end());
        names_->setStringList(names);
        namesStale_ = false;
    }
    return completer_;
}

// Add entry needs a readable flat list, or a group or an entry in a grouped list. Add group needs
// any place in a readable grouped list. Remove needs a group or an entry. Move needs an entry in a
// grouped list whose list holds at least one other real group.
void DropPanel::updateActions() {
    const std::optional<Place> at = currentPlace();
    const bool readable = at && at->readable;
    addEntry_->setEnabled(readable && (!at->grouped || at->group != 0));
    addGroup_->setEnabled(readable && at->grouped);
    remove_->setEnabled(readable && (at->group != 0 || at->entry != 0));
    bool another = false;
    if (readable && at->grouped && at->entry != 0) {
        const QTreeWidgetItem* group = tree_->currentItem()->parent();
        const QTreeWidgetItem* top = group ? group->parent() : nullptr;
        for (int g = 0; top && g < top->childCount() && !another; ++g)
            another = top->child(g) != group && placeOf(top->child(g)).group != 0;
    }
    move_->setEnabled(another);
}

// The enabled states are checked again here, because the keys and the menu can be used while those
// states lag the current item.
void DropPanel::openAdd(bool group) {
    updateActions();
    const std::optional<Place> at = currentPlace();
    if (!at || !(group ? addGroup_ : addEntry_)->isEnabled())
        return;
    // The form's target is the current list, plus the current group when adding an entry. It stays
    // fixed until the next open, so moving the keyboard in the tree does not change where Add
    // writes.
    addTo_ = *at;
    addTo_.entry = 0;
    addGroupMode_ = group;
    const Table& npc = window_->workspace().npcModel.table();
    QString where = QStringLiteral("New %1 in %2")
                        .arg(group ? QStringLiteral("group") : QStringLiteral("entry"),
                             text(npc.cell(0, at->column)));
    if (group)
        addTo_.group = 0;
    else if (at->group != 0)
        where += QStringLiteral(" group %1").arg(at->group);
    // A new group's single entry takes the whole draw, as Add drop writes it.
    addBar_->open(where, group, group ? QStringLiteral("100") : QString());
    itemCompleter();
}

// The wanted focus is worked out from the tree as it is now. For example, adding an entry to group
// 2, which holds 3 entries, gives group 2, entry 4. Adding a group to a list of 2 groups gives
// group 3, entry 1.
void DropPanel::submitAdd() {
    const Place to = addTo_;
    const DropItem entry = addBar_->entry();
    const std::string chance = addBar_->groupChance();
    // The new entry's place, to be current once it is shown: the end of its group or list.
    Place focus = to;
    for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* top = tree_->topLevelItem(i);
        if (placeOf(top).column != to.column)
            continue;
        const auto count = [](const QTreeWidgetItem* item) {
            return item ? static_cast<size_t>(item->childCount()) : 0;
        };
        if (addGroupMode_) {
            focus.group = count(top) + 1;
            focus.entry = 1;
        } else {
            focus.entry = 1 + count(to.group ? top->child(static_cast<int>(to.group) - 1) : top);
        }
    }
    const bool added = applyShapeEdit(
        [&](const Table& npc) {
            return addGroupMode_ ? addDropListGroup(npc, row_, to.column, chance, entry)
                                 : addDropListEntry(npc, row_, to.column, to.group, entry);
        },
        focus);
    // The form closes only when the add went through. A refused add keeps it open with the typed
    // text.
    if (added) {
        addBar_->hide();
        tree_->setFocus();
    }
}

void DropPanel::removeCurrent() {
    updateActions();
    const std::optional<Place> at = currentPlace();
    if (!at || !remove_->isEnabled())
        return;
    const Place here = *at;
    // The focus is asked for at the removed place itself. restoreFocus() then clamps to the last
    // entry or group that remains before or at it.
    applyShapeEdit(
        [&](const Table& npc) {
            return here.entry
                       ? removeDropListEntry(npc, row_, {here.column, here.group, here.entry})
                       : removeDropListGroup(npc, row_, here.column, here.group);
        },
        here);
}

void DropPanel::moveCurrent() {
    updateActions();
    const std::optional<Place> at = currentPlace();
    if (!at || !move_->isEnabled())
        return;
    const Place from = *at;
    // The move is enabled only for an entry of a grouped list, so the current item always has a
    // group as its parent and a top item above that.
    const QTreeWidgetItem* source = tree_->currentItem()->parent();
    const QTreeWidgetItem* top = source->parent();
    QStringList choices;
    std::vector<size_t> groups;
    for (int g = 0; g < top->childCount(); ++g) {
        if (top->child(g) == source || placeOf(top->child(g)).group == 0)
            continue; // the group itself, or the line saying how many are not shown
        choices << QStringLiteral("group %1 (chance %2)")
                       .arg(g + 1)
                       .arg(top->child(g)->text(GroupChance));
        groups.push_back(static_cast<size_t>(g) + 1);
    }
    const std::optional<int> chosen =
        chooseItem(this, QStringLiteral("Move the entry to:"), choices);
    // A cancelled choice, or an index outside the list, leaves the table untouched.
    if (!chosen || *chosen < 0 || static_cast<size_t>(*chosen) >= groups.size())
        return;
    const size_t to = groups[static_cast<size_t>(*chosen)];
    // Where it stands afterwards: the end of its new group, which moves up one when the group it
    // left goes.
    Place focus = from;
    // For example, moving the only entry of group 1 to group 3 removes group 1, so the old group 3
    // becomes group 2. The entry number is one past the target group's current count.
    focus.group = to - (source->childCount() == 1 && to > from.group ? 1 : 0);
    focus.entry = static_cast<size_t>(top->child(static_cast<int>(to) - 1)->childCount()) + 1;
    applyShapeEdit(
        [&](const Table& npc) {
            return moveDropListEntry(npc, row_, {from.column, from.group, from.entry}, to);
        },
        focus);
}

// The plan builds a TableEdit from the table as it is now. An empty edit counts as applied, with
// nothing written. applied turns true only once the plan gave nothing to do or the model took the
// edit, and only then is the focus place kept.
bool DropPanel::applyShapeEdit(const std::function<TableEdit(const Table&)>& plan,
                               const Place& focus) {
    bool applied = false;
    runGuarded(this, [&] {
        TableModel& model = window_->workspace().npcModel;
        const Table& npc = model.table();
        TableEdit edit = plan(npc);
        if (edit.empty()) {
            applied = true;
            return;
        }
        // As a recipe step: the cell's new text for this record, which gives it exactly where
        // no drop command says the same.
        RecipeStep step =
            recipeStep(recordWhere(npc, row_),
                       FillStep{recipeColumn(npc, edit.cells[0].col), edit.cells[0].after});
        model.apply(std::move(edit), std::move(step));
        applied = true;
    });
    if (applied)
        focus_ = {focus, std::max(tree_->currentColumn(), 0)};
    // The refresh is queued whether or not the edit went through, so a refused edit shows the
    // unchanged table again.
    scheduleRefresh();
    return applied;
}

void DropPanel::edited(QTreeWidgetItem* item, int column) {
    if (building_)
        return;
    // These are the same three numbers that place() stored when the tree was built.
    DropPlace at{static_cast<size_t>(item->data(ListColumn, kListRole).toULongLong()),
                 static_cast<size_t>(item->data(ListColumn, kGroupRole).toULongLong()),
                 static_cast<size_t>(item->data(ListColumn, kEntryRole).toULongLong())};
    const bool isGroup = at.entry == 0;
    DropField field;
    // A group row holds only its chance, and an entry row holds item, min, max and share. Text
    // typed into any other column is overwritten by the refresh.
    if (isGroup && column == GroupChance)
        field = DropField::GroupChance;
    else if (!isGroup && column == Item)
        field = DropField::Item;
    else if (!isGroup && column == Min)
        field = DropField::Min;
    else if (!isGroup && column == Max)
        field = DropField::Max;
    else if (!isGroup && column == Share)
        field = DropField::Chance;
    else {
        scheduleRefresh(); // a column that holds no value of the list: typed over, put back
        return;
    }
    const std::string value = item->text(column).toStdString();
    // row_ is copied before the edit, because a refresh can change it.
    const size_t row = row_;
    runGuarded(this, [&] {
        TableModel& model = window_->workspace().npcModel;
        const Table& npc = model.table();
        TableEdit edit = setDropValue(npc, row, at, field, value);
        if (edit.empty())
            return;
        // As a recipe step: set-drop where it gives this very cell (the item is named nowhere else
        // in the record, or takes the same value there); otherwise the cell's new text, which
        // gives it exactly.
        std::optional<RecipeOperation> step;
        // For min, max and share, the entry's item is found in the cell's text from before the
        // edit. set-drop is then tried on this row alone, with a quiet log. If it changes exactly
        // this one cell to the same text, the set-drop step replays the edit. Item and group
        // chance edits always record the cell's text instead.
        if (field == DropField::Min || field == DropField::Max || field == DropField::Chance) {
            DropEntryChange change;
            // Group 0 means a flat list, and any other group number means a grouped list.
            const std::optional<DropList> list = readDropList(edit.cells[0].before, at.group != 0);
            const std::vector<DropItem>& entries =
                at.group ? list->groups[at.group - 1].entries : list->entries;
            change.item = entries[at.entry - 1].item;
            change.group = at.group;
            (field == DropField::Min   ? change.min
             : field == DropField::Max ? change.max
                                       : change.chance) = value;
            VectorLog quiet;
            try {
                const TableEdit same =
                    setDropEntries(npc, change, quiet, RowSubset::shown({row}, ""));
                if (same.cells.size() == 1 && same.cells[0].col == at.column &&
                    same.cells[0].after == edit.cells[0].after)
                    step = SetDropStep{change};
            } catch (const OperationError&) {
                // Another list naming the item does not read: the cell's text is the step.
            }
        }
        if (!step)
            step = FillStep{recipeColumn(npc, at.column), edit.cells[0].after};
        model.apply(std::move(edit), recipeStep(recordWhere(npc, row), std::move(*step)));
    });
    // The document's change shows the new lists; a refused one shows the old again.
    scheduleRefresh();
}

} // namespace aethrian::ui
