/*
 * Describes each pop-up menu as a table of commands chosen by the menu's object name, and turns a
 * table into a QMenu whose actions take the command names as object names, so an action can be
 * looked up by name once built. Check items take both their name and their caption from the check
 * registry. attachPopupMenu joins a menu to a widget: the widget gets the menu's shortcut actions,
 * and a right-click shows the menu at the clicked point after recording that widget in the menu's
 * "sourceWidget" property. popupMenuNames lists the same names commandsOf recognises.
 */
#include "ui/menus.h"

#include "lint/checkregistry.h"

#include <QAbstractScrollArea>
#include <QAction>

#include <vector>

namespace aethrian::ui {

namespace {

// One entry of a menu table; a null shortcut means none, and isDefault makes the action the menu's
// default action.
struct Command {
    const char* name; // nullptr: a separator
    const char* caption;
    const char* shortcut = nullptr;
    bool isDefault = false;
};

constexpr Command kSeparator{nullptr, nullptr};

// A check's menu item, named and captioned by the registry of checks.
Command checkItem(const char* check) {
    // The check's action becomes the item's object name and its title the caption.
    const CheckEntry* entry = findCheck(check);
    return {entry->action, entry->title};
}

// Names are compared in turn; a name matched by no branch returns an empty list, giving an empty
// menu.
std::vector<Command> commandsOf(const QString& menu) {
    if (menu == QLatin1String("PopupMenu1"))
        return {{"Search1", "New Search...", "Ctrl+F"},
                {"Findnext1", "Find next", "F3"},
                kSeparator,
                {"SortbyID1", "Sort by this column"},
                kSeparator,
                {"N1", "Change values of this CELL...", nullptr, true},
                {"Changevalue1", "Change values of the entire COLUMN..."},
                {"Adddrop1", "Add drop..."},
                {"Addspoil1", "Add spoil..."},
                {"Fillwith1", "Fill with..."},
                {"RemoveDrop1", "Remove drop..."},
                kSeparator,
                {"GenerateNPCPCH1", "Generate NPC_PCH"},
                kSeparator,
                checkItem("items-exist"),
                checkItem("drop-numbers"),
                checkItem("npc-pch"),
                checkItem("npcpos-npcs"),
                checkItem("npcgrp"),
                checkItem("npcname"),
                checkItem("npc-duplicates"),
                kSeparator,
                {"RoundcolumntoINTEGER1", "Round column to INTEGER"},
                kSeparator,
                {"GoToItem1", "Go to item...", "F12"}};
    if (menu == QLatin1String("PopupMenu3"))
        return {{"NewSearch1", "New Search...", "Ctrl+F"},
                {"Findnext2", "Find next", "F3"},
                kSeparator,
                {"SortbyID2", "Sort by this column"},
                kSeparator,
                {"Duals1", "Make a duals..."},
                {"GenerateITEMPCH1", "Generate ITEM_PCH"},
                kSeparator,
                checkItem("items-not-dropped"),
                checkItem("item-pch"),
                checkItem("itemname"),
                checkItem("grp"),
                checkItem("item-duplicates"),
                kSeparator,
                {"WhereDropped1", "Where is this item dropped?", "Shift+F12"}};
    if (menu == QLatin1String("compareMenu"))
        return {{"SendFirstFileDatatoRatesChanger1", "Send 1st File Data to NPCData Editor"}};
    if (menu == QLatin1String("PopupMenu2"))
        return {{"MenuItem1", "Send 1st File Data to ITEMData Editor"}};
    if (menu == QLatin1String("PopupMenu4"))
        return {checkItem("monsters-exist")};
    if (menu == QLatin1String("PopupMenu5"))
        return {checkItem("skill-pch"), checkItem("skillgrp"), checkItem("skillname")};
    if (menu == QLatin1String("PopupMenu8"))
        return {{"WEAPONGRP1", "WEAPONGRP"}, kSeparator, {"MenuItem4", "Export as PHP..."}};
    if (menu == QLatin1String("PopupMenu6"))
        return {{"ETCITEMGRP1", "ETCITEMGRP"}, kSeparator, {"ExportasPHP1", "Export as PHP..."}};
    if (menu == QLatin1String("PopupMenu7"))
        return {{"ITEMNAME1", "ITEMNAME"}, kSeparator, {"ExportasPHP2", "Export as PHP..."}};
    return {};
}

} // namespace

// Each name here has a branch in commandsOf, so every menu built from this list has items.
QStringList popupMenuNames() {
    return {
        QStringLiteral("PopupMenu1"), QStringLiteral("PopupMenu3"), QStringLiteral("compareMenu"),
        QStringLiteral("PopupMenu2"), QStringLiteral("PopupMenu4"), QStringLiteral("PopupMenu5"),
        QStringLiteral("PopupMenu8"), QStringLiteral("PopupMenu6"), QStringLiteral("PopupMenu7")};
}

QMenu* buildPopupMenu(const QString& objectName, QWidget* parent) {
    // The parent owns the menu and deletes it with itself.
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName);
    for (const Command& c : commandsOf(objectName)) {
        if (!c.name) {
            menu->addSeparator();
            continue;
        }
        // Captions and names are read as Latin-1, so the tables must hold Latin-1 text only.
        QAction* action = menu->addAction(QString::fromLatin1(c.caption));
        action->setObjectName(QString::fromLatin1(c.name));
        if (c.shortcut) {
            action->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            // With this context a shortcut fires only while the widget holding the action, or a
            // child of it, has the focus, so menus attached to different widgets can share keys
            // such as Ctrl+F.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        // Should several entries set isDefault, the last one wins.
        if (c.isDefault)
            menu->setDefaultAction(action);
    }
    return menu;
}

void attachPopupMenu(QWidget* widget, QMenu* menu) {
    // Shortcuts of the menu (Ctrl+F, F3) work while the widget has the focus.
    for (QAction* action : menu->actions())
        if (!action->shortcut().isEmpty())
            widget->addAction(action);
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Using the menu as the connection's context ends the connection when the menu is destroyed.
    QObject::connect(widget, &QWidget::customContextMenuRequested, menu,
                     [widget, menu](const QPoint& pos) {
                         // One menu may be attached to several widgets, so the property is
                         // rewritten on every opening to name the widget clicked last.
                         menu->setProperty("sourceWidget", QVariant::fromValue<QObject*>(widget));
                         auto* area = qobject_cast<QAbstractScrollArea*>(widget);
                         // A scroll area reports the point in its viewport's coordinates, so
                         // mapping from the widget itself would place the menu off by the width of
                         // its frame and headers.
                         const QPoint global =
                             area ? area->viewport()->mapToGlobal(pos) : widget->mapToGlobal(pos);
                         menu->popup(global);
                     });
}

} // namespace aethrian::ui
