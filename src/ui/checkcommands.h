#pragma once

#include <QObject>

namespace aethrian {
struct CheckEntry;
enum class PchKind;
} // namespace aethrian

namespace aethrian::ui {

class WindowParts;

// The PCH generation and the checks of the registry (lint/checkregistry.h) on the NPC, ITEM,
// Npcpos and Skilldata menus (the command table offers them): they read the tables and the panes
// on screen and write to the log lists.
class CheckCommands : public QObject {
    Q_OBJECT
  public:
    explicit CheckCommands(WindowParts* window);

    // Generates NPC_PCH or ITEM_PCH from its table into its pane.
    void generatePch(PchKind kind);
    // Runs a check of the registry on the tables and panes on screen, logging where its menu is.
    void runCheck(const CheckEntry& check);

    WindowParts* window_;
};

} // namespace aethrian::ui
