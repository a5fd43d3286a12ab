#pragma once

#include "ui/tabletarget.h"

#include <vector>

class QDockWidget;
class QMainWindow;

namespace aethrian::ui {

class AddDropDialog;
class ChangesDialog;
class CheckCommands;
class CheckEverythingPage;
class ComparePage;
class DualsDialog;
class EditCommands;
class ExportWindow;
class FindCommands;
class Navigator;
class PetPage;
class QueryPage;
class RecipePanel;
class ServerFolder;
class TableCommands;
class TablePage;
class Workspace;

// What the commands act through: the window's pages and dialogs and the objects that keep a
// command's state between runs (the last search, the jumps made). The window that assembles them
// fills this in once, so the command table needs nothing above it.
struct CommandTools {
    QMainWindow* window = nullptr;
    Workspace* workspace = nullptr;
    std::vector<TableTarget> tables; // NPC, ITEM, SKILL, pet
    TablePage* npcEditor = nullptr;
    TablePage* itemEditor = nullptr;
    TablePage* skillEditor = nullptr;
    PetPage* petPage = nullptr;
    ComparePage* npcCompare = nullptr;
    ComparePage* itemCompare = nullptr;
    ComparePage* skillCompare = nullptr;
    CheckEverythingPage* checkEverything = nullptr;
    QueryPage* query = nullptr;
    ServerFolder* serverFolder = nullptr;
    ChangesDialog* changes = nullptr;
    AddDropDialog* addDrop = nullptr;
    AddDropDialog* addSpoil = nullptr;
    DualsDialog* duals = nullptr;
    ExportWindow* exportWindow = nullptr;
    RecipePanel* recipePanel = nullptr;
    QDockWidget* drops = nullptr; // the current NPC's drop lists
    TableCommands* tableCommands = nullptr;
    EditCommands* edit = nullptr;
    FindCommands* find = nullptr;
    CheckCommands* checks = nullptr;
    Navigator* navigator = nullptr;
};

} // namespace aethrian::ui
