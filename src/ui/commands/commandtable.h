#pragma once

#include "ui/commands/command.h"

#include <string_view>
#include <vector>

namespace aethrian::ui {

// One item of a menu: a command (by id) or a separator.
struct MenuItem {
    const char* command = nullptr; // nullptr: a separator
    // The item's object name; nullptr: the command's own. Legacy names differ by menu
    // ("Search1" on the NPC table, "NewSearch1" on the ITEM table).
    const char* objectName = nullptr;
    bool holdsKey = false;  // the item holds the command's shortcut; else its caption names it
    bool isDefault = false; // the pop-up menu's default item
};

// A pop-up menu (places: the tables and panes it is opened on, the first when it was opened on
// none) or a menu of the menu bar (places: none; caption: its title).
struct MenuLayout {
    const char* name; // the menu's object name
    const char* caption = nullptr;
    std::vector<Place> places;
    std::vector<MenuItem> items;
};

// A shortcut held apart from every menu: the menu bar's item only names it.
struct KeyHolder {
    const char* command;
    const char* objectName;
    bool asShortcut = false; // a QShortcut rather than a QAction
};

// Every editor command, in no particular order; the checks of the registry with a menu item are
// among them as "check.<name>".
const std::vector<Command>& commandTable();
// The entry of that id, nullptr for none.
const Command* findCommand(std::string_view id);

// The pop-up menus, in the order the window lists them; then the menu bar's menus in their order.
const std::vector<MenuLayout>& popupMenuLayouts();
const std::vector<MenuLayout>& menuBarLayouts();
const std::vector<KeyHolder>& keyHolders();

// The bar's File menu holds the recent files' submenu at this item.
inline constexpr const char* kRecentFilesItem = "file.recent";

} // namespace aethrian::ui
