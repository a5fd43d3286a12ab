/*
 * Builds the editor's menu bar, pop-up menus and key holders from the command table, and routes
 * every triggered item to run. The constructor lists each place with its widget, page, model and
 * editable table, builds the pop-up menus, attaches each to its places' widgets and creates the
 * key holders; buildMenuBar then adds the menu bar and starts watchForChanges. Every menu item,
 * shortcut and held key is a CommandAction in actions_, which the connected lambdas reach by
 * index. refresh sets each action's enabled and checked state from the place it would act on, and
 * run tests the same offer again before calling the command's job or applying its plan.
 */
#include "ui/commands/commandmanager.h"

#include "app/errors.h"
#include "ui/messages.h"
#include "ui/models/tablemodel.h"
#include "ui/navigation.h"
#include "ui/pages/clientitempage.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/panepage.h"
#include "ui/pages/petpage.h"
#include "ui/pages/tablepage.h"
#include "ui/recipepanel.h"
#include "ui/widgets/filterbar.h"
#include "ui/workspace.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>

namespace aethrian::ui {

CommandManager::CommandManager(CommandTools tools)
    : QObject(tools.window), tools_(std::move(tools)) {
    Workspace& w = *tools_.workspace;
    const SidePanes& panes = w.panes;
    const std::vector<TableTarget>& t = tools_.tables;
    // t[0] to t[3] are read as the NPC, item, skill and pet tables, so tools_.tables needs at
    // least four entries in that order; those four places alone carry a TableTarget, and every
    // other place has a null table.
    places_ = {
        {Place::NpcTable, t[0].view, t[0].page, t[0].model, &t[0]},
        {Place::ItemTable, t[1].view, t[1].page, t[1].model, &t[1]},
        {Place::SkillTable, t[2].view, t[2].page, t[2].model, &t[2]},
        {Place::PetTable, t[3].view, t[3].page, t[3].model, &t[3]},
        {Place::NpcCompare, tools_.npcCompare->view(), tools_.npcCompare, &w.npcCompareModel,
         nullptr},
        {Place::ItemCompare, tools_.itemCompare->view(), tools_.itemCompare, &w.itemCompareModel,
         nullptr},
        {Place::SkillCompare, tools_.skillCompare->view(), tools_.skillCompare,
         &w.skillCompareModel, nullptr},
        {Place::WeaponGrp, panes.weaponGrp->view(), panes.weaponGrp, &w.weaponGrpModel, nullptr},
        {Place::ArmorGrp, panes.armorGrp->view(), panes.armorGrp, &w.armorGrpModel, nullptr},
        {Place::EtcItemGrp, panes.etcItemGrp->view(), panes.etcItemGrp, &w.etcItemGrpModel,
         nullptr},
        {Place::ItemNames, panes.itemName->view(), panes.itemName, &w.itemNameModel, nullptr},
        {Place::NpcposPane, panes.npcpos->pane(), panes.npcpos, nullptr, nullptr},
        {Place::SkilldataPane, panes.skilldata->pane(), panes.skilldata, nullptr, nullptr},
        {Place::Window, tools_.window, tools_.window, nullptr, nullptr},
    };

    // Each pop-up menu is built once and shared by all the places its layout names, so info() must
    // find every place a layout lists: its result is used here without a null check.
    for (const MenuLayout& layout : popupMenuLayouts()) {
        QMenu* menu = buildMenu(layout, tools_.window);
        popups_.insert(QString::fromLatin1(layout.name), menu);
        for (Place place : layout.places)
            attachPopup(info(place)->widget, menu);
    }
    // A key holder gives a command a key without a visible menu item: either a bare QShortcut or a
    // QAction that holdKey places by the command's key scope.
    for (const KeyHolder& holder : keyHolders()) {
        const Command* command = findCommand(holder.command);
        Q_ASSERT(command && !command->keys.isEmpty());
        // No popup or layout is set, so placeOf takes the place from the page on screen; for a
        // shortcut holder the action stays null, so refresh skips it and only run's own offer test
        // guards it.
        CommandAction a{.command = command, .holdsKey = true};
        if (holder.asShortcut) {
            a.shortcut = new QShortcut(command->keys, tools_.window);
            a.shortcut->setObjectName(QString::fromLatin1(holder.objectName));
            // The lambda keeps an index, not a reference: actions_ keeps growing and push_back may
            // move its elements. The index equals the position because the push_back comes after
            // it is taken.
            const size_t at = actions_.size();
            connect(a.shortcut, &QShortcut::activated, this,
                    [this, at] { run(actions_[at], false); });
        } else {
            a.action = new QAction(command->caption, tools_.window);
            a.action->setObjectName(QString::fromLatin1(holder.objectName));
            holdKey(a.action, *command);
            const size_t at = actions_.size();
            connect(a.action, &QAction::triggered, this,
                    [this, at](bool checked) { run(actions_[at], checked); });
        }
        actions_.push_back(a);
    }
}

// Call once after construction; tools_.window must be a QMainWindow. watchForChanges connects to
// the QMenus and QTabWidgets under the window at that moment, so it runs after the bar's menus
// exist.
void CommandManager::buildMenuBar() {
    auto* window = qobject_cast<QMainWindow*>(tools_.window);
    for (const MenuLayout& layout : menuBarLayouts()) {
        QMenu* menu = buildMenu(layout, window->menuBar());
        menu->setTitle(QString::fromLatin1(layout.caption));
        window->menuBar()->addMenu(menu);
    }
    watchForChanges();
    refresh();
}

QMenu* CommandManager::buildMenu(const MenuLayout& layout, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QString::fromLatin1(layout.name));
    // A layout that names places is a pop-up: its items use the plain caption and their keys act
    // on the widgets the menu is attached to.
    const bool popup = !layout.places.empty();
    // A null command marks a separator that is only added before the next shown item, so a menu
    // never starts with one and runs of them collapse: items A, -, -, B give A, one separator, B;
    // -, A gives A alone.
    bool separator = false; // one is due before the next item shown
    for (const MenuItem& item : layout.items) {
        if (!item.command) {
            separator = !menu->actions().isEmpty();
            continue;
        }
        if (separator)
            menu->addSeparator();
        separator = false;
        addItem(menu, layout, item, popup);
    }
    return menu;
}

void CommandManager::addItem(QMenu* menu, const MenuLayout& layout, const MenuItem& item,
                             bool popup) {
    // The recent-files entry is a submenu kept in recent_, not a command, and gets no
    // CommandAction.
    if (std::string_view(item.command) == kRecentFilesItem) {
        recent_ = menu->addMenu(QStringLiteral("Open &Recent"));
        recent_->setObjectName(QStringLiteral("FileRecentMenu"));
        return;
    }
    const Command* command = findCommand(item.command);
    Q_ASSERT(command); // a menu names only commands of the table
    // A command that does nothing yet is not shown.
    if (!command || !command->hasHandler())
        return;
    QString caption =
        !popup && !command->barCaption.isEmpty() ? command->barCaption : command->caption;
    // The key is only shown in the caption, after a tab in the platform's notation, when this item
    // does not hold it; a holding item gets the shortcut itself, which the menu displays.
    if (!item.holdsKey && !command->keys.isEmpty())
        caption += QLatin1Char('\t') + command->keys.toString(QKeySequence::NativeText);
    QAction* action = menu->addAction(caption);
    action->setObjectName(item.objectName ? QString::fromLatin1(item.objectName)
                                          : command->objectName);
    action->setCheckable(bool(command->checked));
    // A pop-up item's key works only inside the widgets the menu is attached to, since attachPopup
    // adds each action that has a shortcut to them; a menu-bar item is placed by holdKey according
    // to its key scope.
    if (item.holdsKey) {
        action->setShortcuts(command->heldKeys());
        if (popup) // the tables and panes the menu is opened on hold it
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        else
            holdKey(action, *command);
    }
    if (item.isDefault)
        menu->setDefaultAction(action);
    const size_t at = actions_.size();
    // popup and layout are set only for pop-up items; placeOf then calls popupPlace, which
    // dereferences both.
    actions_.push_back({.command = command,
                        .action = action,
                        .popup = popup ? menu : nullptr,
                        .layout = popup ? &layout : nullptr,
                        .holdsKey = item.holdsKey});
    connect(action, &QAction::triggered, this,
            [this, at](bool checked) { run(actions_[at], checked); });
}

// Views attach the action to each served place's widget with WidgetShortcut, so the key fires only
// when that widget itself has the focus; Pages attach it to each served page, children included.
// Application, Window, Popup and Shown attach it to the window; only Application makes it fire in
// other windows too. For example, serves NpcTable|ItemTable with Views adds it to two table views.
void CommandManager::holdKey(QAction* action, const Command& command) {
    action->setShortcuts(command.heldKeys());
    const auto onEach = [&](bool pages) {
        for (const PlaceInfo& p : places_)
            if (serves(command.serves, p.place))
                (pages ? p.page : p.widget)->addAction(action);
    };
    switch (command.keyScope) {
    case KeyScope::Views:
        action->setShortcutContext(Qt::WidgetShortcut);
        onEach(false);
        break;
    case KeyScope::Pages:
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        onEach(true);
        break;
    case KeyScope::Application:
        action->setShortcutContext(Qt::ApplicationShortcut);
        tools_.window->addAction(action);
        break;
    case KeyScope::Window:
    case KeyScope::Popup:
    case KeyScope::Shown:
        action->setShortcutContext(Qt::WindowShortcut);
        tools_.window->addAction(action);
        break;
    }
}

void CommandManager::attachPopup(QWidget* widget, QMenu* menu) {
    // The keys of the menu (Ctrl+F, F3) work while the widget has the focus.
    for (QAction* action : menu->actions())
        if (!action->shortcut().isEmpty())
            widget->addAction(action);
    // With CustomContextMenu a right click emits customContextMenuRequested with a point in the
    // widget's coordinates, or its viewport's for a scroll area, which the handler below maps back
    // the same way.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Shift+F10 opens the menu as the Menu key does (keyboards without that key have it): at the
    // current cell, where the menu's commands act, else at the middle of the view.
    auto* menuKey = new QAction(widget);
    menuKey->setObjectName(widget->objectName() + QStringLiteral("MenuKey"));
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    widget->addAction(menuKey);
    connect(menuKey, &QAction::triggered, widget, [widget] {
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        // Shift+F10 picks its point in the same surface a right click reports in, so one handler
        // serves both. A current cell scrolled out of sight falls back to the centre.
        QWidget* surface = area ? area->viewport() : widget;
        QPoint at = surface->rect().center();
        if (auto* view = qobject_cast<QAbstractItemView*>(widget);
            view && view->currentIndex().isValid()) {
            const QRect cell = view->visualRect(view->currentIndex());
            if (surface->rect().intersects(cell))
                at = cell.center();
        }
        emit widget->customContextMenuRequested(at);
    });
    connect(widget, &QWidget::customContextMenuRequested, menu, [widget, menu](const QPoint& pos) {
        // Records which widget opened the shared menu; popupPlace reads it to choose the place the
        // items act on.
        menu->setProperty("sourceWidget", QVariant::fromValue<QObject*>(widget));
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        const QPoint global = area ? area->viewport()->mapToGlobal(pos) : widget->mapToGlobal(pos);
        menu->popup(global);
    });
}

void CommandManager::watchForChanges() {
    // At once, not later: a disabled action's key does nothing, so a stale state would swallow
    // the first Ctrl+V after a load or a copy.
    const auto soon = [this] { refresh(); };
    for (QMenu* menu : tools_.window->findChildren<QMenu*>())
        connect(menu, &QMenu::aboutToShow, this, soon);
    for (QTabWidget* tabs : tools_.window->findChildren<QTabWidget*>())
        connect(tabs, &QTabWidget::currentChanged, this, soon);
    // Only places with a model are watched for row and modified changes; the two pane places have
    // none.
    for (const PlaceInfo& p : places_) {
        if (!p.model)
            continue;
        connect(p.model, &TableModel::modifiedChanged, this, soon);
        connect(p.model, &QAbstractItemModel::modelReset, this, soon);
        connect(p.model, &QAbstractItemModel::rowsInserted, this, soon);
        connect(p.model, &QAbstractItemModel::rowsRemoved, this, soon);
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, soon);
    // The keys of a menu shared by several tables act on the one with the focus.
    connect(qApp, &QApplication::focusChanged, this, soon);
    connect(tools_.navigator, &Navigator::historyChanged, this, soon);
    connect(tools_.npcEditor, &TablePage::loadStarted, this, soon);
    connect(tools_.npcEditor, &TablePage::loadFinished, this, soon);
    connect(tools_.recipePanel, &QDockWidget::visibilityChanged, this, soon);
    connect(tools_.drops, &QDockWidget::visibilityChanged, this, soon);
}

// Linear search over the fourteen places; returns null for Place::None or any place not listed.
const CommandManager::PlaceInfo* CommandManager::info(Place place) const {
    for (const PlaceInfo& p : places_)
        if (p.place == place)
            return &p;
    return nullptr;
}

QWidget* CommandManager::widgetOf(Place place) const {
    const PlaceInfo* p = info(place);
    return p ? p->widget : nullptr;
}

// The first place, in places_ order, whose widget isCurrentPage accepts; Window is skipped because
// its widget is the whole window. None when no listed table or pane is current.
Place CommandManager::placeOnScreen() const {
    for (const PlaceInfo& p : places_)
        if (p.place != Place::Window && isCurrentPage(p.widget))
            return p.place;
    return Place::None;
}

// Example: Ctrl+F pressed with the menu closed while the item table has the focus gives ItemTable;
// a click in the menu after right-clicking the NPC table gives NpcTable from sourceWidget; with
// neither, the layout's first place.
Place CommandManager::popupPlace(const CommandAction& a) const {
    const auto placeOfWidget = [&](const QObject* widget) {
        for (Place place : a.layout->places)
            if (widget && info(place)->widget == widget)
                return place;
        return Place::None;
    };
    // Opened by a right click: the table it was opened on; by its key: the table with the focus.
    if (a.holdsKey && !a.popup->isVisible())
        if (const Place focused = placeOfWidget(QApplication::focusWidget());
            focused != Place::None)
            return focused;
    if (const Place source = placeOfWidget(a.popup->property("sourceWidget").value<QObject*>());
        source != Place::None)
        return source;
    return a.layout->places.front();
}

Place CommandManager::placeOf(const CommandAction& a) const {
    return placeOf(a, placeOnScreen());
}

// A command serving one place acts there whatever menu offers it. Otherwise the place is the
// pop-up's or the one on screen, kept only if the command serves it: a command serving
// NpcTable|ItemTable with SkillTable on screen gets None, so one that needs a table is not
// offered.
Place CommandManager::placeOf(const CommandAction& a, Place onScreen) const {
    const Place all = a.command->serves;
    if (isOnePlace(all)) // its only table, whichever menu offers it
        return all;
    const Place here = a.popup ? popupPlace(a) : onScreen;
    return here != Place::None && serves(all, here) ? here : Place::None;
}

// For Place::None info() returns null, and widget, model and table stay null.
CommandContext CommandManager::context(const CommandAction& a, Place place) const {
    CommandContext c{.tools = tools_, .command = *a.command, .place = place};
    if (const PlaceInfo* p = info(place)) {
        c.widget = p->widget;
        c.model = p->model;
        c.table = p->table;
    }
    return c;
}

// Needs::Records wants a model holding records, so such a command is never offered on the pane
// places, which have no model. The also condition is tested last, only once the place tests pass.
bool CommandManager::offered(const CommandContext& c) const {
    const Command& command = c.command;
    if (command.needs != Needs::Nothing && c.place == Place::None)
        return false;
    if (command.needs == Needs::Records && !(c.model && holdsRecords(c.model->table())))
        return false;
    return !command.also || command.also(c);
}

bool CommandManager::offered(const CommandAction& a) const {
    return offered(context(a, placeOf(a)));
}

// Only entries with a QAction are returned, bare shortcuts left out; one command can have several:
// its bar item, each pop-up item and a key holder.
std::vector<QAction*> CommandManager::actionsOf(std::string_view id) const {
    std::vector<QAction*> out;
    for (const CommandAction& a : actions_)
        if (a.action && a.command->id == id)
            out.push_back(a.action);
    return out;
}

// The place on screen is worked out once for the whole pass. The checked state is updated only
// while an action is enabled, so a disabled checkable item keeps its last state.
void CommandManager::refresh() {
    const Place onScreen = placeOnScreen();
    for (const CommandAction& a : actions_) {
        if (!a.action)
            continue;
        const CommandContext c = context(a, placeOf(a, onScreen));
        const bool on = offered(c);
        a.action->setEnabled(on);
        if (on && a.command->checked)
            a.action->setChecked(a.command->checked(c));
    }
    emit refreshed();
}

// The offer is tested again inside runGuarded; refresh runs after it returns, so enabled states
// follow what the command changed.
void CommandManager::run(const CommandAction& a, bool checked) {
    runGuarded(tools_.window, [&] {
        CommandContext c = context(a, placeOf(a));
        // The state may have moved on since the action was last enabled (the focus, a load).
        if (!offered(c))
            return;
        c.checked = checked;
        // A table a job holds (being loaded, saved, filtered) takes no edit: said before the
        // planner asks anything, also when it would have found nothing to change.
        if (a.command->plan && c.model)
            c.model->document().refuseWhileHeld();
        // A planner that returns no plan has nothing to change and nothing is applied.
        if (a.command->plan) {
            if (std::optional<CommandPlan> plan = a.command->plan(c))
                apply(c, std::move(*plan));
        } else {
            a.command->run(c);
        }
    });
    refresh();
}

// Commands that record nothing, or whose dialog records its own steps, apply the bare edit to the
// document. The two recording kinds go through the model with a recipe step built from a where
// clause: the filter bar's texts for UnderFilter, which reads c.table, or a clause naming
// plan.record for ForRecord. A plan of those kinds without a step throws before anything is
// applied.
void CommandManager::apply(const CommandContext& c, CommandPlan plan) {
    TableModel& model = *c.model;
    const Recording recording = c.command.recording;
    if (recording != Recording::UnderFilter && recording != Recording::ForRecord) {
        model.document().apply(std::move(plan.edit));
        return;
    }
    if (!plan.step)
        throw OperationError("The command " + c.command.id + " planned no recipe step");
    std::vector<std::string> where = recording == Recording::UnderFilter
                                         ? c.table->filterBar->whereTexts()
                                         : recordWhere(model.table(), plan.record);
    model.apply(std::move(plan.edit), recipeStep(std::move(where), std::move(*plan.step)));
}

} // namespace aethrian::ui
