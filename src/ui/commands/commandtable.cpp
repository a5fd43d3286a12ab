/*
 * Builds the editor's one command table and the menu layouts that name its commands. The table is
 * window commands, then editor-table commands, then single-table commands, then one command for
 * each registry check that has an action and a run. It is built once into a function-local static,
 * and findCommand searches it by id. Pop-up layouts and menu bar layouts refer to commands only by
 * their id strings, and keyHolders lists the commands whose keys are held apart from any menu
 * item. Ids must match exactly: an id that is not in the table makes findCommand return null.
 */
#include "ui/commands/commandtable.h"

#include "checks/pch.h"
#include "generators/clientdump.h"
#include "lint/checkregistry.h"
#include "ui/checkcommands.h"
#include "ui/commands/commandtools.h"
#include "ui/commands/windowcommands.h"
#include "ui/dialogs/adddropdialog.h"
#include "ui/dialogs/changesdialog.h"
#include "ui/dialogs/dualsdialog.h"
#include "ui/editcommands.h"
#include "ui/findcommands.h"
#include "ui/generatorcommands.h"
#include "ui/models/tablemodel.h"
#include "ui/navigation.h"
#include "ui/pages/checkpage.h"
#include "ui/pages/comparepage.h"
#include "ui/pages/querypage.h"
#include "ui/pages/tablepage.h"
#include "ui/recipepanel.h"
#include "ui/serverfolder.h"
#include "ui/tablecommands.h"
#include "ui/widgets/filterbar.h"
#include "ui/widgets/loglist.h"
#include "ui/widgets/sqledit.h"
#include "ui/widgets/tableview.h"
#include "ui/workspace.h"

#include <QClipboard>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>

#include <algorithm>

namespace aethrian::ui {

namespace {

using Ctx = const CommandContext&;

// Showing alone can leave an already open dialog behind other windows; raise brings it to the
// front in both cases.
void showDialog(QWidget* dialog) {
    dialog->show();
    dialog->raise();
}

// The place whose table or pane holds a server file of `kind`, None for a side file that has no
// menu of its own (npc_pch, npcgrp, ...).
Place placeOfKind(std::string_view kind) {
    // Kinds are matched exactly and case-sensitively, so "NpcData" or "npc_pch" both fall through
    // to None.
    if (kind == "npcdata")
        return Place::NpcTable;
    if (kind == "itemdata")
        return Place::ItemTable;
    if (kind == "npcpos")
        return Place::NpcposPane;
    if (kind == "skilldata")
        return Place::SkilldataPane;
    // Any other kind, the empty string included, gives None. ORing None into a place set leaves
    // the set as it was, so checkCommand can OR in every input without a special case.
    return Place::None;
}

// The menu bar's captions of the checks its Table menu lists: the pop-up menus' titles with a
// mnemonic each, unique in that menu; the two "Find duplicates" say which table they read.
const char* checkBarCaption(std::string_view name) {
    // Each name must equal a registry check's name exactly, or that check gets no bar caption. The
    // '&' before a letter marks the Qt mnemonic, and each letter is chosen to be unique within the
    // Table menu.
    static constexpr std::pair<std::string_view, const char*> kCaptions[] = {
        {"items-exist", "Check if all &items exists in ITEMData"},
        {"drop-numbers", "Find drop &number errors"},
        {"npc-pch", "Check presence inside NPC_&PCH"},
        {"npcpos-npcs", "Find if all npcs inside NPCPOS e&xists"},
        {"npcgrp", "Check presence inside Client:npc&grp"},
        {"npcname", "Check presence inside Client:npcna&me"},
        {"npc-duplicates", "Find d&uplicates (NPC table)"},
        {"items-not-dropped", "Show items not dropped/spoi&led (check on NPCData)"},
        {"item-pch", "Check presence inside ITEM_PC&H"},
        {"itemname", "Check presence inside Client:itemn&ame"},
        {"grp", "Check presence inside Client:&WeaponGrp|ArmorGrp|EtcItemGrp (merged)"},
        {"item-duplicates", "Find duplicates (ITEM &table)"},
    };
    // A linear search over twelve entries, so the first match wins.
    for (const auto& [check, caption] : kCaptions)
        if (check == name)
            return caption;
    // A check not listed here gets nullptr. Examples are the pop-up-only checks "monsters-exist",
    // "skill-pch", "skillgrp" and "skillname" that the layouts name.
    return nullptr;
}

// A check of the registry with a menu item: named, captioned and run by its entry. A check names
// the file it lacks in its message, so it is offered even before its files are loaded.
Command checkCommand(const CheckEntry& check) {
    // Starts from no place and ORs in the place of each input kind. For example, inputs
    // {"npcdata", "npc_pch"} give NpcTable | None = NpcTable. A check that reads only side files
    // serves None.
    Place reads = Place::None;
    for (const char* kind : check.inputs)
        reads = reads | placeOfKind(kind);
    // The id is "check." plus the registry name, for example "check.npc-pch", which is the string
    // the layouts use. The run lambda keeps a reference to the registry entry, so the command
    // relies on that entry living as long as the table does.
    return {.id = std::string("check.") + check.name,
            .caption = QString::fromLatin1(check.title),
            .barCaption = QString::fromLatin1(checkBarCaption(check.name)),
            .objectName = QString::fromLatin1(check.action),
            .serves = reads,
            .needs = Needs::Nothing,
            .run = [&check](Ctx c) { c.tools.checks->runCheck(check); }};
}

// Commands that do not act on one table: files, quitting, pages, panels, help and navigation.
// Several bind a key with KeyScope::Window. file.save sets keys but no keyScope, so it takes that
// field's default.
std::vector<Command> windowCommands() {
    return {
        {.id = "file.open",
         .caption = "&Open...",
         .objectName = "FileOpen",
         .keys = QKeySequence(QKeySequence::Open),
         .keyScope = KeyScope::Window,
         .run = [](Ctx c) { openChosenFiles(c.tools); }},
        // A file whose name does not tell its kind goes to the page the operator names.
        {.id = "file.open-as",
         .caption = "O&pen as...",
         .objectName = "FileOpenAs",
         .run = [](Ctx c) { c.tools.serverFolder->openAs(); }},
        {.id = "file.open-server-folder",
         .caption = "Open server &folder...",
         .objectName = "FileOpenServerFolder",
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
         .keyScope = KeyScope::Window,
         .run = [](Ctx c) { c.tools.serverFolder->open(); }},
        {.id = "file.save",
         .caption = "&Save",
         .objectName = "FileSave",
         .keys = QKeySequence(QKeySequence::Save),
         .serves = kEditorTables,
         .needs = Needs::Table,
         .run = [](Ctx c) { saveTable(*c.table, false); }},
        {.id = "file.save-as",
         .caption = "Save &as...",
         .objectName = "FileSaveAs",
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         .keyScope = KeyScope::Window,
         .serves = kEditorTables,
         .needs = Needs::Table,
         .run = [](Ctx c) { saveTable(*c.table, true); }},
        {.id = "file.close",
         .caption = "&Close",
         .objectName = "FileClose",
         .keys = QKeySequence(Qt::CTRL | Qt::Key_W),
         .keyScope = KeyScope::Window,
         .serves = kEditorTables,
         .needs = Needs::Table,
         .also = [](Ctx c) { return holdsFile(*c.table); },
         .run = [](Ctx c) { closeTable(*c.table); }},
        {.id = "file.quit",
         .caption = "&Quit",
         .objectName = "FileQuit",
         .keys = QKeySequence(Qt::CTRL | Qt::Key_Q),
         .keyScope = KeyScope::Window,
         .run = [](Ctx c) { c.tools.window->close(); }},
        {.id = "view.rates-by-level",
         .caption = "&Rates by level",
         .objectName = "ViewRatesByLevel",
         .also = [](Ctx c) { return ratesByLevelReady(c.tools); },
         .run = [](Ctx c) { showRatesByLevel(c.tools); }},
        {.id = "tools.check-everything",
         .caption = "&Check everything",
         .objectName = "ToolsCheckEverything",
         .run =
             [](Ctx c) {
                 // The page is put on screen before the run starts.
                 showPage(c.tools.checkEverything);
                 c.tools.checkEverything->run();
             }},
        // The page, with the keyboard in its SQL box; Ctrl+Enter there runs it.
        {.id = "tools.query",
         .caption = "&Query",
         .objectName = "ToolsQuery",
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Q),
         .keyScope = KeyScope::Window,
         .run =
             [](Ctx c) {
                 // The focus moves to the SQL box only after the page holding it has been shown.
                 showPage(c.tools.query);
                 c.tools.query->sqlBox()->setFocus();
             }},
        {.id = "tools.capture-tuning",
         .caption = "Ca&pture tuning...",
         .objectName = "ToolsCaptureTuning",
         .run = [](Ctx c) { c.tools.recipePanel->capture(); }},
        // The recipe panel floats: its key works from every window of the editor.
        {.id = "recipe.panel",
         .caption = "Tuning &recipe panel",
         .objectName = "ShowRecipePanel",
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
         .keyScope = KeyScope::Application,
         .run =
             [](Ctx c) {
                 // c.checked is the action's new checked state. Unchecking hides the panel, and
                 // checking shows it and raises it. The checked function reads the panel's own
                 // visibility, so a refresh brings the tick back in step if the panel was hidden
                 // some other way.
                 c.tools.recipePanel->setVisible(c.checked);
                 if (c.checked)
                     c.tools.recipePanel->raise();
             },
         .checked = [](Ctx c) { return !c.tools.recipePanel->isHidden(); }},
        // Beside the NPC table; the key shows it and puts the keyboard on its lists.
        {.id = "view.drops",
         .caption = "&Drops",
         .objectName = "ViewDrops",
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D),
         .keyScope = KeyScope::Window,
         .run =
             [](Ctx c) {
                 // The same checkable pattern as the recipe panel, but showing the drops pane also
                 // gives it the keyboard focus.
                 c.tools.drops->setVisible(c.checked);
                 if (c.checked) {
                     c.tools.drops->raise();
                     c.tools.drops->setFocus();
                 }
             },
         .checked = [](Ctx c) { return !c.tools.drops->isHidden(); }},
        {.id = "help.getting-started",
         .caption = "&Getting started",
         .objectName = "HelpGettingStarted",
         .run = [](Ctx c) { showGettingStarted(c.tools.window); }},
        {.id = "help.about",
         .caption = "&About",
         .objectName = "HelpAbout",
         .run = [](Ctx c) { showAbout(c.tools.window); }},
        {.id = "nav.back",
         .caption = "Back",
         .barCaption = "Go &back",
         .objectName = "NavigateBack",
         .keys = QKeySequence(Qt::ALT | Qt::Key_Left),
         .keyScope = KeyScope::Window,
         .also = [](Ctx c) { return c.tools.navigator->canGoBack(); },
         .run = [](Ctx c) { c.tools.navigator->back(); }},
        {.id = "nav.forward",
         .caption = "Forward",
         .barCaption = "Go for&ward",
         .objectName = "NavigateForward",
         .keys = QKeySequence(Qt::ALT | Qt::Key_Right),
         .keyScope = KeyScope::Window,
         .also = [](Ctx c) { return c.tools.navigator->canGoForward(); },
         .run = [](Ctx c) { c.tools.navigator->forward(); }},
    };
}

// The commands of the editor tables, on the table on screen (or the one a pop-up menu was opened
// on).
std::vector<Command> tableCommands() {
    // A factory for the two availability tests. history(true) asks the table's document for
    // canUndo and history(false) asks for canRedo, so Undo and Redo are each offered only while
    // their history has a step.
    const auto history = [](bool back) {
        return [back](Ctx c) {
            const RecordDocument& d = c.model->document();
            return back ? d.canUndo() : d.canRedo();
        };
    };
    // The clipboard and record commands hold their keys on the tables only: the path box, the
    // log and a cell being typed keep their own Copy and Paste.
    const auto edit = [](const char* id, const char* caption, const char* barCaption,
                         const char* name, QKeySequence keys, void (EditCommands::*run)(),
                         Needs needs = Needs::Records) {
        // Every clipboard and record command built here shares KeyScope::Views and the editor
        // tables. needs defaults to Records. Insert record alone passes Needs::Table, so it is
        // offered on a table with no records yet. The handler is a pointer to an EditCommands
        // member, called on the tools' EditCommands object.
        return Command{.id = id,
                       .caption = caption,
                       .barCaption = barCaption,
                       .objectName = name,
                       .keys = keys,
                       .keyScope = KeyScope::Views,
                       .serves = kEditorTables,
                       .needs = needs,
                       .run = [run](Ctx c) { (c.tools.edit->*run)(); }};
    };
    // Paste is built by the helper and then given an extra test, because its availability also
    // depends on the clipboard.
    Command paste = edit("edit.paste", "Paste", "&Paste", "PasteAction", QKeySequence::Paste,
                         &EditCommands::paste);
    // The clipboard text is read each time the test runs. An empty or non-text clipboard therefore
    // keeps Paste disabled until the next refresh finds text.
    paste.also = [](Ctx) { return !QGuiApplication::clipboard()->text().isEmpty(); };
    return {
        // On every editor page, the pet page too, wherever the focus is on it.
        {.id = "edit.undo",
         .caption = "&Undo",
         .objectName = "EditUndo",
         .keys = QKeySequence(QKeySequence::Undo),
         .keyScope = KeyScope::Pages,
         .serves = kEditorTables,
         .needs = Needs::Table,
         .also = history(true),
         .run =
             [](Ctx c) {
                 // A table a job holds says why it does not go back, rather than nothing.
                 c.model->document().refuseWhileHeld();
                 c.model->document().undo();
             }},
        {.id = "edit.redo",
         .caption = "&Redo",
         .objectName = "EditRedo",
         .keys = QKeySequence(Qt::CTRL | Qt::Key_Y),
         .otherKey = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         .keyScope = KeyScope::Pages,
         .serves = kEditorTables,
         .needs = Needs::Table,
         .also = history(false),
         .run =
             [](Ctx c) {
                 // Same order as undo: the held-table refusal comes before the step.
                 c.model->document().refuseWhileHeld();
                 c.model->document().redo();
             }},
        edit("edit.cut", "Cut", "Cu&t", "CutAction", QKeySequence::Cut, &EditCommands::cut),
        edit("edit.copy", "Copy", "&Copy", "CopyAction", QKeySequence::Copy, &EditCommands::copy),
        paste,
        edit("edit.delete-cells", "Delete", "&Delete", "DeleteCellsAction", QKeySequence::Delete,
             &EditCommands::clearCells),
        // An empty editor takes a new record.
        edit("edit.insert-record", "Insert record", "&Insert record", "InsertRecordAction",
             QKeySequence(Qt::CTRL | Qt::Key_I), &EditCommands::insertRecord, Needs::Table),
        edit("edit.duplicate-records", "Duplicate record(s)", "Dup&licate record(s)",
             "DuplicateRecordsAction", QKeySequence(Qt::CTRL | Qt::Key_D),
             &EditCommands::duplicateRecords),
        edit("edit.delete-records", "Delete record(s)...", "Delete rec&ord(s)...",
             "DeleteRecordsAction", QKeySequence(Qt::CTRL | Qt::Key_Delete),
             &EditCommands::deleteRecords),
        {.id = "table.search",
         .caption = "New Search...",
         .barCaption = "&Find...",
         .keys = QKeySequence(Qt::CTRL | Qt::Key_F),
         .keyScope = KeyScope::Popup,
         .serves = kEditorTables,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.tableCommands->newSearch(*c.table); }},
        {.id = "table.find-next",
         .caption = "Find next",
         .barCaption = "Find &next",
         .keys = QKeySequence(Qt::Key_F3),
         .keyScope = KeyScope::Popup,
         .serves = kEditorTables,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.tableCommands->findNext(*c.table); }},
        {.id = "table.find-replace",
         .caption = "Find and replace...",
         .barCaption = "Find and r&eplace...",
         .keys = QKeySequence(Qt::CTRL | Qt::Key_H),
         .keyScope = KeyScope::Pages,
         .serves = kEditorTables,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.find->findReplace(*c.table); },
         .recording = Recording::ByDialog},
        {.id = "table.go-to-id",
         .caption = "Go to ID...",
         .barCaption = "&Go to ID...",
         .keys = QKeySequence(Qt::CTRL | Qt::Key_G),
         .keyScope = KeyScope::Pages,
         .serves = kEditorTables,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.find->goToId(*c.table); }},
        {.id = "table.sort",
         .caption = "Sort by this column",
         .barCaption = "&Sort by this column",
         .serves = kEditorTables,
         .needs = Needs::Records,
         .plan = [](Ctx c) { return c.tools.tableCommands->planSort(*c.table); }},
        // The filter bar of each page holds the key.
        {.id = "view.filter",
         .caption = "Filter rows",
         .barCaption = "&Filter rows",
         .keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
         .serves = kEditorTables,
         .needs = Needs::Table,
         .run = [](Ctx c) { c.table->filterBar->toggle(); }},
        {.id = "view.freeze",
         .caption = "Freeze Name, Type and ID",
         .barCaption = "Free&ze Name, Type and ID",
         .serves = kEditorTables | kComparisons | kClientDumps,
         .needs = Needs::Table,
         .run =
             [](Ctx c) {
                 // qobject_cast yields null when the place's widget is not a TableView. In that
                 // case the command does nothing and its checked state reads as false.
                 if (auto* view = qobject_cast<TableView*>(c.widget))
                     view->setFreezeEnabled(c.checked);
             },
         .checked =
             [](Ctx c) {
                 // Checked only when the widget really is a TableView whose freeze is on.
                 auto* view = qobject_cast<const TableView*>(c.widget);
                 return view && view->freezeEnabled();
             }},
        {.id = "view.log",
         .caption = "The &log",
         .objectName = "ViewLog",
         .serves = Place::NpcTable | Place::ItemTable | Place::SkillTable,
         .needs = Needs::Table,
         .run = [](Ctx c) { c.table->log->parentWidget()->setVisible(c.checked); },
         .checked = [](Ctx c) { return c.table->log->parentWidget()->isVisibleTo(c.table->page); }},
    };
}

// The commands of one table: the NPC table's value changes and clean-up, the ITEM table's
// generators, the comparisons' hand-offs and the client dumps' exports.
std::vector<Command> oneTableCommands() {
    // Every dialog command built here serves only the NPC table, needs records, and is recorded by
    // its dialog. The opener takes only the tools, not the command context.
    const auto dialog = [](const char* id, const char* caption, const char* barCaption,
                           const char* name, void (*open)(const CommandTools&)) {
        return Command{.id = id,
                       .caption = caption,
                       .barCaption = barCaption,
                       .objectName = name,
                       .serves = Place::NpcTable,
                       .needs = Needs::Records,
                       .run = [open](Ctx c) { open(c.tools); },
                       .recording = Recording::ByDialog};
    };
    // The three PHP exports share one caption and differ only in place, export kind and the
    // Workspace model named by the member pointer.
    const auto php = [](const char* id, const char* name, Place place, PhpExport kind,
                        TableModel Workspace::*model) {
        return Command{.id = id,
                       .caption = "Export as PHP...",
                       .objectName = name,
                       .serves = place,
                       .needs = Needs::Records,
                       .run = [kind, model](Ctx c) {
                           // The model comes from the workspace through the member pointer, not
                           // from c.model. For example, dump.itemname-php always exports
                           // w.itemNameModel together with the workspace's divider.
                           Workspace& w = *c.tools.workspace;
                           exportPhp(c.tools.window, c.tools.exportWindow, kind, w.*model,
                                     w.divider);
                       }};
    };
    // A menu item that has never done anything: not shown until it has a handler.
    const auto idle = [](const char* id, const char* caption, const char* name, Place place) {
        // Only id, caption, object name and place are set. There is no run, plan or needs, so
        // every other field keeps its default.
        return Command{.id = id, .caption = caption, .objectName = name, .serves = place};
    };
    // The object names such as "N1" or "MenuItem1" are kept as given. Each command's object name
    // must stay unique in this table.
    return {
        dialog("npc.change-cell", "Change values of this CELL...", "Change values of this &CELL...",
               "N1", [](const CommandTools& t) { t.changes->openFor(true); }),
        dialog("npc.change-column", "Change values of the entire COLUMN...",
               "Change values of the entire C&OLUMN...", "Changevalue1",
               [](const CommandTools& t) { t.changes->openFor(false); }),
        dialog("npc.add-drop", "Add drop...", "Add &drop...", "Adddrop1",
               [](const CommandTools& t) { showDialog(t.addDrop); }),
        // In the pop-up menu only: the Table menu's letters are all taken by its own items.
        dialog("npc.add-spoil", "Add spoil...", "Add spoil...", "Addspoil1",
               [](const CommandTools& t) { showDialog(t.addSpoil); }),
        {.id = "npc.fill",
         .caption = "Fill with...",
         .barCaption = "&Fill with...",
         .objectName = "Fillwith1",
         .serves = Place::NpcTable,
         .needs = Needs::Records,
         .plan = [](Ctx c) { return c.tools.tableCommands->planFill(*c.table); },
         .recording = Recording::UnderFilter},
        {.id = "npc.remove-drop",
         .caption = "Remove drop...",
         .objectName = "RemoveDrop1",
         .serves = Place::NpcTable,
         .needs = Needs::Records,
         .plan = [](Ctx c) { return c.tools.tableCommands->planRemoveDrop(*c.table); },
         .recording = Recording::ForRecord},
        {.id = "npc.generate-pch",
         .caption = "Generate NPC_PCH",
         .barCaption = "Generate &NPC_PCH",
         .objectName = "GenerateNPCPCH1",
         .serves = Place::NpcTable,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.checks->generatePch(PchKind::Npc); }},
        {.id = "npc.correct-drop-lists",
         .caption = "Correct list drops",
         .objectName = "Correctlistdrops1",
         .serves = Place::NpcTable,
         .needs = Needs::Records,
         .plan = [](Ctx c) { return c.tools.tableCommands->planCorrectDrops(*c.table); },
         .recording = Recording::UnderFilter},
        {.id = "npc.round",
         .caption = "Round column to INTEGER",
         .barCaption = "&Round column to INTEGER",
         .objectName = "RoundcolumntoINTEGER1",
         .serves = Place::NpcTable,
         .needs = Needs::Records,
         .plan = [](Ctx c) { return c.tools.tableCommands->planRound(*c.table); },
         .recording = Recording::UnderFilter},
        {.id = "npc.go-to-item",
         .caption = "Go to item...",
         .objectName = "GoToItem1",
         .keys = QKeySequence(Qt::Key_F12),
         .keyScope = KeyScope::Popup,
         .serves = Place::NpcTable,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.navigator->goToItem(); }},
        {.id = "item.duals",
         .caption = "Make a duals...",
         .barCaption = "Make a &duals...",
         .objectName = "Duals1",
         .serves = Place::ItemTable,
         .needs = Needs::Records,
         .run = [](Ctx c) { showDialog(c.tools.duals); }},
        {.id = "item.generate-pch",
         .caption = "Generate ITEM_PCH",
         .barCaption = "Generate &ITEM_PCH",
         .objectName = "GenerateITEMPCH1",
         .serves = Place::ItemTable,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.checks->generatePch(PchKind::Item); }},
        {.id = "item.where-dropped",
         .caption = "Where is this item dropped?",
         .objectName = "WhereDropped1",
         .keys = QKeySequence(Qt::SHIFT | Qt::Key_F12),
         .keyScope = KeyScope::Popup,
         .serves = Place::ItemTable,
         .needs = Needs::Records,
         .run = [](Ctx c) { c.tools.navigator->whereDropped(); }},
        // Not while the NPC table loads: the hand-off would start that same load again.
        {.id = "compare.npc-to-editor",
         .caption = "Send 1st File Data to NPCData Editor",
         .objectName = "SendFirstFileDatatoRatesChanger1",
         .serves = Place::NpcCompare,
         .also = [](Ctx c) { return !c.tools.npcEditor->loading(); },
         .run = [](Ctx c) { handOff(c.tools.npcCompare, c.tools.npcEditor); }},
        // Also offered on the skill results grid, where it hands over the item page's first file.
        {.id = "compare.item-to-editor",
         .caption = "Send 1st File Data to ITEMData Editor",
         .objectName = "MenuItem1",
         .serves = Place::ItemCompare | Place::SkillCompare,
         .run = [](Ctx c) { handOff(c.tools.itemCompare, c.tools.itemEditor); }},
        idle("dump.weapongrp", "WEAPONGRP", "WEAPONGRP1", Place::WeaponGrp),
        idle("dump.etcitemgrp", "ETCITEMGRP", "ETCITEMGRP1", Place::EtcItemGrp),
        idle("dump.itemname", "ITEMNAME", "ITEMNAME1", Place::ItemNames),
        php("dump.weapongrp-php", "MenuItem4", Place::WeaponGrp, PhpExport::Weapon,
            &Workspace::weaponGrpModel),
        php("dump.etcitemgrp-php", "ExportasPHP1", Place::EtcItemGrp, PhpExport::EtcItem,
            &Workspace::etcItemGrpModel),
        php("dump.itemname-php", "ExportasPHP2", Place::ItemNames, PhpExport::ItemName,
            &Workspace::itemNameModel),
    };
}

// Keeps this order: window commands, table commands, single-table commands, then checks in
// registry order. Each part is copied out of the initializer list and its commands are moved onto
// the end. Only registry checks that have both an action and a run become commands. If two
// commands shared an id, findCommand would return the first.
std::vector<Command> buildTable() {
    std::vector<Command> all = windowCommands();
    for (std::vector<Command> part : {tableCommands(), oneTableCommands()})
        std::move(part.begin(), part.end(), std::back_inserter(all));
    for (const CheckEntry& check : checkRegistry())
        if (check.action && check.run)
            all.push_back(checkCommand(check));
    return all;
}

// A menu item; named: under a legacy object name of its own in this menu.
MenuItem item(const char* command, const char* name = nullptr) {
    // A null name means the item carries no object name of its own in this menu.
    return {command, name};
}
// An item that holds its command's shortcut, which works where the command's key scope says.
MenuItem keyed(const char* command, const char* name = nullptr) {
    // The third field marks the item as the holder of its command's shortcut.
    return {command, name, true};
}
MenuItem defaultItem(const char* command) {
    // Sets only the fourth field. In these layouts, npc.change-cell in PopupMenu1 is the one item
    // built this way.
    return {command, nullptr, false, true};
}
// A value-initialized item with a null command. The layouts place it between groups as a
// separator.
constexpr MenuItem kSeparator{};

} // namespace

// Built on the first call; C++ makes that static initialization happen once, even with concurrent
// callers. The vector never changes afterwards, so Command pointers and references into it stay
// valid for the program's life.
const std::vector<Command>& commandTable() {
    static const std::vector<Command> table = buildTable();
    return table;
}

// Linear search by exact id, returning the first match, or nullptr when absent. For example,
// "check.skill-pch" is found only if the registry has a check named "skill-pch" with both an
// action and a run.
const Command* findCommand(std::string_view id) {
    const std::vector<Command>& all = commandTable();
    const auto at =
        std::find_if(all.begin(), all.end(), [id](const Command& c) { return c.id == id; });
    return at == all.end() ? nullptr : &*at;
}

// Each pop-up layout gives an object name, a null title, the places it is opened on, and its
// items. PopupMenu3 is shared by the ITEM, SKILL and pet tables. Several item names differ per
// menu, such as "FilterRows1" and "FilterRows2" for the same view.filter command, so each
// appearance keeps a distinct object name.
const std::vector<MenuLayout>& popupMenuLayouts() {
    static const std::vector<MenuLayout> menus = {
        {"PopupMenu1",
         nullptr,
         {Place::NpcTable},
         {
             keyed("table.search", "Search1"),
             keyed("table.find-next", "Findnext1"),
             kSeparator,
             item("table.sort", "SortbyID1"),
             kSeparator,
             defaultItem("npc.change-cell"),
             item("npc.change-column"),
             item("npc.add-drop"),
             item("npc.add-spoil"),
             item("npc.fill"),
             item("npc.remove-drop"),
             kSeparator,
             item("npc.generate-pch"),
             kSeparator,
             item("check.items-exist"),
             item("check.drop-numbers"),
             item("check.npc-pch"),
             item("check.npcpos-npcs"),
             item("check.npcgrp"),
             item("check.npcname"),
             item("check.npc-duplicates"),
             item("npc.correct-drop-lists"),
             kSeparator,
             item("npc.round"),
             kSeparator,
             keyed("npc.go-to-item"),
             kSeparator,
             item("view.filter", "FilterRows1"),
             item("view.freeze", "FreezeColumns1"),
         }},
        // Shared by the ITEM, SKILL and pet tables: search, sort and the view act on the table it
        // was opened on, the rest on the ITEM table.
        {"PopupMenu3",
         nullptr,
         {Place::ItemTable, Place::SkillTable, Place::PetTable},
         {
             keyed("table.search", "NewSearch1"),
             keyed("table.find-next", "Findnext2"),
             kSeparator,
             item("table.sort", "SortbyID2"),
             kSeparator,
             item("item.duals"),
             item("item.generate-pch"),
             kSeparator,
             item("check.items-not-dropped"),
             item("check.item-pch"),
             item("check.itemname"),
             item("check.grp"),
             item("check.item-duplicates"),
             kSeparator,
             keyed("item.where-dropped"),
             kSeparator,
             item("view.filter", "FilterRows2"),
             item("view.freeze", "FreezeColumns2"),
         }},
        {"compareMenu",
         nullptr,
         {Place::NpcCompare},
         {item("compare.npc-to-editor"), kSeparator, item("view.freeze", "FreezeColumns3")}},
        {"PopupMenu2",
         nullptr,
         {Place::ItemCompare, Place::SkillCompare},
         {item("compare.item-to-editor"), kSeparator, item("view.freeze", "FreezeColumns4")}},
        {"PopupMenu4", nullptr, {Place::NpcposPane}, {item("check.monsters-exist")}},
        {"PopupMenu5",
         nullptr,
         {Place::SkilldataPane},
         {item("check.skill-pch"), item("check.skillgrp"), item("check.skillname")}},
        {"PopupMenu8",
         nullptr,
         {Place::WeaponGrp},
         {item("dump.weapongrp"), kSeparator, item("dump.weapongrp-php")}},
        {"PopupMenu6",
         nullptr,
         {Place::EtcItemGrp},
         {item("dump.etcitemgrp"), kSeparator, item("dump.etcitemgrp-php")}},
        {"PopupMenu7",
         nullptr,
         {Place::ItemNames},
         {item("dump.itemname"), kSeparator, item("dump.itemname-php")}},
    };
    // Only the items built with keyed here hold the search, find-next, go-to-item and
    // where-dropped keys. Those commands use KeyScope::Popup.
    return menus;
}

// Bar layouts give a captioned title with a mnemonic and an empty place list. An item listed here
// without keyed does not hold its command's key in the bar. Find and Find next appear plain in the
// Edit menu because the pop-up menus' keyed items hold Ctrl+F and F3.
const std::vector<MenuLayout>& menuBarLayouts() {
    static const std::vector<MenuLayout> menus = {
        {"FileMenu",
         "&File",
         {},
         {
             keyed("file.open"),
             item("file.open-as"),
             item(kRecentFilesItem),
             item("file.open-server-folder"),
             kSeparator,
             item("file.save"),
             keyed("file.save-as"),
             keyed("file.close"),
             kSeparator,
             keyed("file.quit"),
         }},
        {"EditMenu",
         "&Edit",
         {},
         {
             keyed("edit.undo"),
             keyed("edit.redo"),
             kSeparator,
             keyed("edit.cut"),
             keyed("edit.copy"),
             keyed("edit.paste"),
             keyed("edit.delete-cells"),
             kSeparator,
             keyed("edit.insert-record"),
             keyed("edit.duplicate-records"),
             keyed("edit.delete-records"),
             kSeparator,
             item("table.search", "EditFind"),
             item("table.find-next", "EditFindNext"),
             item("table.find-replace", "EditFindReplace"),
             item("table.go-to-id", "EditGoToId"),
             keyed("nav.back"),
             keyed("nav.forward"),
         }},
        {"ViewMenu",
         "&View",
         {},
         {
             item("view.filter", "ViewFilter"),
             item("view.freeze", "ViewFreeze"),
             item("view.log"),
             keyed("view.drops"),
             item("view.rates-by-level"),
         }},
        // The column commands and the checks of the tables' pop-up menus, for those who look in the
        // menu bar first.
        {"TableMenu",
         "T&able",
         {},
         {
             item("npc.change-cell", "TableChangeCell"),
             item("npc.change-column", "TableChangeColumn"),
             item("npc.add-drop", "TableAddDrop"),
             item("npc.fill", "TableFill"),
             item("npc.round", "TableRound"),
             item("table.sort", "TableSort"),
             kSeparator,
             item("check.items-exist", "TableCheckItemsExist"),
             item("check.drop-numbers", "TableCheckDropNumbers"),
             item("check.npc-pch", "TableCheckNpcPch"),
             item("check.npcpos-npcs", "TableCheckNpcposNpcs"),
             item("check.npcgrp", "TableCheckNpcgrp"),
             item("check.npcname", "TableCheckNpcname"),
             item("check.npc-duplicates", "TableCheckNpcDuplicates"),
             kSeparator,
             item("check.items-not-dropped", "TableCheckItemsNotDropped"),
             item("check.item-pch", "TableCheckItemPch"),
             item("check.itemname", "TableCheckItemname"),
             item("check.grp", "TableCheckGrp"),
             item("check.item-duplicates", "TableCheckItemDuplicates"),
         }},
        {"ToolsMenu",
         "&Tools",
         {},
         {
             item("tools.check-everything"),
             keyed("tools.query"),
             kSeparator,
             item("npc.generate-pch", "ToolsGenerateNpcPch"),
             item("item.generate-pch", "ToolsGenerateItemPch"),
             item("item.duals", "ToolsDuals"),
             kSeparator,
             keyed("recipe.panel"),
             item("tools.capture-tuning"),
         }},
        {"HelpMenu", "&Help", {}, {item("help.getting-started"), item("help.about")}},
    };
    // The Table menu names the pop-up menus' checks under its own object names, so each check has
    // two appearances with different names.
    return menus;
}

// Commands whose keys are held by an object apart from every menu item, each with that object's
// name. These three commands appear only as plain items in the menu bar, so without these entries
// their keys would have no holder. The third field is set only for file.open-server-folder.
const std::vector<KeyHolder>& keyHolders() {
    static const std::vector<KeyHolder> holders = {
        {"table.find-replace", "FindReplaceAction"},
        {"table.go-to-id", "GoToIdAction"},
        {"file.open-server-folder", "OpenServerFolderShortcut", true},
    };
    // Like the layouts, this list is built once and returned by reference on every call.
    return holders;
}

} // namespace aethrian::ui
