// The command table: every entry is reachable from a menu under a caption, no key is held twice
// where the focus can be, a key a caption names works where its command acts, and a command is
// offered only where its table is loaded.
#include "uifixture.h"

#include "ui/commands/commandmanager.h"
#include "ui/commands/commandtable.h"
#include "ui/pages/petpage.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/pathbox.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QTableView>
#include <QTest>

#include <map>
#include <set>

using namespace aethrian::ui;

namespace {

// True when a key held with `context` by `widget` reaches Qt while `focus` has the focus (Qt's
// rules, visibility aside, so a key on a hidden page counts: it is held all the same).
bool reaches(Qt::ShortcutContext context, const QWidget* widget, const QWidget* focus) {
    switch (context) {
    case Qt::WidgetShortcut:
        return widget == focus;
    case Qt::WidgetWithChildrenShortcut:
        return widget == focus || widget->isAncestorOf(focus);
    case Qt::WindowShortcut:
        return widget->window() == focus->window();
    case Qt::ApplicationShortcut:
        return true;
    }
    return false;
}

// An action in a menu reaches Qt through the menu's own place, with the action's context: the
// menu bar, or nowhere for a pop-up menu that is not open.
bool actionReaches(const QAction* action, Qt::ShortcutContext context, const QWidget* focus) {
    for (const QObject* o : action->associatedObjects()) {
        if (const auto* menu = qobject_cast<const QMenu*>(o)) {
            if (actionReaches(menu->menuAction(), context, focus))
                return true;
        } else if (const auto* w = qobject_cast<const QWidget*>(o)) {
            if (reaches(context, w, focus))
                return true;
        }
    }
    return false;
}

QString holderName(const QObject* holder, const QString& text) {
    return holder->objectName().isEmpty() ? QStringLiteral("'%1'").arg(text) : holder->objectName();
}

// Every key that reaches Qt while `focus` has it, with the actions and shortcuts holding it.
std::map<QString, QStringList> liveKeys(const QWidget* window, const QWidget* focus) {
    std::map<QString, QStringList> keys;
    for (const QAction* a : window->findChildren<QAction*>())
        if (!a->shortcuts().isEmpty() && actionReaches(a, a->shortcutContext(), focus))
            for (const QKeySequence& key : a->shortcuts())
                keys[key.toString()] << holderName(a, a->text());
    for (const QShortcut* s : window->findChildren<QShortcut*>())
        if (reaches(s->context(), qobject_cast<const QWidget*>(s->parent()), focus))
            keys[s->key().toString()] << holderName(s, QString());
    return keys;
}

class CommandTableTest : public WindowTest {
  protected:
    CommandManager& commands() { return *window->commands(); }
    // Where the focus can be: every table and pane a command acts on, a cell being typed (inside
    // an editor table), the path boxes and the logs.
    std::vector<QWidget*> focusPlaces() {
        std::vector<QWidget*> out;
        for (const Place place :
             {Place::NpcTable, Place::ItemTable, Place::SkillTable, Place::PetTable,
              Place::NpcCompare, Place::ItemCompare, Place::SkillCompare, Place::WeaponGrp,
              Place::ArmorGrp, Place::EtcItemGrp, Place::ItemNames, Place::NpcposPane,
              Place::SkilldataPane})
            out.push_back(commands().widgetOf(place));
        for (const Place place :
             {Place::NpcTable, Place::ItemTable, Place::SkillTable, Place::PetTable})
            out.push_back(qobject_cast<QTableView*>(commands().widgetOf(place))->viewport());
        for (PathBox* box : window->findChildren<PathBox*>())
            out.push_back(box);
        for (LogList* log : window->findChildren<LogList*>())
            out.push_back(log);
        return out;
    }
    // The ids of the commands offered now through any of their actions.
    std::set<std::string> offered() {
        commands().refresh();
        std::set<std::string> ids;
        for (const CommandAction& a : commands().actions())
            if (a.action && a.action->isEnabled())
                ids.insert(a.command->id);
        return ids;
    }
    static std::string listed(const std::set<std::string>& ids) {
        std::string out;
        for (const std::string& id : ids)
            out += id + "\n";
        return out;
    }
};

} // namespace

TEST_F(CommandTableTest, EveryEntryIsInAMenuUnderACaptionAndRunsOneHandler) {
    std::set<std::string> ids;
    std::set<const QMenu*> menus;
    for (QAction* a : window->menuBar()->actions())
        menus.insert(a->menu());
    for (const char* name : {"PopupMenu1", "PopupMenu3", "compareMenu", "PopupMenu2", "PopupMenu4",
                             "PopupMenu5", "PopupMenu8", "PopupMenu6", "PopupMenu7"})
        menus.insert(window->popupMenu(QString::fromLatin1(name)));
    for (const Command& c : commandTable()) {
        EXPECT_TRUE(ids.insert(c.id).second) << "two entries are " << c.id;
        EXPECT_FALSE(QString(c.caption).remove(QLatin1Char('&')).trimmed().isEmpty()) << c.id;
        EXPECT_FALSE(c.run && c.plan) << c.id << " has a job and a planner";
        if (c.recording == Recording::UnderFilter || c.recording == Recording::ForRecord) {
            EXPECT_TRUE(c.plan) << c.id << " is recorded from a plan it does not make";
        }
        bool inMenu = false;
        for (const CommandAction& a : commands().actions()) {
            if (a.command != &c)
                continue;
            EXPECT_TRUE(c.hasHandler()) << c.id << " does nothing, yet is shown";
            if (a.action && c.checked) {
                EXPECT_TRUE(a.action->isCheckable()) << c.id;
            }
            if (a.action)
                for (const QObject* o : a.action->associatedObjects())
                    inMenu = inMenu || menus.count(qobject_cast<const QMenu*>(o));
        }
        EXPECT_EQ(inMenu, c.hasHandler()) << c.id;
    }
    // The tests know each item and key by its object name: each names one thing.
    std::map<QString, int> names;
    for (const QAction* a : window->findChildren<QAction*>())
        ++names[a->objectName()];
    for (const QShortcut* s : window->findChildren<QShortcut*>())
        ++names[s->objectName()];
    for (const CommandAction& a : commands().actions()) {
        const QString name = a.action ? a.action->objectName() : a.shortcut->objectName();
        EXPECT_FALSE(name.isEmpty()) << a.command->id;
        EXPECT_EQ(names[name], 1) << name.toStdString();
    }
}

TEST_F(CommandTableTest, NoKeyIsHeldTwiceWhereverTheFocusIs) {
    for (const QWidget* focus : focusPlaces())
        for (const auto& [key, holders] : liveKeys(window.get(), focus))
            EXPECT_EQ(holders.size(), 1)
                << key.toStdString() << " on " << focus->objectName().toStdString() << " ("
                << focus->metaObject()->className()
                << "): " << holders.join(QStringLiteral(", ")).toStdString();
    // A cell being typed keeps its own Cut, Copy, Paste and Delete: the table's hold their keys
    // on the table alone.
    const QWidget* cell =
        qobject_cast<QTableView*>(commands().widgetOf(Place::NpcTable))->viewport();
    const std::map<QString, QStringList> inCell = liveKeys(window.get(), cell);
    for (const Command& c : commandTable())
        if (c.keyScope == KeyScope::Views) {
            EXPECT_EQ(inCell.count(c.keys.toString()), 0u) << c.id;
        }
}

// A key that a menu item holds or names works wherever the item's command acts.
TEST_F(CommandTableTest, TheKeyAnItemNamesWorksWhereItsCommandActs) {
    const std::vector<Place> all = {Place::NpcTable,     Place::ItemTable,  Place::SkillTable,
                                    Place::PetTable,     Place::NpcCompare, Place::ItemCompare,
                                    Place::SkillCompare, Place::WeaponGrp,  Place::ArmorGrp,
                                    Place::EtcItemGrp,   Place::ItemNames,  Place::NpcposPane,
                                    Place::SkilldataPane};
    int checked = 0;
    for (const CommandAction& a : commands().actions()) {
        const Command& c = *a.command;
        if (c.keys.isEmpty())
            continue;
        std::vector<Place> places;
        if (a.layout) // a pop-up menu's item: the places the menu is opened on
            places = a.layout->places;
        else if (c.serves == Place::Window)
            places = {Place::NpcTable, Place::PetTable, Place::NpcCompare};
        else
            for (const Place p : all)
                if (serves(c.serves, p))
                    places.push_back(p);
        for (const Place p : places) {
            const std::map<QString, QStringList> live =
                liveKeys(window.get(), commands().widgetOf(p));
            EXPECT_EQ(live.count(c.keys.toString()), 1u)
                << c.id << ": " << c.keys.toString().toStdString() << " does nothing on "
                << commands().widgetOf(p)->objectName().toStdString();
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

// Nothing loaded, only what needs no records is offered: the window's own commands, what an empty
// editor takes, and the checks, which name the file they lack. Each table's commands come with
// its records, and only with its own.
TEST_F(CommandTableTest, ACommandIsOfferedOnlyWhereItsTableIsLoaded) {
    QGuiApplication::clipboard()->clear();
    window->showPage(window->npcEditor());
    std::set<std::string> expected = {"file.open",
                                      "file.open-as",
                                      "file.open-server-folder",
                                      "file.save",
                                      "file.save-as",
                                      "file.quit",
                                      "tools.check-everything",
                                      "tools.query",
                                      "tools.capture-tuning",
                                      "recipe.panel",
                                      "view.drops",
                                      "help.getting-started",
                                      "help.about",
                                      "edit.insert-record",
                                      "view.filter",
                                      "view.freeze",
                                      "view.log",
                                      "compare.npc-to-editor",
                                      "compare.item-to-editor"};
    for (const Command& c : commandTable())
        if (c.id.starts_with("check.") && c.hasHandler())
            expected.insert(c.id);
    EXPECT_EQ(listed(offered()), listed(expected));

    loadNpcExample();
    for (const char* id : {"file.close",
                           "edit.cut",
                           "edit.copy",
                           "edit.delete-cells",
                           "edit.duplicate-records",
                           "edit.delete-records",
                           "table.search",
                           "table.find-next",
                           "table.find-replace",
                           "table.go-to-id",
                           "table.sort",
                           "npc.change-cell",
                           "npc.change-column",
                           "npc.add-drop",
                           "npc.add-spoil",
                           "npc.correct-drop-lists",
                           "npc.fill",
                           "npc.remove-drop",
                           "npc.generate-pch",
                           "npc.round",
                           "npc.go-to-item"})
        expected.insert(id);
    EXPECT_EQ(listed(offered()), listed(expected));

    // On the empty ITEM page the menu bar's table commands wait; the NPC table's menu does not.
    window->showPage(window->itemEditor());
    commands().refresh();
    EXPECT_FALSE(actionNamed(QStringLiteral("EditFind"))->isEnabled());
    EXPECT_FALSE(actionNamed(QStringLiteral("CopyAction"))->isEnabled());
    EXPECT_TRUE(actionNamed(QStringLiteral("Search1"))->isEnabled());
    EXPECT_FALSE(actionNamed(QStringLiteral("NewSearch1"))->isEnabled());
}

// The ITEM menu's keys serve the SKILL and pet tables too: they follow the table with the focus.
TEST_F(CommandTableTest, ASharedMenusKeysFollowTheTableWithTheFocus) {
    find<PathBox>(QStringLiteral("Edit41"))
        ->setText(QString::fromStdString(examplePath("skilldata.txt")));
    clickAndWait(find<QPushButton>(QStringLiteral("JvMultilineButton11")));
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QWidget* items = commands().widgetOf(Place::ItemTable);
    QWidget* skills = commands().widgetOf(Place::SkillTable);
    window->showPage(window->itemEditor());
    items->setFocus();
    QAction* search = actionNamed(QStringLiteral("NewSearch1"));
    EXPECT_FALSE(search->isEnabled()); // the ITEM table holds nothing
    window->showPage(window->skillEditor());
    skills->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), skills);
    EXPECT_TRUE(search->isEnabled());
    bool asked = false;
    seams().prompt = [&](const QString& title, const QString&, const QString&) {
        asked = title == QStringLiteral("Search for a name:");
        return std::nullopt;
    };
    QTest::keyClick(skills, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(asked);
}

// Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z) undo and redo on every editor table, the pet table too,
// whose page had no keys of its own for them.
TEST_F(CommandTableTest, UndoAndRedoKeysWorkOnEveryEditorTable) {
    window->petPage()->pathBox()->setText(QString::fromStdString(examplePath("petdata.txt")));
    window->petPage()->loadClick();
    waitForJobs();
    loadNpcExample();
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const Place place : {Place::NpcTable, Place::PetTable}) {
        auto* view = qobject_cast<QTableView*>(commands().widgetOf(place));
        QAbstractItemModel* model = view->model();
        window->showPage(view);
        view->setFocus();
        const QString before = model->data(model->index(0, 1)).toString();
        ASSERT_TRUE(model->setData(model->index(0, 1), QStringLiteral("renamed"), Qt::EditRole));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(model->data(model->index(0, 1)).toString(), before);
        QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(model->data(model->index(0, 1)).toString(), "renamed");
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(model->data(model->index(0, 1)).toString(), "renamed");
    }
}
