#pragma once

#include "ui/commands/commandtable.h"
#include "ui/commands/commandtools.h"

#include <QHash>
#include <QObject>

#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QShortcut;

namespace aethrian::ui {

// One appearance of a command: a menu item, a key held apart from every menu, or both at once.
struct CommandAction {
    const Command* command = nullptr;
    QAction* action = nullptr;     // null for a QShortcut key holder
    QShortcut* shortcut = nullptr; // the key holder that is a QShortcut
    QMenu* popup = nullptr;        // the pop-up menu it is in, null in the menu bar and for keys
    const MenuLayout* layout = nullptr; // that pop-up menu's layout
    bool holdsKey = false;
};

// The action manager: makes every menu, menu item and shortcut the command table names, runs a
// command on the place it acts on (the table on screen, the one its pop-up menu was opened on, or
// its only table), applies a planner's edit and records it as its entry says, and keeps each
// action enabled exactly while its command is offered. Commands are known by their ids; the
// object names are for the tests.
class CommandManager : public QObject {
    Q_OBJECT
  public:
    // `tools` must name every page and object the table's handlers reach.
    explicit CommandManager(CommandTools tools);

    // The window's menu bar, built from the table's bar layouts.
    void buildMenuBar();
    QMenu* popupMenu(const QString& name) const { return popups_.value(name); }
    QMenu* recentFilesMenu() const { return recent_; }

    // Every appearance of every command, in the order they were made.
    const std::vector<CommandAction>& actions() const { return actions_; }
    // The appearances of the command `id`.
    std::vector<QAction*> actionsOf(std::string_view id) const;
    // Where an appearance acts now; Place::None where it serves no place it could act on.
    Place placeOf(const CommandAction& a) const;
    // True when the command would act from this appearance now.
    bool offered(const CommandAction& a) const;
    // The table, view or pane of a place (its widget), for the tests' and the shortcuts' sake.
    QWidget* widgetOf(Place place) const;

    // Enables the actions whose commands are offered now and sets the checked ones' state.
    void refresh();

  signals:
    // After every refresh: the window's state may have changed (the title follows it).
    void refreshed();

  private:
    struct PlaceInfo {
        Place place;
        QWidget* widget;          // the view or pane the place's menu is opened on
        QWidget* page;            // the page holding it
        TableModel* model;        // its table, if it has one
        const TableTarget* table; // the editable table, if it is one
    };
    const PlaceInfo* info(Place place) const;
    Place placeOnScreen() const;
    Place popupPlace(const CommandAction& a) const;
    Place placeOf(const CommandAction& a, Place onScreen) const;
    CommandContext context(const CommandAction& a, Place place) const;
    bool offered(const CommandContext& c) const;
    void run(const CommandAction& a, bool checked);
    void apply(const CommandContext& c, CommandPlan plan);

    QMenu* buildMenu(const MenuLayout& layout, QWidget* parent);
    void addItem(QMenu* menu, const MenuLayout& layout, const MenuItem& item, bool popup);
    void holdKey(QAction* action, const Command& command);
    void attachPopup(QWidget* widget, QMenu* menu);
    void watchForChanges();

    CommandTools tools_;
    std::vector<PlaceInfo> places_;
    std::vector<CommandAction> actions_;
    QHash<QString, QMenu*> popups_;
    QMenu* recent_ = nullptr;
};

} // namespace aethrian::ui
