#include "ui/pages/droppanel.h"

#include "app/numbers.h"
#include "recipes/reciperecorder.h"
#include "records/table/droplist.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/pages/tablepage.h"
#include "ui/widgets/filterbar.h"
#include "ui/windowparts.h"
#include "ui/workspace.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace aethrian::ui {

namespace {

// Where an item of the tree stands in the record's lists.
constexpr int kListRole = Qt::UserRole;      // the list's column
constexpr int kGroupRole = Qt::UserRole + 1; // from 1; 0 in a flat list
constexpr int kEntryRole = Qt::UserRole + 2; // from 1; 0 for a list or a group

const QColor kMarked(0xC0, 0x20, 0x20);

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// As `aethrian-cli drops` prints it, with the window's decimal divider.
QString perKillText(const std::string& groupChance, const std::string& share, bool grouped,
                    char divider) {
    const auto chance = perKillChance(groupChance, share, grouped, divider);
    return chance ? text(formatGeneral(*chance, 15, divider)) + QLatin1Char('%') : QString();
}

void place(QTreeWidgetItem* item, size_t column, size_t group, size_t entry) {
    constexpr int ListColumn = DropPanel::ListColumn;
    item->setData(ListColumn, kListRole, static_cast<qulonglong>(column));
    item->setData(ListColumn, kGroupRole, static_cast<qulonglong>(group));
    item->setData(ListColumn, kEntryRole, static_cast<qulonglong>(entry));
}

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
    tree_->setAccessibleDescription(
        QStringLiteral("Lists, groups and entries; F2 edits a group's chance or an entry's item, "
                       "min, max and share"));
    tree_->setColumnCount(ColumnCount);
    tree_->setHeaderLabels({QStringLiteral("List / group"), QStringLiteral("Group chance"),
                            QStringLiteral("Item"), QStringLiteral("Min"), QStringLiteral("Max"),
                            QStringLiteral("Share"), QStringLiteral("Per kill")});
    tree_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::DoubleClicked |
                           QAbstractItemView::SelectedClicked);
    tree_->setSelectionBehavior(QAbstractItemView::SelectItems);
    tree_->setUniformRowHeights(true);
    tree_->header()->setStretchLastSection(false);
    connect(tree_, &QTreeWidget::itemChanged, this, &DropPanel::edited);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(title_);
    layout->addWidget(tree_, 1);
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
    connect(this, &QDockWidget::visibilityChanged, this, soon);
    TableModel* items = &window_->workspace().itemModel;
    const auto stale = [this] {
        itemsStale_ = true;
        scheduleRefresh();
    };
    connect(items, &QAbstractItemModel::dataChanged, this, stale);
    connect(items, &QAbstractItemModel::modelReset, this, stale);
    connect(items, &QAbstractItemModel::rowsInserted, this, stale);
    connect(items, &QAbstractItemModel::rowsRemoved, this, stale);

    window->qtWindow()->addDockWidget(Qt::RightDockWidgetArea, this);
    hide();
    refresh();
}

void DropPanel::scheduleRefresh() {
    if (pending_)
        return;
    pending_ = true;
    QMetaObject::invokeMethod(this, &DropPanel::refresh, Qt::QueuedConnection);
}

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
    pending_ = false;
    // Hidden, it follows nothing: shown again, it catches up.
    if (isHidden())
        return;
    building_ = true;
    tree_->clear();
    const Table& npc = window_->workspace().npcModel.table();
    const QModelIndex current = npcPage_->view()->currentIndex();
    row_ = 0;
    if (current.isValid() && !npcPage_->view()->isRowHidden(current.row()) &&
        static_cast<size_t>(current.row()) + 1 < npc.rowCount())
        row_ = static_cast<size_t>(current.row()) + 1;
    if (row_ == 0) {
        title_->setText(QStringLiteral("No NPC is current"));
        building_ = false;
        return;
    }
    title_->setText(QStringLiteral("NPC ID: %1 %2")
                        .arg(text(npc.cell(row_, kIdColumn)), text(npc.cell(row_, kNameColumn))));
    const char divider = window_->workspace().divider;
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
    for (const DropListColumn& list : dropListColumns()) {
        if (list.column >= npc.colCount())
            continue;
        const std::string& cell = npc.cell(row_, list.column);
        auto* top = new QTreeWidgetItem(tree_);
        top->setText(ListColumn, QStringLiteral("%1 (%2)").arg(QString::fromLatin1(list.word),
                                                               text(npc.cell(0, list.column))));
        place(top, list.column, 0, 0);
        const std::optional<DropList> parts = readDropList(cell, list.grouped);
        if (!parts) {
            top->setForeground(ListColumn, kMarked);
            // A tooltip takes markup: the cell's text is shown as the text it is.
            top->setToolTip(ListColumn, QStringLiteral("<qt>Does not read as a drop list: %1</qt>")
                                            .arg(text(cell).toHtmlEscaped()));
            continue;
        }
        for (size_t i = 0; i < parts->entries.size(); ++i)
            place(entryItem(top, parts->entries[i], {}, false), list.column, 0, i + 1);
        for (size_t g = 0; g < parts->groups.size(); ++g) {
            const DropGroup& group = parts->groups[g];
            auto* gi = new QTreeWidgetItem(top);
            gi->setText(ListColumn, QStringLiteral("group %1").arg(g + 1));
            gi->setText(GroupChance, text(group.chance));
            gi->setFlags(gi->flags() | Qt::ItemIsEditable);
            place(gi, list.column, g + 1, 0);
            if (const std::optional<ShareSum> sum = dropGroupShareSum(group, divider)) {
                gi->setText(Share, QStringLiteral("sum ") + text(sum->text));
                if (sum->over) {
                    gi->setForeground(Share, kMarked);
                    gi->setToolTip(Share, QStringLiteral("The shares sum over 100: Correct list "
                                                         "drops scales them to 100"));
                }
            }
            for (size_t i = 0; i < group.entries.size(); ++i)
                place(entryItem(gi, group.entries[i], group.chance, true), list.column, g + 1,
                      i + 1);
        }
    }
    tree_->expandAll();
    for (int c = 0; c < ColumnCount; ++c)
        tree_->resizeColumnToContents(c);
    building_ = false;
}

void DropPanel::edited(QTreeWidgetItem* item, int column) {
    if (building_)
        return;
    DropPlace at{static_cast<size_t>(item->data(ListColumn, kListRole).toULongLong()),
                 static_cast<size_t>(item->data(ListColumn, kGroupRole).toULongLong()),
                 static_cast<size_t>(item->data(ListColumn, kEntryRole).toULongLong())};
    const bool isGroup = at.entry == 0;
    DropField field;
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
        if (field == DropField::Min || field == DropField::Max || field == DropField::Chance) {
            DropEntryChange change;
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
