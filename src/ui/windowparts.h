#pragma once

#include <QMainWindow>

namespace aethrian::ui {

class PetPage;
class TablePage;
class Workspace;

// What the window's handlers (the commands of the tables, the checks, the jumps, the recipe panel,
// the status bar) reach of the window: its editors, the workspace and the Qt window itself. The
// main window implements it, so a handler never includes the window and the includes of src/ui
// point one way, from the window down.
class WindowParts {
  public:
    virtual Workspace& workspace() = 0;
    virtual TablePage* npcEditor() const = 0;
    virtual TablePage* itemEditor() const = 0;
    virtual TablePage* skillEditor() const = 0;
    virtual PetPage* petPage() const = 0;
    // The window as Qt knows it: the parent of the handlers, the owner of the status bar and the
    // docks.
    virtual QMainWindow* qtWindow() = 0;

  protected:
    ~WindowParts() = default;
};

// True when `page` is on screen in the page tree: the current page of every tab control above it.
bool isCurrentPage(const QWidget* page);
// Brings `page` to the front: the current page of every tab control above it.
void showPage(QWidget* page);

} // namespace aethrian::ui
